#pragma once

// The harness shared by the fuzzers that run whole programs: the fuzz bytes up to the first
// separator (NUL 0xFF NUL) are the source, the rest standard input, and a run is stopped by the
// harness when it takes too many steps, writes too much or asks for too much memory. Only what
// a run does within those budgets may be compared.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "bigint/exception.h"
#include "frontend/parse_program.h"
#include "interp/io.h"
#include "interp/program.h"
#include "interp/run_observer.h"
#include "memory_cap.h"

namespace tarn::fuzz {

struct ProgramBytes {
  std::string_view source;
  std::string_view input;
};

inline ProgramBytes splitProgramBytes(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view separator{"\0\xFF\0", 3};
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t split = bytes.find(separator);
  if (split == std::string_view::npos) return {bytes, {}};
  return {bytes.substr(0, split), bytes.substr(split + separator.size())};
}

namespace detail {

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
    if (count > outputBudget - output.size()) throw BudgetSpent{};
  }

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

}  // namespace detail

// How a run ended, with what it wrote: `end` is "end" or the failure's message.
struct Outcome {
  std::string output;
  std::string end;
};

// Parses and runs the source, counting steps when `observed`. None when the source does not
// parse or the harness stopped the run.
inline std::optional<Outcome> runWithinBudgets(std::string_view source, std::string_view input,
                                               bool observed) {
  std::unique_ptr<Program> program;
  try {
    program = parseProgram(source);
  } catch (const Exception&) {
    return std::nullopt;
  }
  detail::MemoryIo io(input);
  detail::StepCounter counter;
  Outcome outcome{{}, "end"};
  MemoryCap::arm(detail::largestAllocation, detail::totalAllocation);
  try {
    program->run(io, observed ? &counter : nullptr);
  } catch (const Exception& failure) {
    outcome.end = failure.message();
  } catch (const std::bad_alloc&) {
    // The driver reports this as "out of memory"; only the harness's limit may cause it here.
    MemoryCap::disarm();
    if (!MemoryCap::refused()) throw;
    return std::nullopt;
  } catch (const detail::BudgetSpent&) {
    MemoryCap::disarm();
    return std::nullopt;
  } catch (...) {
    MemoryCap::disarm();
    throw;
  }
  MemoryCap::disarm();
  outcome.output = std::move(io.output);
  return outcome;
}

}  // namespace tarn::fuzz
