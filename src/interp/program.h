#pragma once

// A parsed Tarn program and its run loop. (Declarations below the marked line are to be
// completed by the interpreter work; the two entry points the driver uses are fixed.)

#include <memory>
#include <string_view>
#include <vector>

#include "bigint/int.h"
#include "interp/io.h"

namespace tarn {

class Statement;
class ComeFromStatement;
class Variable;
class Expression;

class Program {
 public:
  // An empty program, to be filled by the front end or by tests that build programs in memory.
  Program();
  // Parses the whole source text (bytes). Defined by the front end, which sits above this
  // library; throws ProgramParseException or IntException on a syntax error.
  explicit Program(std::string_view source);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program();

  // Checks every COME FROM, then performs the statements until control runs off the end.
  void run(ProgramIo& io);

  // ---- to be completed by the interpreter work ----
};

}  // namespace tarn
