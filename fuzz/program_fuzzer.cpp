// Whole programs: the fuzz bytes up to the first separator (NUL 0xFF NUL) are the source, the
// rest is standard input. A run may end normally or with one of tarn's exceptions, the messages
// the user would see; the harness stops runs that go on too long, write too much or use too
// much memory. Anything else is a finding. A run that ends within its budgets is run again
// without an observer, by the loop users run, which must write the same bytes and end the same
// way.

#include <algorithm>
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
    // Small reads, so that lines cross the boundaries of reads.
    std::size_t count = std::min({capacity, input_.size(), std::size_t{7}});
    std::memcpy(buffer, input_.data(), count);
    input_.remove_prefix(count);
    return count;
  }
  void writeOutput(const char* bytes, std::size_t count) override {
    if (std::memchr(bytes, '\x0C', count) != nullptr) {
      std::fprintf(stderr, "a form feed was written instead of carried out as BLANK\n");
      std::abort();
    }
    spend(count);
    output.append(bytes, count);
  }
  void performBlank() override {
    spend(1);
    output += '\x0C';
  }

  std::string output;

 private:
  void spend(std::size_t count) {
    if (count > outputBudget - written_) throw BudgetSpent{};
    written_ += count;
  }

  std::string_view input_;
  std::size_t written_ = 0;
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

// How a run ended: "end", or the failure's message.
struct Outcome {
  std::string output;
  std::string end;
};

Outcome perform(std::string_view source, std::string_view input, bool observed) {
  const auto program = parseProgram(source);
  MemoryIo io(input);
  StepCounter counter;
  Outcome outcome{{}, "end"};
  MemoryCap::arm(largestAllocation, totalAllocation);
  try {
    program->run(io, observed ? &counter : nullptr);
  } catch (const Exception& failure) {
    outcome.end = failure.message();
  } catch (const std::bad_alloc&) {
    // The driver reports this as "out of memory"; only the harness's limit may cause it here.
    MemoryCap::disarm();
    if (!MemoryCap::refused()) throw;
    throw BudgetSpent{};
  } catch (...) {
    MemoryCap::disarm();
    throw;
  }
  MemoryCap::disarm();
  outcome.output = std::move(io.output);
  return outcome;
}

void run(std::string_view source, std::string_view input) {
  const Outcome observed = perform(source, input, true);
  // Ended within the budgets: the unobserved run takes the same steps.
  const Outcome unobserved = perform(source, input, false);
  if (unobserved.output != observed.output || unobserved.end != observed.end) {
    std::fprintf(stderr, "the run without observer differs: \"%s\" against \"%s\"\n",
                 unobserved.end.c_str(), observed.end.c_str());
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
  try {
    tarn::fuzz::run(source, input);
  } catch (const tarn::Exception&) {
  } catch (const tarn::fuzz::BudgetSpent&) {
  }
  return 0;
}
