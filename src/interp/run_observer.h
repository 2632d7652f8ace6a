#pragma once

namespace tarn {

class ComeFromStatement;
class Exception;
class Run;
class Statement;

// Watches a run step by step (tracing, step budgets, a debugger's stop button). A run is
// performed by one of two loops, with and without an observer, so a run without one pays
// nothing for this. An observer may throw to stop the run; its exception leaves Run::perform
// (and Program::run) unchanged and is not reported to runFailed.
//
// After a CALL or ASK has been performed, run.value(*statement.assignedVariable()) is the value
// it has just stored, `run` being the one runStarted gave.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // Before anything else: the run being watched, for its values (Run::value, Run::evaluate).
  virtual void runStarted(const Run& run) { static_cast<void>(run); }
  // After each statement has been performed (before the COME FROM lookup that follows a
  // labelled statement).
  virtual void statementPerformed(const Statement& statement) = 0;
  // When a COME FROM takes control after the labelled statement `labelled`.
  virtual void comeFromTaken(const Statement& labelled, const ComeFromStatement& comeFrom) = 0;
  // When the run is about to end with `failure`, before it propagates out of Program::run.
  // `failing` is the statement being performed (for the duplicate failure, the labelled
  // statement just performed), or null when the check before the first statement fails.
  // `culprit` is the COME FROM whose label expression failed (its value names no statement,
  // or evaluating it raised the failure) or, for duplicate COME FROMs, the second one in source
  // order that names the label; null when the failure is not about a label expression.
  virtual void runFailed(const Statement* failing, const ComeFromStatement* culprit,
                         const Exception& failure) {
    static_cast<void>(failing);
    static_cast<void>(culprit);
    static_cast<void>(failure);
  }
};

}  // namespace tarn
