# The native tier (x86-64 Linux, emitted through the header-only Xbyak assembler, Debian
# libxbyak-dev). Elsewhere, in the WebAssembly build, or without the header, the interpreter runs
# every program and the tier's entry point only declines.
set(tarn_native_possible OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$"
   AND NOT EMSCRIPTEN)
  set(tarn_native_possible ON)
endif()
option(TARN_NATIVE "Build the native code tier for x86-64 Linux" ${tarn_native_possible})
if(TARN_NATIVE AND NOT tarn_native_possible)
  message(WARNING "The native tier is for x86-64 Linux only: building without it")
  set(TARN_NATIVE OFF)
endif()
if(TARN_NATIVE)
  find_path(TARN_XBYAK_INCLUDE xbyak/xbyak.h)
  if(NOT TARN_XBYAK_INCLUDE)
    message(WARNING "xbyak/xbyak.h not found (Debian: libxbyak-dev): building without the native tier")
    set(TARN_NATIVE OFF)
  endif()
endif()
# Whether the tier is in this build, for the tests of its parts (the top level sees it).
set(TARN_NATIVE_BUILT ${TARN_NATIVE} PARENT_SCOPE)
if(TARN_NATIVE)
  target_sources(tarn_interp PRIVATE
    native/code_buffer.cpp
    native/native_context.cpp
    native/native_program.cpp
    native/native_tier.cpp)
  target_include_directories(tarn_interp SYSTEM PRIVATE ${TARN_XBYAK_INCLUDE})
else()
  target_sources(tarn_interp PRIVATE native/native_off.cpp)
endif()
