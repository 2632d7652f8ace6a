#include "interp/program.h"

#include "interp/compile.h"
#include "interp/run.h"
#include "interp/tell_statement.h"

namespace tarn {

Program::Program() = default;

Program::~Program() = default;

Variable& Program::addVariable(std::string name) {
  const auto index = static_cast<std::uint32_t>(variables_.size());
  variables_.push_back(std::make_unique<Variable>(std::move(name), index));
  return *variables_.back();
}

void Program::append(Statement& statement) {
  // Built last, so it lies in the arena's last chunk.
  statements_.add(statement, arena_.lastChunk());
}

TellStatement& Program::addTell(std::optional<Int>& label,
                                std::span<const Expression* const> items) {
  TellStatement& tell = build<TellStatement>(label, arena_.copy(items));
  append(tell);
  return tell;
}

ComeFromStatement& Program::addComeFrom(std::optional<Int> label,
                                        const Expression& labelExpression) {
  const auto number = static_cast<std::uint32_t>(comeFroms_.size());
  ComeFromStatement& comeFrom = build<ComeFromStatement>(label, number, labelExpression);
  append(comeFrom);
  comeFroms_.push_back(&comeFrom);
  return comeFrom;
}

void Program::seal() {
  // Sorting moves the labels; each labelled statement is pointed at its label's new place.
  const std::vector<std::uint32_t> numbers = labels_.seal();
  std::size_t added = 0;
  for (Statement* statement : statements_) {
    if (statement->label() == nullptr) continue;
    const std::size_t number = numbers.empty() ? added : numbers[added];
    labelBefore(*statement).value = &labels_.labels()[number];
    ++added;
  }
  statements_.shrinkToFit();
  comeFroms_.shrink_to_fit();
  sealed_ = true;
}

void Program::run(ProgramIo& io, RunObserver* observer) {
  if (!sealed_) seal();
  // Compiled at the first run rather than when sealed: by then the caller may have let go of
  // the source text, which would otherwise be held beside the instructions at the peak.
  const bool observed = observer != nullptr;
  std::unique_ptr<Image> previousImage;
  if (!image_ || image_->observed != observed) {
    previousImage = std::move(image_);
    image_ = std::make_unique<Image>(compile(*this, observed));
  }
  // A fresh run each time (the input is read afresh through `io`), with the values the last
  // one left.
  auto next = std::make_unique<Run>(*image_, io);
  if (run_) next->copyValues(*run_);
  run_ = std::move(next);
  previousImage.reset();
  run_->perform(observer);
}

}  // namespace tarn
