// The native tier against the interpreter: the fuzz bytes up to the first separator (NUL 0xFF
// NUL) are the source, the rest standard input. A program whose observed run ends within the
// step budget is run again twice without an observer, with the native tier on and off; the two
// must write the same bytes and end the same way. Runs that write too much or run out of the
// harness's memory are left alone; any difference is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "bigint/exception.h"
#include "frontend/parse_program.h"
#include "interp/io.h"
#include "interp/program.h"
#include "interp/run_observer.h"
#include "memory_cap.h"

namespace tarn::fuzz {
namespace {

constexpr std::string_view inputSeparator{"\0\xFF\0", 3};
constexpr std::size_t stepBudget = 20000;
constexpr std::size_t outputBudget = 1 << 16;
constexpr std::size_t largestAllocation = 1 << 15;
constexpr std::size_t totalAllocation = 1 << 24;

// Thrown by the harness to stop a run; not one of tarn's exceptions.
struct BudgetSpent {};

class MemoryIo final : public ProgramIo {
 public:
  explicit MemoryIo(std::string_view input) : input_(input) {}

  std::size_t readInput(char* buffer, std::size_t capacity) override {
    std::size_t count = std::min({capacity, input_.size(), std::size_t{7}});
    std::memcpy(buffer, input_.data(), count);
    input_.remove_prefix(count);
    return count;
  }
  void writeOutput(const char* bytes, std::size_t count) override {
    if (count > outputBudget - output.size()) throw BudgetSpent{};
    output.append(bytes, count);
  }
  void performBlank() override {
    if (output.size() == outputBudget) throw BudgetSpent{};
    output += '\x0C';
  }

  std::string output;

 private:
  std::string_view input_;
};

class StepCounter final : public RunObserver {
 public:
  void statementPerformed(const Statement&) override { step(); }
  void comeFromTaken(const Statement&, const ComeFromStatement&) override { step(); }

 private:
  void step() {
    if (++steps_ > stepBudget) throw BudgetSpent{};
  }
  std::size_t steps_ = 0;
};

// How one run ended, with what it wrote; `compared` false when the harness stopped it.
struct Outcome {
  std::string output;
  std::string end;
  bool compared = true;
};

Outcome run(std::string_view source, std::string_view input, bool observed) {
  Outcome outcome;
  try {
    const auto program = parseProgram(source);
    MemoryIo io(input);
    StepCounter counter;
    MemoryCap::arm(largestAllocation, totalAllocation);
    try {
      program->run(io, observed ? &counter : nullptr);
      outcome.end = "end";
    } catch (const Exception& failure) {
      outcome.end = "Error: " + failure.message();
    } catch (const std::bad_alloc&) {
      if (!MemoryCap::refused()) throw;
      outcome.compared = false;
    } catch (const BudgetSpent&) {
      outcome.compared = false;
    }
    MemoryCap::disarm();
    outcome.output = std::move(io.output);
  } catch (const Exception&) {
    MemoryCap::disarm();
    outcome.compared = false;  // no program: nothing to compare
  } catch (...) {
    MemoryCap::disarm();
    throw;
  }
  return outcome;
}

void compare(std::string_view source, std::string_view input) {
  if (!run(source, input, true).compared) return;
  unsetenv("TARN_JIT");
  const Outcome native = run(source, input, false);
  setenv("TARN_JIT", "0", 1);
  const Outcome interpreter = run(source, input, false);
  unsetenv("TARN_JIT");
  if (!native.compared || !interpreter.compared) return;
  if (native.output != interpreter.output || native.end != interpreter.end) {
    std::fprintf(stderr,
                 "the tiers differ:\n  native: %zu bytes, %s\n  interpreter: %zu bytes, %s\n",
                 native.output.size(), native.end.c_str(), interpreter.output.size(),
                 interpreter.end.c_str());
    std::abort();
  }
}

}  // namespace
}  // namespace tarn::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t split = bytes.find(tarn::fuzz::inputSeparator);
  std::string_view source = bytes.substr(0, split);
  std::string_view input;
  if (split != std::string_view::npos)
    input = bytes.substr(split + tarn::fuzz::inputSeparator.size());
  tarn::fuzz::compare(source, input);
  return 0;
}
