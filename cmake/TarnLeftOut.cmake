# What a build leaves out and why. A program or test that cannot be built here is named once in
# a list that the configure step prints at its end; a left-out test is still registered, as a
# test that reports itself skipped with the reason, so that ctest shows it.
set_property(GLOBAL PROPERTY TARN_LEFT_OUT "")

# tarn_left_out(WHAT REASON): WHAT (a program, a set of tests) is not built because of REASON.
function(tarn_left_out what reason)
  set_property(GLOBAL APPEND PROPERTY TARN_LEFT_OUT "${what}: ${reason}")
endfunction()

# tarn_skipped_test(NAME REASON): a test that skips, printing REASON as its last line.
function(tarn_skipped_test name reason)
  add_test(NAME ${name} COMMAND sh -c "echo \"skipped: $1\"; exit 77" sh "${reason}")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# A tool found on this machine, or "" with WHAT recorded as left out for want of it.
#   tarn_find_tool(VARIABLE NAME PACKAGE WHAT)
function(tarn_find_tool variable name package what)
  find_program(${variable} ${name})
  if(NOT ${variable})
    tarn_left_out("${what}" "${name} was not found (Debian package ${package})")
  endif()
endfunction()

function(tarn_report_left_out)
  get_property(left_out GLOBAL PROPERTY TARN_LEFT_OUT)
  if(left_out)
    message(STATUS "Left out of this build:")
    foreach(item IN LISTS left_out)
      message(STATUS "  ${item}")
    endforeach()
  endif()
endfunction()
