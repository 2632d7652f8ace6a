#pragma once

#include <string>
#include <string_view>

#include "bigint/exception.h"

namespace tarn {

// A failure while the program runs (label checks, COME FROM dispatch, output).
class ProgramRuntimeException : public Exception {
 public:
  using Exception::Exception;
};

// A variable read before it has a value. Inside a COME FROM's label expression a missing value
// is no failure but means that the COME FROM names no label; the run never raises this there.
class UninitialisedVariableException : public ProgramRuntimeException {
 public:
  explicit UninitialisedVariableException(std::string_view name)
      : ProgramRuntimeException("Variable " + std::string(name) + " not initialised") {}
};

}  // namespace tarn
