/*
 * Prepares the text for each statement up front, keyed by the statement's address, so that the
 * callbacks during the run only look it up and write it. The program must therefore outlive the
 * observer's use and keep its statements in place. The source and the map are needed only during
 * construction.
 */
#include "driver/trace/trace_observer.h"

#include <cassert>

#include "driver/trace/source_lines.h"
#include "interp/come_from_statement.h"

namespace tarn {

TraceObserver::TraceObserver(const Program& program, std::string_view source, const SourceMap& map,
                             OutputStream& programOutput, OutputStream& trace, Options options)
    : programOutput_(programOutput), trace_(trace), options_(options) {
  const auto& statements = program.statements();
  assert(map.statementOffsets.size() == statements.size() &&
         "trace: one source offset per statement");
  const SourceLines lines(source);
  statements_.reserve(statements.size());
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const Statement& statement = *statements[i];
    // Offsets and statements are matched by index, so both lists must be in the same order.
    const std::string position = lines.position(map.statementOffsets[i]).toString();
    const std::string text = statement.toString();
    StatementTrace entry;
    entry.line = position + " " + text + "\n";
    if (statement.label()) entry.jumpFrom = position + " " + statement.label()->toString();
    if (statement.kind() == Statement::Kind::comeFrom)
      entry.jumpTo = text + " at " + position + "\n";
    statements_.emplace(&statement, std::move(entry));
  }
}

void TraceObserver::write(std::string_view text) {
  // Only the program's output is flushed here; the trace line itself stays buffered until the
  // trace is flushed.
  programOutput_.flush();
  trace_.write(text.data(), text.size());
}

void TraceObserver::statementPerformed(const Statement& statement) {
  if (!options_.jumpsOnly) write(statements_.at(&statement).line);
  ++steps_;
  // Thrown after the line is written and counted: with a limit of 3, the third statement is still
  // traced. Steps count with jumpsOnly too.
  if (options_.stepLimit && steps_ == *options_.stepLimit) throw StepLimitReached{steps_};
}

void TraceObserver::comeFromTaken(const Statement& labelled, const ComeFromStatement& comeFrom) {
  const std::string& target = statements_.at(&comeFrom).jumpTo;
  if (options_.jumpsOnly) {
    write(statements_.at(&labelled).jumpFrom);
    write(" -> ");
  } else {
    write("  -> ");
  }
  write(target);
}

}  // namespace tarn
