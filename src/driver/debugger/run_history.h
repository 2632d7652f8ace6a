#pragma once

// The record of a run that lets the debugger go backwards: every statement performed, in
// order, with the value each CALL and ASK stored, in chunks of a few thousand steps; each chunk
// begins with a snapshot of every variable's value and the I/O offsets at that step. The state
// after any recorded step is the snapshot of its chunk with the chunk's stores replayed up to
// it, so reaching any step costs at most one chunk of replay, whatever the length of the run.
//
// A step is stored in one to a few bytes: the statement as its distance from the one after the
// previous step (0 for source order), a flag for "a COME FROM took control to get here", and
// for a store the value when it fits in 62 bits (longer values are kept beside, shared).
//
// Memory stays within a limit: past it the oldest chunks are dropped, and the earliest step
// that can still be reached moves forward (earliest()).
//
// Steps are numbered from 0 for the first statement performed; "the state at step n" is the
// state after n steps, before step n is performed.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bigint/int.h"
#include "driver/debugger/program_view.h"
#include "interp/run.h"

namespace tarn {

// Every variable's value, by the variable's index in Program::variables; none where a variable
// has no value yet.
using VariableValues = std::vector<std::optional<Int>>;

// The current values of the `count` variables of a run.
VariableValues currentValues(const Run& run, std::size_t count);

// What the run had read and written by the start of a chunk.
struct IoOffsets {
  std::uint64_t inputBytes = 0;
  std::uint64_t outputBytes = 0;
};

class RunHistory {
 public:
  struct Step {
    std::uint64_t number;
    std::uint32_t statement;
    bool jumped;  // reached by a COME FROM taking control
  };
  struct Jump {
    std::uint64_t step;      // the step at which the COME FROM was reached
    std::uint32_t labelled;  // the labelled statement performed just before
    std::uint32_t comeFrom;  // the COME FROM that took control
  };
  // Called with each step, the values before it and the value it stores (null when it stores
  // none); returns whether the walk has found what it looks for. It may change `before` as
  // long as it puts it back.
  using Visitor = std::function<bool(const Step&, VariableValues& before, const Int* stored)>;

  // `limitBytes`: the memory the history may hold. A chunk spans at least `minimumChunkSteps`
  // steps, more for a program with many variables so that snapshots stay a small share.
  RunHistory(const ProgramView& view, std::size_t limitBytes,
             std::uint64_t minimumChunkSteps = 4096);

  // The run whose steps are recorded from now on, from its current values; until then the
  // history holds one state, every variable without a value.
  void attach(const Run& run);
  // Starts over with the values before step `start` (the variables' current values).
  void begin(std::uint64_t start, IoOffsets io);
  // Records the step just performed (the program's variables hold what it stored). Begins a
  // new chunk, with a snapshot of the current values, when the current one is full.
  void record(std::uint32_t statement, bool jumped, IoOffsets io) {
    Chunk& chunk = *chunks_.back();
    append(chunk, statement, jumped);
    if (++chunk.steps == chunkSteps_) [[unlikely]]
      startChunk(io);
  }
  // The values were changed from outside the run (the debugger set one): later steps replay
  // from a snapshot taken now.
  void valuesChanged(IoOffsets io);

  // The first step the history still reaches, and the number of steps recorded.
  std::uint64_t earliest() const noexcept { return chunks_.front()->firstStep; }
  std::uint64_t steps() const noexcept { return chunks_.back()->firstStep + chunks_.back()->steps; }
  // Steps dropped so far to stay within the limit, and whether any were since the last ask.
  std::uint64_t dropped() const noexcept { return earliest() - begun_; }
  bool takeDroppedNews() noexcept { return std::exchange(droppedNews_, false); }
  std::size_t memoryBytes() const noexcept { return memory_; }
  std::size_t limitBytes() const noexcept { return limit_; }

  // The values at step `n` (earliest() <= n <= steps()), and the step itself when n < steps().
  VariableValues valuesAt(std::uint64_t n, std::optional<Step>* step = nullptr) const;
  // The I/O offsets at the start of the chunk that holds step n.
  IoOffsets ioNear(std::uint64_t n) const;
  // Steps from `from` on, in order, until the visitor says found; the step found, if any.
  std::optional<std::uint64_t> findForward(std::uint64_t from, const Visitor& visitor) const;
  // The latest step before `before` (and at or after earliest()) for which the visitor says
  // found. Steps are offered in ascending order within each chunk, chunks newest first.
  std::optional<std::uint64_t> findBackward(std::uint64_t before, const Visitor& visitor) const;
  // Up to `count` jumps at steps up to `upTo` (inclusive, below steps()), newest first.
  std::vector<Jump> jumpsUpTo(std::uint64_t upTo, std::size_t count) const;

 private:
  struct Chunk {
    std::uint64_t firstStep = 0;
    std::uint64_t steps = 0;
    // The statement of the step before firstStep, or none.
    std::uint32_t previous = ProgramView::none;
    // The statement of the last step recorded, for the next one's distance.
    std::uint32_t last = ProgramView::none;
    std::uint64_t jumps = 0;
    VariableValues values;
    IoOffsets io;
    std::string bytes;
    std::vector<Int> longValues;
    std::size_t memory = 0;  // of values and long values; bytes are counted as they grow
  };
  class Reader;

  void append(Chunk& chunk, std::uint32_t statement, bool jumped);
  void startChunk(IoOffsets io);
  void newChunk(IoOffsets io);
  void dropOldest();
  std::size_t chunkOf(std::uint64_t step) const;
  // The values at step `end` of chunk `c`, replayed from its snapshot, and that step when the
  // chunk holds it.
  void replay(std::size_t c, std::uint64_t end, VariableValues& values,
              std::optional<Step>* step) const;
  // Offers the steps of chunk `c` from `from` up to `end` to the visitor; with `first`, stops at
  // the first found, otherwise `found` ends as the last. Whether one was found.
  bool walk(std::size_t c, std::uint64_t from, std::uint64_t end, const Visitor& visitor,
            std::optional<std::uint64_t>& found, bool first) const;
  static std::size_t valuesMemory(const VariableValues& values);

  // The variables' current values: the run's, or none before a run is attached.
  VariableValues liveValues() const;

  const ProgramView& view_;
  const Run* run_ = nullptr;
  std::size_t limit_;
  std::uint64_t chunkSteps_;
  std::deque<std::unique_ptr<Chunk>> chunks_;
  std::size_t memory_ = 0;
  std::uint64_t begun_ = 0;
  bool droppedNews_ = false;
};

}  // namespace tarn
