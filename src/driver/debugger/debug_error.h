#pragma once

#include "bigint/exception.h"

namespace tarn {

// A request the debugger cannot carry out (wrong state, bad argument, an expression that does
// not parse); its message is meant for the user, and the session goes on.
class DebugError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace tarn
