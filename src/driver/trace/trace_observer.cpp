/*
 * Writes the trace lines as the run reports its events. The constructor prepares a position and a
 * text for each statement, keyed by the statement's address, so an event needs just a lookup and
 * the program must outlive the observer. Trace lines all leave through writeLine, which keeps them
 * in order with program output. Values and label expressions are read from the run itself, so
 * runStarted must come before any event that needs them.
 */
#include "driver/trace/trace_observer.h"

#include "bigint/check.h"

#include "bigint/exception.h"
#include "driver/trace/source_lines.h"
#include "driver/trace/trace_text.h"
#include "interp/come_from_statement.h"
#include "interp/run.h"
#include "interp/variable.h"

namespace tarn {

namespace {

bool stores(const Statement& statement) {
  return statement.kind() == Statement::Kind::call || statement.kind() == Statement::Kind::ask;
}

}  // namespace

// Requires a statement for which stores() holds, as the variable and its value are dereferenced
// unchecked. It reads the run's current value, so call it before a later statement can change the
// variable.
std::string TraceObserver::storedValue(const Statement& statement) const {
  const Variable* variable = statement.assignedVariable();
  return variable->name() + " = " + valueText(*run_->value(*variable));
}

TraceObserver::TraceObserver(const Program& program, std::string_view source, const SourceMap& map,
                             OutputStream& programOutput, OutputStream& trace, TracingIo& io,
                             Options options)
    : program_(program), programOutput_(programOutput), trace_(trace), io_(io), options_(options) {
  const auto& statements = program.statements();
  // Offsets, texts and statements are matched by index in the loop below.
  TARN_CHECK("trace", map.statementOffsets.size() == statements.size());
  const SourceLines lines(source);
  std::vector<std::string> texts = statementTexts(program, source, map);
  statements_.reserve(statements.size());
  for (std::size_t i = 0; i < statements.size(); ++i) {
    statements_.emplace(
        statements[i],
        StatementTrace{lines.position(map.statementOffsets[i]).toString(), std::move(texts[i])});
  }
}

void TraceObserver::writeLine(std::string_view text) {
  programOutput_.flush();
  // An ASK prompt may leave the cursor inside a line. closeLine records that the line has been
  // ended, so the next trace line doesn't add an empty one.
  if (options_.sharedOutput && io_.lineOpen()) {
    trace_.write("\n", 1);
    io_.closeLine();
  }
  trace_.write(text.data(), text.size());
  trace_.write("\n", 1);
  if (trace_.toTerminal()) trace_.flush();
}

void TraceObserver::statementPerformed(const Statement& statement) {
  if (!options_.jumpsOnly) {
    const StatementTrace& trace = traceOf(statement);
    writeLine(trace.position + " " + trace.text);
    if (options_.values && stores(statement)) writeLine("  " + storedValue(statement));
  }
  ++steps_;
  // Thrown after the statement has been traced and counted: with a limit of 3, the third
  // statement's line is written and steps is 3. Statements count with jumpsOnly too, though they
  // write no line here.
  if (options_.stepLimit && steps_ == *options_.stepLimit) throw StepLimitReached{steps_};
}

void TraceObserver::comeFromTaken(const Statement& labelled, const ComeFromStatement& comeFrom) {
  const StatementTrace& target = traceOf(comeFrom);
  const std::string jump = "-> " + target.text + " at " + target.position;
  if (options_.jumpsOnly) {
    // No statement line precedes the jump in this mode, so the line carries the labelled
    // statement's position and label itself. The label is dereferenced, so the statement must have
    // one.
    writeLine(traceOf(labelled).position + " " + labelled.label()->toString() + " " + jump);
  } else {
    writeLine("  " + jump);
  }
}

void TraceObserver::runFailed(const Statement* failing, const ComeFromStatement* culprit,
                              const Exception&) {
  // No failing statement means the failure came before the first one; without a culprit either,
  // there is nothing to point at.
  if (!failing) {
    if (!culprit) return;
    const StatementTrace& trace = traceOf(*culprit);
    writeLine(trace.position + " " + trace.text +
              "  <- fails the check before the first statement");
    return;
  }
  const StatementTrace& trace = traceOf(*failing);
  // Stays empty when evaluating the label expression throws, which later selects the "in the label
  // expression of" line.
  std::optional<Int> culpritValue;
  if (culprit) {
    try {
      // Evaluating again changes nothing: expressions only read variables.
      culpritValue = run_->evaluate(culprit->labelExpression());
    } catch (const Exception&) {
      // The failure was in the expression itself.
    }
  }
  // Two COME FROMs that name the label of the statement just performed: the second is the
  // culprit, the first is the first in source order with that value.
  const bool duplicate =
      culpritValue && failing->label() && culpritValue->equals(*failing->label());
  std::string line = trace.position + " " + trace.text + "  <- fails here";
  if (duplicate) line += ": two COME FROMs take control after it";
  // A CALL or ASK fails on a label only after storing its value, which is then the clue.
  if (options_.values && culprit && stores(*failing)) line += " (" + storedValue(*failing) + ")";
  writeLine(line);
  if (!culprit) return;
  auto named = [&](const ComeFromStatement& comeFrom) {
    const StatementTrace& target = traceOf(comeFrom);
    return target.text + " at " + target.position;
  };
  if (!culpritValue) {
    writeLine("  in the label expression of " + named(*culprit));
    return;
  }
  const std::string value = " has the value " + culpritValue->toString();
  if (duplicate) {
    // Stops at the culprit, so just the COME FROMs before it are compared. After a statement
    // labelled 30, with COME FROM 30 ahead of the culprit COME FROM (10 + 20), the first matches
    // and both are named with the value 30.
    for (const ComeFromStatement* comeFrom : program_.comeFroms()) {
      if (comeFrom == culprit) break;
      try {
        if (run_->evaluate(comeFrom->labelExpression()).equals(*culpritValue)) {
          writeLine("  because " + named(*comeFrom) + value);
          writeLine("  and " + named(*culprit) + value);
          return;
        }
      } catch (const Exception&) {
        // One that reads a variable without a value does not match.
      }
    }
  }
  // Reached when the culprit's value isn't the failing statement's label, and also when the walk
  // above finds no earlier match.
  writeLine("  because " + named(*culprit) + value);
}

}  // namespace tarn
