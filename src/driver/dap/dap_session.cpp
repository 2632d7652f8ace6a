/*
 * Serves the Debug Adapter Protocol for one program: handle takes one message body, parses it,
 * checks that it is a request, and answers it through respond, with most commands routed through
 * dispatch. Work on the program goes to a Debugger created by launch, which gets this session as
 * its listener and reports back through stopped, output and ended. Answers and events all leave
 * through send, where writing_ guards the numbering and the descriptor. A client has to launch
 * before any request that needs a program, and scopes has to be asked before variables, because it
 * fills the table that variables references point into. Commands report trouble by throwing, and
 * handle turns that into a failed answer.
 */
#include "driver/dap/dap_session.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "driver/debugger/debug_error.h"
#include "driver/lsp/message_stream.h"
#include "driver/source_file.h"
#include "driver/trace/source_lines.h"
#include "frontend/parse_exception.h"

namespace tarn {

namespace {

using json = nlohmann::json;

// The protocol wants stops tied to a thread, so the program is shown as one thread; the threads
// answer and the stopped event must use the same id.
constexpr std::int64_t threadId = 1;

// Without the replace handler, dump throws on invalid UTF-8, and one stray output byte would lose
// the whole message.
std::string dump(const json& value) {
  // Program output is bytes; what is not UTF-8 is shown as replacement characters.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Gives the protocol's word for a stop. A stop at the end has no word of its own here and is shown
// as a step.
const char* reasonName(StopReason reason) {
  switch (reason) {
    case StopReason::entry:
      return "entry";
    case StopReason::step:
    case StopReason::end:
      return "step";
    case StopReason::breakpoint:
      return "breakpoint";
    case StopReason::labelBreakpoint:
      return "function breakpoint";
    case StopReason::dataBreakpoint:
      return "data breakpoint";
    case StopReason::pause:
      return "pause";
    case StopReason::failure:
      return "exception";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when a new StopReason is not handled.
  return "step";
}

// A request argument of the expected type, or DebugError naming it.
const json& member(const json& arguments, const char* name, json::value_t type) {
  const auto found = arguments.find(name);
  // The parser stores a non-negative integer such as 5 as number_unsigned, so comparing its type
  // with number_integer would refuse it; is_number_integer accepts both kinds.
  const bool numberWanted = type == json::value_t::number_integer;
  // find gives end() on a value that is not an object, so a list element such as a bare string
  // also ends in this DebugError.
  if (found == arguments.end() ||
      (numberWanted ? !found->is_number_integer() : found->type() != type)) {
    throw DebugError(std::string("The argument \"") + name + "\" is missing or of the wrong type");
  }
  // The reference points into the caller's arguments and is good only while they live.
  return *found;
}

// Treats a missing member and one of the wrong type alike: both give an empty text, never an
// error.
std::string optionalText(const json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A value that is not a JSON boolean, such as 1 or "true", counts as absent and gives the
// fallback.
bool optionalFlag(const json& object, const char* name, bool otherwise) {
  const auto found = object.find(name);
  return found != object.end() && found->is_boolean() ? found->get<bool>() : otherwise;
}

BreakpointOptions optionsOf(const json& breakpoint) {
  return {optionalText(breakpoint, "condition"), optionalText(breakpoint, "hitCondition"),
          optionalText(breakpoint, "logMessage")};
}

// Maps the commands that make the program move. No value means that handle goes on to its other
// branches.
std::optional<DebugAction> actionOf(const std::string& command) {
  if (command == "continue") return DebugAction::continueForward;
  if (command == "next") return DebugAction::stepOver;
  if (command == "stepIn") return DebugAction::step;
  if (command == "stepBack") return DebugAction::stepBack;
  if (command == "reverseContinue") return DebugAction::continueBackward;
  return std::nullopt;
}

}  // namespace

// The debugger holds a reference to this session, so the program is told to end and gets up to two
// seconds to do so before the members go.
DapSession::~DapSession() {
  shutDown(2.0);
}

void DapSession::send(json message) {
  // Numbering and writing happen under one lock, so messages sent from different threads cannot
  // interleave and their numbers rise in the order they are written.
  std::lock_guard lock(writing_);
  if (gone_) return;
  message["seq"] = seq_++;
  // The first failed write marks the client as gone: later messages are dropped without a write,
  // and finished turns true.
  if (!writeMessage(outputFd_, dump(message))) gone_ = true;
}

// Builds the answer to a request that may itself be malformed. A null body is left out, and a
// failure replaces any body with the error object that carries the message. When seq or command
// cannot be read, 0 and an empty text stand in; contains is asked first because operator[] on a
// const object requires the key to exist.
void DapSession::respond(const json& request, bool success, json body, const std::string& message) {
  json response{{"type", "response"},
                {"request_seq", request.is_object() && request.contains("seq") &&
                                        request["seq"].is_number_integer()
                                    ? request["seq"]
                                    : json(0)},
                {"command", request.is_object() && request.contains("command") &&
                                    request["command"].is_string()
                                ? request["command"]
                                : json("")},
                {"success", success}};
  if (!body.is_null()) response["body"] = std::move(body);
  if (!success) {
    response["message"] = message;
    response["body"] = {{"error", {{"id", 1}, {"format", message}, {"showUser", true}}}};
  }
  send(std::move(response));
}

void DapSession::event(const std::string& name, json body) {
  json message{{"type", "event"}, {"event", name}};
  if (!body.is_null()) message["body"] = std::move(body);
  send(std::move(message));
}

// True once the client can no longer be written to or has disconnected. It takes writing_ because
// both flags are set under that lock.
bool DapSession::finished() const {
  std::lock_guard lock(writing_);
  return gone_ || disconnected_;
}

// For input that never became a message body: there is no request to refer to, so the null passed
// here makes request_seq 0 and command empty.
void DapSession::reportBadFrame(const std::string& problem) {
  respond(json(), false, nullptr, "Unreadable message: " + problem);
}

// Answers a request exactly once on the ordinary paths; a problem found after the answer has gone
// out has to travel as an event.
void DapSession::handle(std::string_view body) {
  json request;
  try {
    request = json::parse(body);
  } catch (const json::exception& failure) {
    respond(json(), false, nullptr, std::string("Malformed JSON: ") + failure.what());
    return;
  }
  // Reads a text member without throwing: a request that is not an object, a missing member and a
  // member of another type all give an empty text.
  const auto text = [&](const char* name) {
    const auto found = request.is_object() ? request.find(name) : request.end();
    return request.is_object() && found != request.end() && found->is_string()
               ? found->get<std::string>()
               : std::string();
  };
  const std::string type = text("type");
  // The order matters: a request that is not an object has an empty type, so the test stops before
  // operator[], which would throw on a list or a number. On an object without seq, operator[] adds
  // a null, which then fails the integer test.
  if (type != "request" || text("command").empty() || !request["seq"].is_number_integer()) {
    // Responses and events from the client need no answer; anything else is not a request.
    if (type == "response" || type == "event") return;
    respond(request, false, nullptr,
            "Not a request: a request has \"type\", \"seq\" and \"command\"");
    return;
  }
  const std::string command = request["command"];
  // Absent arguments count as an empty object, but an explicit null is refused just below.
  const json arguments = request.contains("arguments") ? request["arguments"] : json::object();
  if (!arguments.is_object()) {
    respond(request, false, nullptr, "The arguments of a request must be an object");
    return;
  }
  try {
    if (command == "launch") {
      launch(arguments);
      respond(request, true, nullptr, {});
      // The configuration (breakpoints) can come now that there is a program to set them in.
      event("initialized", nullptr);
      return;
    }
    if (const std::optional<DebugAction> action = actionOf(command)) {
      // Asked before anything changes: if the action is refused, the exception becomes a failed
      // answer and the variables references stay valid.
      debugger().checkResume(*action);
      // The references describe the stop that is being left. Numbering starts again at 1, so the
      // client has to ask for scopes anew after the next stop.
      scopes_.clear();
      json body = json::object();
      if (*action == DebugAction::continueForward) body["allThreadsContinued"] = true;
      respond(request, true, std::move(body), {});
      // The stop comes after the answer, as the protocol has it.
      try {
        debugger().resume(*action);
      } catch (const DebugError& failure) {
        // The request has already been answered with success, so a DebugError from here is shown
        // as console text instead of a second answer.
        event("output", {{"category", "console"}, {"output", failure.message() + "\n"}});
      }
      return;
    }
    if (command == "disconnect" || command == "terminate") {
      // Both commands work without a launched program; there is then nothing to end and the answer
      // is still a success.
      if (debugger_) debugger_->terminate();
      respond(request, true, nullptr, {});
      if (command == "disconnect") {
        // Set only after the answer has been sent, so finished cannot report true before the
        // client has been answered. A terminate leaves the session open.
        std::lock_guard lock(writing_);
        disconnected_ = true;
      }
      return;
    }
    // Stays null unless dispatch fills it, so commands such as configurationDone and pause are
    // answered without a body.
    json body;
    dispatch(command, arguments, body);
    respond(request, true, std::move(body), {});
  } catch (const DebugError& failure) {
    respond(request, false, nullptr, failure.message());
  } catch (const Exception& failure) {
    respond(request, false, nullptr, failure.message());
  } catch (const json::exception& failure) {
    respond(request, false, nullptr, std::string("Bad arguments: ") + failure.what());
  } catch (const std::exception& failure) {
    // Must stay last of these handlers: json::exception derives from std::exception and would
    // otherwise lose its own wording.
    respond(request, false, nullptr, std::string("Cannot do that: ") + failure.what());
  }
}

// Runs the commands that need no special order between answer and effect. It either fills body,
// leaves it null for an answer without one, or throws.
void DapSession::dispatch(const std::string& command, const json& arguments, json& body) {
  if (command == "initialize") {
    initialize(arguments, body);
  } else if (command == "setBreakpoints") {
    body = setBreakpoints(arguments);
  } else if (command == "setFunctionBreakpoints") {
    body = setFunctionBreakpoints(arguments);
  } else if (command == "setExceptionBreakpoints") {
    const json& filters = member(arguments, "filters", json::value_t::array);
    bool failures = false;
    // Filters other than "failure" are ignored, and an empty list turns stopping at failures off.
    for (const json& filter : filters) failures = failures || filter == "failure";
    debugger().setStopOnFailure(failures);
    body = {{"breakpoints", json::array()}};
  } else if (command == "dataBreakpointInfo") {
    body = dataBreakpointInfo(arguments);
  } else if (command == "setDataBreakpoints") {
    body = setDataBreakpoints(arguments);
  } else if (command == "configurationDone") {
    // The run begins here and not in launch, which leaves the client time to set its breakpoints
    // first.
    debugger().start();
  } else if (command == "threads") {
    body = {{"threads", json::array({{{"id", threadId}, {"name", "program"}}})}};
  } else if (command == "stackTrace") {
    body = stackTrace(arguments);
  } else if (command == "scopes") {
    body = scopes(arguments);
  } else if (command == "variables") {
    body = variables(arguments);
  } else if (command == "evaluate") {
    body = evaluate(arguments);
  } else if (command == "setVariable") {
    body = setVariable(arguments);
  } else if (command == "exceptionInfo") {
    const std::optional<DebugStop> stop = debugger().failureStop();
    if (!stop) throw DebugError("The run has not stopped at a failure");
    body = {{"exceptionId", "failure"},
            {"description", stop->description},
            {"breakMode", "always"},
            {"details", {{"message", stop->description}, {"stackTrace", stop->text}}}};
  } else if (command == "pause") {
    debugger().pause();
  } else if (command == "stepOut") {
    throw DebugError("Tarn has no calls, so there is nothing to step out of: use step over");
  } else {
    throw DebugError("Unknown request \"" + command + "\"");
  }
}

// The one gate to the program: a request that comes before a successful launch fails here and is
// never run against a null pointer.
Debugger& DapSession::debugger() const {
  if (!debugger_) throw DebugError("Launch a program first");
  return *debugger_;
}

void DapSession::initialize(const json& arguments, json& body) {
  // Both settings are kept for the whole session and applied to positions going either way; a
  // client that says nothing counts from 1.
  linesStartAt1_ = optionalFlag(arguments, "linesStartAt1", true);
  columnsStartAt1_ = optionalFlag(arguments, "columnsStartAt1", true);
  body = {
      {"supportsConfigurationDoneRequest", true},
      {"supportsFunctionBreakpoints", true},
      {"supportsConditionalBreakpoints", true},
      {"supportsHitConditionalBreakpoints", true},
      {"supportsLogPoints", true},
      {"supportsDataBreakpoints", true},
      {"supportsEvaluateForHovers", true},
      {"supportsSetVariable", true},
      {"supportsStepBack", true},
      {"supportsTerminateRequest", true},
      {"supportsExceptionInfoRequest", true},
      {"exceptionBreakpointFilters",
       json::array({{{"filter", "failure"}, {"label", "Run-time failures"}, {"default", true}}})},
  };
}

void DapSession::launch(const json& arguments) {
  // One session runs one program. debugger_ is set only when construction succeeds, so a launch
  // that failed on a parse error can be tried again.
  if (debugger_) throw DebugError("A program has already been launched");
  programPath_ = member(arguments, "program", json::value_t::string).get<std::string>();
  DebugOptions options;
  options.stopOnEntry = optionalFlag(arguments, "stopOnEntry", false);
  options.stopAtEnd = optionalFlag(arguments, "stopAtEnd", false);
  if (const auto limit = arguments.find("historyLimitMB"); limit != arguments.end()) {
    // Written as a negated range so that a value that compares false with everything is refused
    // too. Fractions are allowed: 1.5 gives 1.5 * 1024 * 1024 = 1572864 bytes.
    if (!limit->is_number() || !(limit->get<double>() >= 1 && limit->get<double>() <= 65536))
      throw DebugError("historyLimitMB must be a number of megabytes from 1 to 65536");
    options.historyLimitBytes = static_cast<std::size_t>(limit->get<double>() * 1024 * 1024);
  }
  // The argument names a file, whose content is read now, before the program starts. A missing or
  // empty name leaves the default input in place.
  if (const std::string input = optionalText(arguments, "stdin"); !input.empty())
    options.input = readSourceFile(input);
  std::string source = readSourceFile(withDefaultExtension(programPath_));
  try {
    debugger_ = std::make_unique<Debugger>(std::move(source), *this, std::move(options));
  } catch (const ProgramParseException& failure) {
    // The first text was moved into the debugger, so the file is read again to turn the failure's
    // offset into a line and column.
    std::string again = readSourceFile(withDefaultExtension(programPath_));
    const SourcePosition at = SourceLines(again).position(failure.offset());
    throw DebugError(programPath_ + ":" + at.toString() + ": " + failure.message());
  }
}

json DapSession::sourceObject() const {
  // The short name is what follows the last slash of the path as typed; only the path gets the
  // default extension.
  const auto slash = programPath_.find_last_of('/');
  return {{"name", slash == std::string::npos ? programPath_ : programPath_.substr(slash + 1)},
          {"path", withDefaultExtension(programPath_)}};
}

// Keeps the order of the answers, since the client matches them to its breakpoints by position.
// Line and source are added only where the debugger gave a line.
json DapSession::breakpointAnswers(const std::vector<BreakpointAnswer>& answers) const {
  json list = json::array();
  for (const BreakpointAnswer& answer : answers) {
    json item{{"id", answer.id}, {"verified", answer.verified}};
    if (answer.line) {
      item["line"] = line(*answer.line);
      item["source"] = sourceObject();
    }
    if (!answer.message.empty()) item["message"] = answer.message;
    list.push_back(std::move(item));
  }
  return {{"breakpoints", std::move(list)}};
}

// Reads the "breakpoints" list, or the older "lines" list when that is absent. With neither, an
// empty list goes to the debugger.
json DapSession::setBreakpoints(const json& arguments) {
  Debugger& session = debugger();
  std::vector<LineBreakpoint> lines;
  if (const auto found = arguments.find("breakpoints"); found != arguments.end()) {
    if (!found->is_array()) throw DebugError("\"breakpoints\" must be a list");
    for (const json& breakpoint : *found) {
      const std::int64_t asked =
          member(breakpoint, "line", json::value_t::number_integer).get<std::int64_t>() +
          (linesStartAt1_ ? 0 : 1);
      // A line below 1 is passed on as 0 and not dropped, so that this breakpoint still has its
      // place in the list.
      lines.push_back({asked > 0 ? static_cast<std::size_t>(asked) : 0, optionsOf(breakpoint)});
    }
  } else if (const auto old = arguments.find("lines"); old != arguments.end() && old->is_array()) {
    for (const json& asked : *old) {
      if (asked.is_number_integer() && asked.get<std::int64_t>() + (linesStartAt1_ ? 0 : 1) > 0)
        lines.push_back(
            {static_cast<std::size_t>(asked.get<std::int64_t>() + (linesStartAt1_ ? 0 : 1)), {}});
    }
  }
  return breakpointAnswers(session.setLineBreakpoints(lines));
}

// The protocol's function breakpoints are used for labels: the function name the client sends is
// taken as the label.
json DapSession::setFunctionBreakpoints(const json& arguments) {
  Debugger& session = debugger();
  std::vector<LabelBreakpoint> labels;
  for (const json& breakpoint : member(arguments, "breakpoints", json::value_t::array))
    labels.push_back({member(breakpoint, "name", json::value_t::string).get<std::string>(),
                      optionsOf(breakpoint)});
  return breakpointAnswers(session.setLabelBreakpoints(labels));
}

// Finds the id under which a variable or a COME FROM value can be watched. With a positive
// reference it searches that scope at its step; otherwise it searches the variables at the last
// recorded step.
json DapSession::dataBreakpointInfo(const json& arguments) {
  Debugger& session = debugger();
  const std::string name = member(arguments, "name", json::value_t::string).get<std::string>();
  const auto reference = arguments.find("variablesReference");
  std::vector<ShownValue> candidates;
  std::uint64_t step = session.stepsRecorded();
  bool comeFroms = false;
  if (reference != arguments.end() && reference->is_number_integer() &&
      reference->get<std::int64_t>() > 0) {
    // References count from 1 because 0 means "nothing to expand" in the protocol, so reference 1
    // is scopes_[0].
    const auto index = static_cast<std::size_t>(reference->get<std::int64_t>() - 1);
    if (index >= scopes_.size()) throw DebugError("No such variables reference");
    if (scopes_[index].kind == ScopeKind::history)
      throw DebugError("The history cannot be watched");
    step = scopes_[index].step;
    comeFroms = scopes_[index].kind == ScopeKind::comeFroms;
  }
  candidates = comeFroms ? session.comeFromValues(step) : session.variables(step);
  for (const ShownValue& candidate : candidates) {
    if (candidate.name != name) continue;
    return {{"dataId", candidate.dataId},
            {"description",
             comeFroms ? "when the label " + name + " names changes" : "when " + name + " changes"},
            {"accessTypes", json::array({"write"})},
            {"canPersist", false}};
  }
  // A null dataId is how the protocol says that no data breakpoint is possible; it is a successful
  // answer, not an error.
  return {{"dataId", nullptr}, {"description", "Nothing called " + name + " can be watched"}};
}

json DapSession::setDataBreakpoints(const json& arguments) {
  std::vector<std::string> ids;
  for (const json& breakpoint : member(arguments, "breakpoints", json::value_t::array))
    ids.push_back(member(breakpoint, "dataId", json::value_t::string).get<std::string>());
  std::vector<BreakpointAnswer> answers = debugger().setDataBreakpoints(ids);
  // These answers carry no line or source, so the list is built here and not by breakpointAnswers.
  json list = json::array();
  for (const BreakpointAnswer& answer : answers) {
    json item{{"id", answer.id}, {"verified", answer.verified}};
    if (!answer.message.empty()) item["message"] = answer.message;
    list.push_back(std::move(item));
  }
  return {{"breakpoints", std::move(list)}};
}

json DapSession::stackTrace(const json& arguments) {
  // A negative start counts as 0. A start of the wrong type makes value throw, which handle
  // reports as bad arguments.
  const auto start =
      static_cast<std::size_t>(std::max<std::int64_t>(0, arguments.value("startFrame", 0)));
  std::int64_t levels = arguments.value("levels", 0);
  // No count, or one of 0 or less, gives 20 frames; 5000 is cut to 1000.
  if (levels <= 0 || levels > 1000) levels = levels <= 0 ? 20 : 1000;
  const std::vector<DebugFrame> frames = debugger().frames(start, static_cast<std::size_t>(levels));
  json list = json::array();
  // A frame's id is its index in the debugger's list, which frameStep relies on: with startFrame
  // 20 the ids run 20, 21 and so on, and frameStep looks up frame 20 by that number.
  std::size_t id = start;
  for (const DebugFrame& frame : frames) {
    json item{{"id", id++}, {"name", frame.name}, {"line", 0}, {"column", 0}};
    if (frame.statement) {
      const SourcePosition at = debugger().view().position(*frame.statement);
      item["line"] = line(at.line);
      item["column"] = static_cast<std::int64_t>(at.column) - (columnsStartAt1_ ? 0 : 1);
      item["source"] = sourceObject();
    }
    list.push_back(std::move(item));
  }
  return {{"stackFrames", std::move(list)}};
}

// Turns a frame id into the step of the run that the frame shows. Without an id it takes frame 0;
// a negative id or one past the last frame is refused.
std::uint64_t DapSession::frameStep(const json& arguments) const {
  const auto frameId = arguments.find("frameId");
  std::int64_t frame = 0;
  if (frameId != arguments.end()) {
    if (!frameId->is_number_integer() || frameId->get<std::int64_t>() < 0)
      throw DebugError("No such frame");
    frame = frameId->get<std::int64_t>();
  }
  const std::vector<DebugFrame> frames = debugger().frames(static_cast<std::size_t>(frame), 1);
  if (frames.empty()) throw DebugError("No such frame");
  return frames.front().step;
}

json DapSession::scopes(const json& arguments) {
  // Called only for its check: frameStep would accept a missing frameId, but here it is required.
  member(arguments, "frameId", json::value_t::number_integer);
  const std::uint64_t step = frameStep(arguments);
  // Entries are appended in threes, so references handed out earlier since the last resume stay
  // valid: the first call gives 1, 2 and 3, the next 4, 5 and 6. The order in the loop below must
  // match the order of the scopes in the answer.
  const auto variablesReference = static_cast<std::int64_t>(scopes_.size()) + 1;
  for (const ScopeKind kind : {ScopeKind::variables, ScopeKind::comeFroms, ScopeKind::history})
    scopes_.push_back({step, kind});
  return {{"scopes", json::array({{{"name", "Variables"},
                                   {"presentationHint", "locals"},
                                   {"variablesReference", variablesReference},
                                   {"expensive", false}},
                                  {{"name", "COME FROM"},
                                   {"variablesReference", variablesReference + 1},
                                   {"expensive", false}},
                                  {{"name", "History"},
                                   {"variablesReference", variablesReference + 2},
                                   {"expensive", false}}})}};
}

json DapSession::variables(const json& arguments) {
  const std::int64_t reference =
      member(arguments, "variablesReference", json::value_t::number_integer).get<std::int64_t>();
  // The lower bound is tested first, because a negative number cast to size_t would become huge.
  // References from before a resume are refused here until their numbers are given out again.
  if (reference < 1 || static_cast<std::size_t>(reference) > scopes_.size())
    throw DebugError("No such variables reference");
  const Scope& scope = scopes_[static_cast<std::size_t>(reference - 1)];
  json list = json::array();
  if (scope.kind == ScopeKind::history) {
    // Where this frame stands in the recorded run, and what the record holds.
    const Debugger& session = debugger();
    const auto megabytes = [](std::size_t bytes) {
      // Rounds to the nearest tenth in whole numbers, 1 << 19 being half of a megabyte's 1 << 20.
      // For 100000 bytes, 1000000 + 524288 = 1524288, shifted right by 20 gives 1, shown as "0.1
      // MB".
      const std::size_t tenths = (bytes * 10 + (1 << 19)) >> 20;
      return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
    };
    for (const auto& [name, value] :
         {std::pair<std::string, std::string>{"step", std::to_string(scope.step)},
          {"steps recorded", std::to_string(session.stepsRecorded())},
          {"earliest step held", std::to_string(session.earliestStep())},
          {"memory",
           megabytes(session.historyBytes()) + " of " + megabytes(session.historyLimitBytes())}}) {
      list.push_back({{"name", name}, {"value", value}, {"variablesReference", 0}});
    }
    return {{"variables", std::move(list)}};
  }
  const bool comeFroms = scope.kind == ScopeKind::comeFroms;
  const std::vector<ShownValue> values =
      comeFroms ? debugger().comeFromValues(scope.step) : debugger().variables(scope.step);
  for (const ShownValue& value : values) {
    json item{{"name", value.name}, {"value", value.value}, {"variablesReference", 0}};
    // COME FROM entries get no evaluateName, so the client is not offered their names as
    // expressions.
    if (!comeFroms) item["evaluateName"] = value.name;
    list.push_back(std::move(item));
  }
  return {{"variables", std::move(list)}};
}

// Text typed in the console may be input for the program instead of an expression; other contexts,
// such as hovers, go straight to evaluation.
json DapSession::evaluate(const json& arguments) {
  Debugger& session = debugger();
  const std::string expression =
      member(arguments, "expression", json::value_t::string).get<std::string>();
  const std::string context = optionalText(arguments, "context");
  if (context == "repl") {
    // Standard input typed in the console: a line when the program waits for one, or any line
    // written after "<".
    if (!expression.empty() && expression[0] == '<') {
      // The "<" is taken off, so "<42" supplies "42", whether or not the program is waiting.
      session.provideInput(expression.substr(1));
      return {{"result", "(input: " + expression.substr(1) + ")"}, {"variablesReference", 0}};
    }
    // While the program waits, the whole text is taken as its input, so nothing typed in the
    // console is evaluated until it has been fed.
    if (session.waitingForInput()) {
      session.provideInput(expression);
      return {{"result", "(input: " + expression + ")"}, {"variablesReference", 0}};
    }
  }
  // Evaluated at the step of the chosen frame, so the same expression can give different results
  // in different frames.
  return {{"result", session.evaluate(expression, frameStep(arguments))},
          {"variablesReference", 0}};
}

json DapSession::setVariable(const json& arguments) {
  const std::int64_t reference =
      member(arguments, "variablesReference", json::value_t::number_integer).get<std::int64_t>();
  // The reference serves as a check that the name comes from a variables scope; entries of COME
  // FROM and History are refused.
  if (reference < 1 || static_cast<std::size_t>(reference) > scopes_.size() ||
      scopes_[static_cast<std::size_t>(reference - 1)].kind != ScopeKind::variables) {
    throw DebugError("Only variables can be set");
  }
  const std::string value =
      debugger().setVariable(member(arguments, "name", json::value_t::string).get<std::string>(),
                             member(arguments, "value", json::value_t::string).get<std::string>());
  // Shows the value as the debugger gives it back, which need not be the text the client typed.
  return {{"value", value}, {"variablesReference", 0}};
}

void DapSession::stopped(const DebugStop& stop) {
  json body{{"reason", reasonName(stop.reason)},
            {"description", stop.description},
            {"threadId", threadId},
            {"allThreadsStopped", true}};
  if (!stop.text.empty()) body["text"] = stop.text;
  if (!stop.breakpoints.empty()) body["hitBreakpointIds"] = stop.breakpoints;
  // The failure's text goes out before the stopped event, so it is already in the console when the
  // client shows the stop.
  if (stop.reason == StopReason::failure && !stop.text.empty())
    event("output", {{"category", "console"}, {"output", stop.text + "\n"}});
  event("stopped", std::move(body));
}

void DapSession::output(OutputKind kind, std::string_view text) {
  const char* category = kind == OutputKind::program ? "stdout"
                         : kind == OutputKind::error ? "stderr"
                                                     : "console";
  event("output", {{"category", category}, {"output", std::string(text)}});
}

void DapSession::ended(int status) {
  // A negative status means there is no exit code to report; terminated is sent either way.
  if (status >= 0) event("exited", {{"exitCode", status}});
  event("terminated", nullptr);
  {
    // Set after both events have gone through send, so a shutDown that returns true knows they
    // were handed over. The flag is never reset.
    std::lock_guard lock(ending_);
    ended_ = true;
  }
  endedChanged_.notify_all();
}

// Tells the program to end and waits at most the given seconds; false means the time ran out
// first. With nothing launched it returns true at once. It can be called again, as the destructor
// does, since ended_ is tested before waiting and an end that has already happened is not missed.
bool DapSession::shutDown(double seconds) {
  if (!debugger_) return true;
  debugger_->terminate();
  std::unique_lock lock(ending_);
  return endedChanged_.wait_for(lock, std::chrono::duration<double>(seconds),
                                [&] { return ended_; });
}

}  // namespace tarn
