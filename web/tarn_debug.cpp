// The playground's debugger: the debugger engine in a WebAssembly module of its own, loaded when
// the page first debugs. The engine runs the program on a thread of its own (a worker, through
// Emscripten's threads), so that Pause answers even in an endless loop; the page's debug worker
// is the engine's client thread and calls the functions below.
//
// What the engine reports (stops, output, the end) is queued here and fetched by the worker with
// tarnDebugNextEvent, since the engine reports from the run's thread. Texts cross to JavaScript
// as fields separated by the unit separator (0x1F) and records by line feeds; the values come
// from the engine, which shows them in bounded form.

#include <emscripten.h>

#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "bigint/exception.h"
#include "driver/debugger/debugger.h"
#include "frontend/parse_exception.h"

namespace tarn {

namespace {

constexpr char field = '\x1f';

const char* reasonName(StopReason reason) {
  switch (reason) {
    case StopReason::entry:
      return "entry";
    case StopReason::step:
      return "step";
    case StopReason::breakpoint:
      return "breakpoint";
    case StopReason::labelBreakpoint:
      return "label breakpoint";
    case StopReason::dataBreakpoint:
      return "data breakpoint";
    case StopReason::pause:
      return "pause";
    case StopReason::failure:
      return "failure";
    case StopReason::end:
      return "end";
  }
  return "stop";
}

class QueuedEvents final : public DebugEvents {
 public:
  void stopped(const DebugStop& stop) override {
    push(std::string("stopped") + field + reasonName(stop.reason) + field + stop.description +
         field + stop.text);
  }
  void output(OutputKind kind, std::string_view text) override {
    push(std::string(kind == OutputKind::program ? "output" : "note") + field + std::string(text));
  }
  void ended(int status) override {
    push("ended" + std::string(1, field) + std::to_string(status));
  }

  // The oldest event not yet fetched, or nothing.
  std::optional<std::string> next() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    std::string event = std::move(queue_.front());
    queue_.pop_front();
    return event;
  }

 private:
  void push(std::string event) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(event));
  }

  std::mutex mutex_;
  std::deque<std::string> queue_;
};

struct Session {
  QueuedEvents events;
  std::unique_ptr<Debugger> debugger;
};

std::unique_ptr<Session> session;
// What the last call hands to JavaScript; valid until the next call.
std::string answer;

std::vector<LineBreakpoint> linesFrom(const char* text) {
  std::vector<LineBreakpoint> lines;
  std::istringstream numbers(text);
  for (std::size_t line = 0; numbers >> line;) lines.push_back(LineBreakpoint{line, {}});
  return lines;
}

// Runs `step`; a failure becomes the answer "error" + its message.
template <typename Step>
const char* answering(Step step) {
  try {
    answer = step();
  } catch (const Exception& failure) {
    answer = std::string("error") + field + failure.message();
  } catch (const std::bad_alloc&) {
    answer = std::string("error") + field + "out of memory";
  } catch (const std::exception& failure) {
    answer = std::string("error") + field + failure.what();
  } catch (...) {
    answer = std::string("error") + field + "the debugger failed";
  }
  return answer.c_str();
}

}  // namespace

}  // namespace tarn

using tarn::answering;
using tarn::field;
using tarn::session;

// Starts debugging `source`: stopped before its first statement, with breakpoints on the
// lines listed in `lines` (numbers separated by spaces). `input` is the whole standard input
// when `inputGiven`; otherwise lines come from tarnDebugInput. Answers "ok", or "error" and the
// parse error's message, line and column.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tarnDebugStart(const char* source, const char* input,
                                                           bool inputGiven, const char* lines) {
  return answering([&] {
    session.reset();
    auto started = std::make_unique<tarn::Session>();
    tarn::DebugOptions options;
    options.stopOnEntry = true;
    options.stopAtEnd = true;
    if (inputGiven) options.input = std::string(input);
    started->debugger = std::make_unique<tarn::Debugger>(source, started->events, options);
    started->debugger->setLineBreakpoints(tarn::linesFrom(lines));
    started->debugger->start();
    session = std::move(started);
    return std::string("ok");
  });
}

// Replaces the line breakpoints; answers the lines they stand on, one per record.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tarnDebugBreakpoints(const char* lines) {
  return answering([&] {
    std::string placed = "ok";
    if (!session) return placed;
    for (const tarn::BreakpointAnswer& each :
         session->debugger->setLineBreakpoints(tarn::linesFrom(lines))) {
      placed += '\n';
      if (each.verified && each.line) placed += std::to_string(*each.line);
    }
    return placed;
  });
}

// 0 continue, 1 step, 2 step over, 3 step back, 4 continue backwards.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tarnDebugResume(int action) {
  return answering([&] {
    if (!session) return std::string("ok");
    auto chosen = static_cast<tarn::DebugAction>(action);
    session->debugger->checkResume(chosen);
    session->debugger->resume(chosen);
    return std::string("ok");
  });
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* tarnDebugPause() {
  return answering([&] {
    if (session) session->debugger->pause();
    return std::string("ok");
  });
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* tarnDebugInput(const char* line) {
  return answering([&] {
    if (session) session->debugger->provideInput(line);
    return std::string("ok");
  });
}

extern "C" EMSCRIPTEN_KEEPALIVE void tarnDebugStop() {
  session.reset();
}

// The next event, or an empty answer.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tarnDebugNextEvent() {
  return answering([&] {
    if (!session) return std::string();
    return session->events.next().value_or(std::string());
  });
}

// Where a stopped run stands: a record "frame", name, line (0 for the end) and step for each of
// the most recent `count` frames of the path of control, then "variable", name and value for each
// variable at the newest step.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tarnDebugState(int count) {
  return answering([&] {
    std::string state = "ok";
    if (!session) return state;
    const tarn::Debugger& debugger = *session->debugger;
    std::vector<tarn::DebugFrame> frames = debugger.frames(0, static_cast<std::size_t>(count));
    for (const tarn::DebugFrame& frame : frames) {
      std::size_t line = frame.statement ? debugger.view().position(*frame.statement).line : 0;
      state += "\nframe" + std::string(1, field) + frame.name + field + std::to_string(line) +
               field + std::to_string(frame.step);
    }
    if (!frames.empty()) {
      for (const tarn::ShownValue& value : debugger.variables(frames.front().step)) {
        state += "\nvariable" + std::string(1, field) + value.name + field + value.value;
      }
    }
    return state;
  });
}
