/*
 * Records a run as compact byte chunks, each opening with a snapshot of the variables, and
 * rebuilds earlier states by decoding forward from a snapshot. append() writes a step and Reader
 * decodes it, so both must agree on the layout and on the starting statement. Stored values come
 * from the attached run, so attach() has to precede the recording of any storing step. Queries
 * find a chunk with chunkOf() and replay or walk it from its first step. Going backwards means
 * visiting chunks newest first while still reading each one forwards.
 */
#include "driver/debugger/run_history.h"

#include <algorithm>

#include "bigint/check.h"
#include "interp/register_file.h"

namespace tarn {

namespace {

// Maps signed numbers to unsigned ones so that small magnitudes stay small: 0, -1, 1, -2 become 0,
// 1, 2, 3. Without it a short backward distance would fill a whole ten-byte varint.
constexpr std::uint64_t zigzag(std::int64_t v) noexcept {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
constexpr std::int64_t unzigzag(std::uint64_t u) noexcept {
  return static_cast<std::int64_t>(u >> 1) ^ -static_cast<std::int64_t>(u & 1);
}

// Writes seven bits a byte, lowest first, with the top bit set on all but the last byte. 300
// becomes 0xAC 0x02.
void putVarint(std::string& out, std::uint64_t u) {
  while (u >= 0x80) {
    out.push_back(static_cast<char>((u & 0x7F) | 0x80));
    u >>= 7;
  }
  out.push_back(static_cast<char>(u));
}

std::size_t intMemory(const Int& value) {
  return sizeof(Int) + value.digitCount() * sizeof(Digit);
}

}  // namespace

VariableValues currentValues(const Run& run, std::size_t count) {
  VariableValues values;
  values.reserve(count);
  // The variables are the first registers, in the order of Program::variables.
  for (std::uint32_t v = 0; v < count; ++v) values.push_back(run.registers().value(v));
  return values;
}

// Decodes a chunk's steps in order.
class RunHistory::Reader {
 public:
  // Starts from the same statement as the writer did; otherwise every distance in the chunk would
  // decode to the wrong statement.
  Reader(const ProgramView& view, const Chunk& chunk)
      : view_(&view), chunk_(&chunk), last_(chunk.previous) {}

  // The next step: its statement, its flag and the value it stores, if it stores one.
  void next(std::uint32_t& statement, bool& jumped, std::optional<Int>& stored) {
    const std::uint64_t header = varint();
    jumped = (header & 1) != 0;
    const std::int64_t distance = unzigzag(header >> 1);
    // ProgramView::none + 1 wraps to 0: the first statement is the one after "none".
    statement = static_cast<std::uint32_t>(static_cast<std::int64_t>(last_ + 1) + distance);
    last_ = statement;
    // The bytes do not say whether a value follows. The view decides, exactly as in append(), and
    // a wrong answer would misread all later steps.
    if (view_->assigned(statement) == ProgramView::none) {
      stored.reset();
      return;
    }
    const std::uint64_t value = varint();
    // The low bit tells an inline number (0) from an index into longValues (1).
    if ((value & 1) == 0) {
      stored = Int::fromLong(unzigzag(value >> 1));
    } else {
      stored = chunk_->longValues[value >> 1];
    }
  }
  // The next step, its store applied to `values`.
  void apply(VariableValues& values, std::uint32_t& statement, bool& jumped) {
    std::optional<Int> stored;
    next(statement, jumped, stored);
    if (stored) values[view_->assigned(statement)] = std::move(stored);
  }

 private:
  // Does not test for the end of the bytes, so callers must ask for no more steps than the chunk
  // has recorded.
  std::uint64_t varint() {
    std::uint64_t u = 0;
    for (int shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(chunk_->bytes[at_++]);
      u |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return u;
    }
  }

