#pragma once

namespace tarn {

class ComeFromStatement;
class Statement;

// Watches a run step by step (tracing, step budgets). Program::run instantiates its loop twice,
// with and without an observer, so a run without one pays nothing for this. An observer may
// throw to stop the run; its exception leaves Program::run unchanged.
class RunObserver {
 public:
  virtual ~RunObserver() = default;
  // After each statement has been performed (before the COME FROM lookup that follows a
  // labelled statement).
  virtual void statementPerformed(const Statement& statement) = 0;
  // When a COME FROM takes control after the labelled statement `labelled`.
  virtual void comeFromTaken(const Statement& labelled, const ComeFromStatement& comeFrom) = 0;
};

}  // namespace tarn
