/*
 * Turns the client's breakpoint requests into prepared breakpoints and decides, for a statement
 * control is about to perform, whether they stop, log or let it pass. setLines and setLabels each
 * build a fresh set, have prepare read the options, and give the accepted ones to replace, which
 * rebuilds byStatement_, the index evaluate looks in. A refused request still gets an answer with
 * an id, but no breakpoint is kept for it. Hit counts live in the breakpoints and move only when
 * evaluate is told to count. No lock is taken here, so the caller must keep setting and evaluating
 * apart.
 */
#include "driver/debugger/breakpoints.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>
#include <utility>

#include "bigint/exception.h"
#include "driver/debugger/debug_error.h"
#include "driver/trace/trace_text.h"

namespace tarn {

namespace {

// The result is a view into `text`, so it must not outlive the string it was cut from. Text of
// nothing but spaces and tabs gives an empty view.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace

Breakpoints::Breakpoints(const ProgramView& view)
    : view_(view), byStatement_(view.statementCount()) {}

// Fills `breakpoint` in place, so when a message comes back it may be half filled; both callers
// then drop it.
std::optional<std::string> Breakpoints::prepare(Breakpoint& breakpoint,
                                                const BreakpointOptions& options) {
  try {
    if (!trimmed(options.condition).empty())
      breakpoint.condition.emplace(view_, std::string(trimmed(options.condition)));
  } catch (const DebugError& failure) {
    return "Condition: " + failure.message();
  }
  if (std::string_view hit = trimmed(options.hitCondition); !hit.empty()) {
    // The first match wins, so an operator stands before any shorter one it begins with: were ">"
    // tried first, ">= 3" would leave "= 3", which does not read as a number.
    static constexpr std::array<std::pair<std::string_view, HitOperator>, 7> operators{{
        {">=", HitOperator::atLeast},
        {"<=", HitOperator::atMost},
        {"==", HitOperator::exactly},
        {">", HitOperator::greater},
        {"<", HitOperator::less},
        {"%", HitOperator::every},
        {"=", HitOperator::exactly},
    }};
    // Holds for a bare number: "3" passes on hits 3, 4, 5 and so on.
    breakpoint.hitOperator = HitOperator::atLeast;
    for (const auto& [text, op] : operators) {
      if (hit.substr(0, text.size()) == text) {
        breakpoint.hitOperator = op;
        hit = trimmed(hit.substr(text.size()));
        break;
      }
    }
    const auto [end, error] =
        std::from_chars(hit.data(), hit.data() + hit.size(), breakpoint.hitTarget);
    // The number must use up the whole text, so "3x" is refused, as are a negative number and one
    // too large for 64 bits. "% 0" is refused because hitPasses divides by the target.
    if (error != std::errc() || end != hit.data() + hit.size() ||
        (breakpoint.hitOperator == HitOperator::every && breakpoint.hitTarget == 0)) {
      return "Hit count \"" + options.hitCondition +
             "\" is not a count: write N, >= N, == N, > N, < N, <= N or % N";
    }
  }
  if (!options.logMessage.empty()) {
    breakpoint.logs = true;
    std::string text;
    const std::string& message = options.logMessage;
    // Splits the message into texts with the expressions between them: "x={x}!" gives the texts
    // "x=" and "!" and one probe for x. Doubled braces stand for one, and a single } outside an
    // expression is plain text.
    for (std::size_t i = 0; i < message.size(); ++i) {
      const char c = message[i];
      if ((c == '{' || c == '}') && i + 1 < message.size() && message[i + 1] == c) {
        text.push_back(c);
        ++i;
      } else if (c == '{') {
        // The first } ends the expression, so an expression cannot contain one.
        const std::size_t close = message.find('}', i);
        if (close == std::string::npos) return "Log message: a { without its }";
        try {
          breakpoint.logProbes.emplace_back(view_, message.substr(i + 1, close - i - 1));
        } catch (const DebugError& failure) {
          return "Log message: " + failure.message();
        }
        breakpoint.logTexts.push_back(std::move(text));
        text.clear();
        i = close;
      } else {
        text.push_back(c);
      }
    }
    // Pushed even when empty, which keeps logTexts one longer than logProbes; logLine indexes by
    // that rule.
    breakpoint.logTexts.push_back(std::move(text));
  }
  return std::nullopt;
}

// Erasing shifts positions in breakpoints_, so the lists for both kinds are rebuilt, not only
// those of the kind replaced. The new breakpoints come with a hit count of 0, so setting the same
// ones again starts their counting over.
void Breakpoints::replace(bool byLabel, std::vector<Breakpoint> fresh) {
  std::erase_if(breakpoints_, [&](const Breakpoint& b) { return b.byLabel == byLabel; });
  for (Breakpoint& breakpoint : fresh) breakpoints_.push_back(std::move(breakpoint));
  for (auto& list : byStatement_) list.clear();
  for (std::uint32_t i = 0; i < breakpoints_.size(); ++i) {
    for (const std::uint32_t statement : breakpoints_[i].statements)
      byStatement_[statement].push_back(i);
  }
}

std::vector<BreakpointAnswer> Breakpoints::setLines(const std::vector<LineBreakpoint>& lines) {
  std::vector<BreakpointAnswer> answers;
  std::vector<Breakpoint> fresh;
  for (const LineBreakpoint& line : lines) {
    BreakpointAnswer answer;
    // Taken before any check, so a refused breakpoint has an id of its own too.
    answer.id = nextId_++;
    Breakpoint breakpoint{answer.id, false, view_.startingOn(line.line), {}, {}, 0, 0, {},
                          {},        false};
    if (breakpoint.statements.empty()) {
      answer.line = view_.nearestStatementLine(line.line);
      answer.message = answer.line ? "No statement starts on line " + std::to_string(line.line) +
                                         "; the nearest is on line " + std::to_string(*answer.line)
                                   : "The program has no statements";
    } else if (std::optional<std::string> problem = prepare(breakpoint, line.options)) {
      answer.line = line.line;
      answer.message = std::move(*problem);
    } else {
      answer.verified = true;
      answer.line = line.line;
      fresh.push_back(std::move(breakpoint));
    }
    answers.push_back(std::move(answer));
  }
  // Runs for an empty request as well, which is how the client clears its line breakpoints; those
  // on labels stay.
  replace(false, std::move(fresh));
  return answers;
}

std::vector<BreakpointAnswer> Breakpoints::setLabels(const std::vector<LabelBreakpoint>& labels) {
  std::vector<BreakpointAnswer> answers;
  std::vector<Breakpoint> fresh;
  for (const LabelBreakpoint& label : labels) {
    BreakpointAnswer answer;
    answer.id = nextId_++;
    std::optional<std::uint32_t> statement;
    const std::string_view text = trimmed(label.label);
    try {
      // Only plain digits go on to Int, so a sign, a letter or a space inside the text means no
      // such label.
      if (!text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos)
        statement = view_.labelled(Int(text, 10));
    } catch (const Exception&) {
      // Not a number: no such label.
    }
    if (!statement) {
      answer.message = "No statement has the label \"" + label.label + "\"";
      answers.push_back(std::move(answer));
      continue;
    }
    answer.line = view_.position(*statement).line;
    Breakpoint breakpoint{answer.id, true, {*statement}, {}, {}, 0, 0, {}, {}, false};
    if (std::optional<std::string> problem = prepare(breakpoint, label.options)) {
      answer.message = std::move(*problem);
    } else {
      answer.verified = true;
      fresh.push_back(std::move(breakpoint));
    }
    answers.push_back(std::move(answer));
  }
  replace(true, std::move(fresh));
  return answers;
}

// hitCount already includes the present hit: "% 3" passes on hits 3, 6 and 9, "< 3" on hits 1 and
// 2.
bool Breakpoints::hitPasses(const Breakpoint& breakpoint) const {
  const std::uint64_t hits = breakpoint.hitCount;
  const std::uint64_t target = breakpoint.hitTarget;
  switch (breakpoint.hitOperator) {
    case HitOperator::none:
      return true;
    case HitOperator::atLeast:
      return hits >= target;
    case HitOperator::exactly:
      return hits == target;
    case HitOperator::greater:
      return hits > target;
    case HitOperator::less:
      return hits < target;
    case HitOperator::atMost:
      return hits <= target;
    case HitOperator::every:
      return hits % target == 0;
  }
  return true;
}

// Weaves texts and values together again. An expression that fails shows its message in angle
// brackets, so the rest of the line still reaches the user.
std::string Breakpoints::logLine(Breakpoint& breakpoint, const VariableValues& values) {
  std::string line = breakpoint.logTexts[0];
  for (std::size_t i = 0; i < breakpoint.logProbes.size(); ++i) {
    try {
      line += valueText(breakpoint.logProbes[i].evaluate(values));
    } catch (const Exception& failure) {
      line += "<" + failure.message() + ">";
    }
    line += breakpoint.logTexts[i + 1];
  }
  return line + "\n";
}

Breakpoints::Hit Breakpoints::evaluate(std::uint32_t index, const VariableValues& values,
                                       bool counting) {
  Hit hit;
  // Goes through the whole list even after one breakpoint has said stop, so that each of them
  // counts its own hit.
  for (const std::uint32_t position : byStatement_[index]) {
    Breakpoint& breakpoint = breakpoints_[position];
    if (breakpoint.condition) {
      try {
        // A condition that is zero leaves before the counting below: only arrivals where it holds
        // are hits.
        if (breakpoint.condition->evaluate(values).isZero()) continue;
      } catch (const Exception& failure) {
        // A condition that cannot be evaluated stops, so that the user sees why.
        hit.verdict = Verdict::stop;
        hit.ids.push_back(breakpoint.id);
        hit.log += "Condition " + breakpoint.condition->text() + ": " + failure.message() + "\n";
        continue;
      }
    }
    // Hit conditions play no part in the history, so a breakpoint with "== 5" stops at each
    // recorded arrival where its condition holds.
    if (!counting) {
      if (!breakpoint.logs) {
        hit.verdict = Verdict::stop;
        hit.ids.push_back(breakpoint.id);
        hit.byLabel = hit.byLabel || breakpoint.byLabel;
      }
      continue;
    }
    // Counted before the test, so the first arrival is hit 1.
    ++breakpoint.hitCount;
    if (!hitPasses(breakpoint)) continue;
    if (breakpoint.logs) {
      hit.log += logLine(breakpoint, values);
      // A stop found earlier in the list outranks a log and must not be lowered to one.
      if (hit.verdict == Verdict::pass) hit.verdict = Verdict::log;
      continue;
    }
    hit.verdict = Verdict::stop;
    hit.ids.push_back(breakpoint.id);
    hit.byLabel = hit.byLabel || breakpoint.byLabel;
  }
  return hit;
}

}  // namespace tarn