  const ProgramView* view_;
  const Chunk* chunk_;
  std::size_t at_ = 0;
  std::uint32_t last_;
};

RunHistory::RunHistory(const ProgramView& view, std::size_t limitBytes,
                       std::uint64_t minimumChunkSteps)
    : view_(view),
      limit_(limitBytes),
      // A snapshot costs about 32 bytes a variable; a step a few bytes. With a chunk of 16
      // steps a variable, snapshots take at most about as much as the steps.
      chunkSteps_(
          std::max<std::uint64_t>(minimumChunkSteps, 16 * view.program().variables().size())) {
  // From here on chunks_ always holds at least one chunk, which earliest(), steps() and record()
  // rely on.
  begin(0, {});
}

std::size_t RunHistory::valuesMemory(const VariableValues& values) {
  std::size_t bytes = values.capacity() * sizeof(std::optional<Int>);
  for (const auto& value : values) {
    if (value && value->digitCount() > 2) bytes += value->digitCount() * sizeof(Digit);
  }
  return bytes;
}

VariableValues RunHistory::liveValues() const {
  const std::size_t count = view_.program().variables().size();
  return run_ ? currentValues(*run_, count) : VariableValues(count);
}

void RunHistory::attach(const Run& run) {
  // Must be set before begin(), whose snapshot reads the variables through it.
  run_ = &run;
  begin(0, {});
}

void RunHistory::begin(std::uint64_t start, IoOffsets io) {
  chunks_.clear();
  memory_ = 0;
  begun_ = start;
  auto chunk = std::make_unique<Chunk>();
  chunk->firstStep = start;
  chunks_.push_back(std::move(chunk));
  chunks_.back()->io = io;
  chunks_.back()->values = liveValues();
  chunks_.back()->memory = sizeof(Chunk) + valuesMemory(chunks_.back()->values);
  memory_ = chunks_.back()->memory;
}

void RunHistory::append(Chunk& chunk, std::uint32_t statement, bool jumped) {
  const std::size_t capacity = chunk.bytes.capacity();
  // After statement 4, statement 5 has distance 0 and its header is 0. A jump to statement 2
  // instead has distance -3, zigzag 5, and header 5 * 2 + 1 = 11. When last is none, adding 1
  // wraps to 0, so statement 0 also has distance 0.
  const std::int64_t distance =
      static_cast<std::int64_t>(statement) - static_cast<std::int64_t>(chunk.last + 1);
  putVarint(chunk.bytes, zigzag(distance) << 1 | (jumped ? 1 : 0));
  chunk.last = statement;
  if (jumped) ++chunk.jumps;
  const std::uint32_t assigned = view_.assigned(statement);
  if (assigned != ProgramView::none) {
    // The variables are the first registers.
    const Register& stored = run_->registers().data()[assigned];
    // Within these bounds the zigzag form stays below 2^62, so shifting it to make room for the
    // tag bit loses nothing.
    if (stored.size == ValueSize::word && stored.low >= -(std::int64_t{1} << 61) &&
        stored.low < (std::int64_t{1} << 61)) {
      putVarint(chunk.bytes, zigzag(stored.low) << 1);
    } else {
      // The size before push_back is the index the value is about to get.
      putVarint(chunk.bytes, chunk.longValues.size() << 1 | 1);
      chunk.longValues.push_back(*run_->registers().value(assigned));
      const std::size_t added = intMemory(chunk.longValues.back());
      chunk.memory += added;
      memory_ += added;
    }
  }
  // Counts capacity rather than length, so the total changes only when the buffer is reallocated.
  memory_ += chunk.bytes.capacity() - capacity;
}

// The new snapshot is counted before the limit is applied. Memory is compared with the limit only
// here, so it can exceed it while a chunk fills.
void RunHistory::startChunk(IoOffsets io) {
  newChunk(io);
  // The chunk being written is never dropped, so the history always reaches its own start.
  while (memory_ > limit_ && chunks_.size() > 1) dropOldest();
}

void RunHistory::newChunk(IoOffsets io) {
  const Chunk& previous = *chunks_.back();
  auto chunk = std::make_unique<Chunk>();
  chunk->firstStep = previous.firstStep + previous.steps;
  chunk->previous = previous.steps > 0 ? previous.last : previous.previous;
  // Makes the first distance relative to the step before the chunk, which is also where Reader
  // begins.
  chunk->last = chunk->previous;
  chunk->io = io;
  chunk->values = liveValues();
  chunk->memory = sizeof(Chunk) + valuesMemory(chunk->values);
  memory_ += chunk->memory;
  chunks_.push_back(std::move(chunk));
}

void RunHistory::valuesChanged(IoOffsets io) {
  Chunk& current = *chunks_.back();
  // An empty chunk gets its snapshot replaced in place. Adding another would leave two chunks with
  // the same first step.
  if (current.steps == 0) {
    memory_ -= current.memory;
    current.values = liveValues();
    current.memory = sizeof(Chunk) + valuesMemory(current.values);
    memory_ += current.memory;
    return;
  }
  startChunk(io);
}

void RunHistory::dropOldest() {
  const Chunk& oldest = *chunks_.front();
  // The size has to be read before pop_front() destroys the chunk that `oldest` refers to.
  memory_ -= oldest.memory + oldest.bytes.capacity();
  chunks_.pop_front();
  droppedNews_ = true;
}

// With chunks starting at 0, 4096 and 5000, step 4999 is in chunk 1 and step 5000 in chunk 2. A
// step equal to steps() falls in the last chunk, as the state after everything recorded.
std::size_t RunHistory::chunkOf(std::uint64_t step) const {
  TARN_CHECK("debugger", step >= earliest() && step <= steps());
  // The last chunk whose first step is at or before `step`; a chunk that was cut by a change of
  // values ends where the next begins, so the later one holds the step.
  const auto after = std::upper_bound(
      chunks_.begin(), chunks_.end(), step,
      [](std::uint64_t s, const std::unique_ptr<Chunk>& c) { return s < c->firstStep; });
  return static_cast<std::size_t>(after - chunks_.begin()) - 1;
}

void RunHistory::replay(std::size_t c, std::uint64_t end, VariableValues& values,
                        std::optional<Step>* step) const {
  const Chunk& chunk = *chunks_[c];
  values = chunk.values;
  Reader reader(view_, chunk);
  const std::uint64_t stop = std::min(end, chunk.firstStep + chunk.steps);
  std::uint32_t statement = 0;
  bool jumped = false;
  for (std::uint64_t n = chunk.firstStep; n < stop; ++n) reader.apply(values, statement, jumped);
  if (!step) return;
  step->reset();
  // The reader now stands just before step `end`, so one more decode yields that step without
  // applying its store. At the chunk's end there is nothing to decode and `step` stays empty.
  if (end < chunk.firstStep + chunk.steps) {
    std::optional<Int> stored;
    reader.next(statement, jumped, stored);
    *step = Step{end, statement, jumped};
  }
}

VariableValues RunHistory::valuesAt(std::uint64_t n, std::optional<Step>* step) const {
  VariableValues values;
  replay(chunkOf(n), n, values, step);
  return values;
}

IoOffsets RunHistory::ioNear(std::uint64_t n) const {
  return chunks_[chunkOf(n)]->io;
}

// Decoding begins at the chunk's first step even when `from` is later, because distances and
// values build on the steps before. The result relies on `found` arriving empty.
bool RunHistory::walk(std::size_t c, std::uint64_t from, std::uint64_t end, const Visitor& visitor,
                      std::optional<std::uint64_t>& found, bool first) const {
  const Chunk& chunk = *chunks_[c];
  VariableValues values = chunk.values;
  Reader reader(view_, chunk);
  std::optional<Int> stored;
  end = std::min(end, chunk.firstStep + chunk.steps);
  for (std::uint64_t n = chunk.firstStep; n < end; ++n) {
    Step step{n, 0, false};
    reader.next(step.statement, step.jumped, stored);
    if (n >= from && visitor(step, values, stored ? &*stored : nullptr)) {
      found = n;
      if (first) return true;
    }
    // Applied only after the visitor returns, since it must see the earlier values and holds a
    // pointer into `stored`.
    if (stored) values[view_.assigned(step.statement)] = std::move(stored);
  }
  return found.has_value();
}

std::optional<std::uint64_t> RunHistory::findForward(std::uint64_t from,
                                                     const Visitor& visitor) const {
  std::optional<std::uint64_t> found;
  if (from >= steps()) return found;
  for (std::size_t c = chunkOf(from); c < chunks_.size(); ++c) {
    if (walk(c, from, UINT64_MAX, visitor, found, true)) break;
  }
  return found;
}

std::optional<std::uint64_t> RunHistory::findBackward(std::uint64_t before,
                                                      const Visitor& visitor) const {
  std::optional<std::uint64_t> found;
  if (before <= earliest()) return found;
  // Starting one past the chunk and decrementing in the test lets the unsigned index reach 0 and
  // stop. The first chunk with a match ends the search, as all older chunks hold earlier steps.
  for (std::size_t c = chunkOf(before - 1) + 1; c-- > 0;) {
    if (walk(c, 0, before, visitor, found, false)) break;
  }
  return found;
}

std::vector<RunHistory::Jump> RunHistory::jumpsUpTo(std::uint64_t upTo, std::size_t count) const {
  std::vector<Jump> jumps;
  if (upTo >= steps() || upTo < earliest() || count == 0) return jumps;
  for (std::size_t c = chunkOf(upTo) + 1; c-- > 0 && jumps.size() < count;) {
    const Chunk& chunk = *chunks_[c];
    if (chunk.jumps == 0) continue;
    std::vector<Jump> found;
    Reader reader(view_, chunk);
    // Lets a jump at the chunk's very first step name the statement performed before it.
    std::uint32_t previous = chunk.previous;
    const std::uint64_t end = std::min(upTo + 1, chunk.firstStep + chunk.steps);
    for (std::uint64_t n = chunk.firstStep; n < end; ++n) {
      std::uint32_t statement = 0;
      bool jumped = false;
      std::optional<Int> stored;
      // The value is unused here but must be decoded to reach the next header.
      reader.next(statement, jumped, stored);
      if (jumped && previous != ProgramView::none) found.push_back({n, previous, statement});
      previous = statement;
    }
    // Found in ascending order, so read in reverse: jumps at 10, 20 and 30 with count 2 give 30,
    // 20.
    for (auto at = found.rbegin(); at != found.rend() && jumps.size() < count; ++at)
      jumps.push_back(*at);
  }
  return jumps;
}

}  // namespace tarn
