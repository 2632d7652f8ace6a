#pragma once

// One Debug Adapter Protocol session: takes the client's messages one at a time and answers
// them, and turns the debugger's events into protocol events. Messages go out through
// `writeMessage` framing on `outputFd`, from the caller's thread and from the run's, one at a
// time.
//
// Frames are numbered by their place in the stack (0 the current statement); variable
// references name a frame's scope and are valid until the run moves on.

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver/debugger/debug_events.h"
#include "driver/debugger/debugger.h"

namespace tarn {

class DapSession final : public DebugEvents {
 public:
  explicit DapSession(int outputFd) : outputFd_(outputFd) {}
  ~DapSession() override;

  // Handles one message body (JSON text).
  void handle(std::string_view body);
  // A message that could not be read as a frame at all.
  void reportBadFrame(const std::string& problem);
  // Whether the client has disconnected, or its output is gone.
  bool finished() const;
  // Ends the run (the client is gone) and waits up to `seconds` for it; false when the run
  // would not end (a statement still being performed).
  bool shutDown(double seconds);

  void stopped(const DebugStop& stop) override;
  void output(OutputKind kind, std::string_view text) override;
  void ended(int status) override;

 private:
  using json = nlohmann::json;
  enum class ScopeKind : std::uint8_t { variables, comeFroms, history };
  struct Scope {
    std::uint64_t step;
    ScopeKind kind;
  };

  void dispatch(const std::string& command, const json& arguments, json& body);
  void send(json message);
  void respond(const json& request, bool success, json body, const std::string& message);
  void event(const std::string& name, json body);

  void initialize(const json& arguments, json& body);
  void launch(const json& arguments);
  json setBreakpoints(const json& arguments);
  json setFunctionBreakpoints(const json& arguments);
  json setDataBreakpoints(const json& arguments);
  json dataBreakpointInfo(const json& arguments);
  json stackTrace(const json& arguments);
  json scopes(const json& arguments);
  json variables(const json& arguments);
  json evaluate(const json& arguments);
  json setVariable(const json& arguments);
  json breakpointAnswers(const std::vector<BreakpointAnswer>& answers) const;
  Debugger& debugger() const;
  std::uint64_t frameStep(const json& arguments) const;
  std::int64_t line(std::size_t oneBased) const {
    return static_cast<std::int64_t>(oneBased) - (linesStartAt1_ ? 0 : 1);
  }
  json sourceObject() const;

  int outputFd_;
  mutable std::mutex writing_;
  std::int64_t seq_ = 1;
  bool gone_ = false;
  bool disconnected_ = false;
  bool linesStartAt1_ = true;
  bool columnsStartAt1_ = true;
  std::string programPath_;
  std::vector<Scope> scopes_;
  mutable std::mutex ending_;
  std::condition_variable endedChanged_;
  bool ended_ = false;
  // Last: the run's thread reports to the members above until the debugger is gone.
  std::unique_ptr<Debugger> debugger_;
};

}  // namespace tarn
