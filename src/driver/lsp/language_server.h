#pragma once

// tarn-lsp: a language server for Tarn over a pair of descriptors, speaking JSON-RPC 2.0 in the
// language server protocol's framing.
//
// The client is not trusted. A frame that cannot be read, a body that is not JSON, a message
// that is no request or notification, parameters of the wrong shape and methods the server does
// not know each get the protocol's error response (or, for a notification, nothing), and the
// server reads on. Documents are kept in full (the client sends the whole text, or ranges that
// are applied to it) and analysed after each change, which also publishes their diagnostics.
//
// One rule holds for every message, whatever the client sends:
// - The cost of an answer is linear (n log n where positions are looked up) in what it reads:
//   no line, token or document is read again for each token, diagnostic or edit.
// - Memory stays a small multiple of the input: the body, its parsed tree (at most
//   maxValuesInMessage values) and the documents; about five times the largest message for a
//   document too large to analyse, about 90 times an analysed one (at most 4 MiB).
// - What is shown of a huge token, line or value is a bounded window.
// - Every failure while handling one message, running out of memory included, is an error
//   response (or, for a notification, nothing), and the server goes on. Nothing the client sent
//   is copied as a whole or walked by recursion, so any depth of nesting is answered too.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "driver/lsp/document.h"

namespace tarn {

class LanguageServer {
 public:
  LanguageServer(int input, int output) : input_(input), output_(output) {}

  // Serves until the client sends exit or closes the input. Returns the exit status: 0 after
  // shutdown then exit, 1 when the input ended or exit came without shutdown.
  int run();
  // Handles one message body, answering on the output; false once the server is to stop.
  bool handle(std::string_view body);

  // The JSON values one message may hold. Real messages hold a few dozen (a didChange of many
  // ranges a few thousand); each value takes about 100 bytes in the parsed tree, so the limit
  // keeps a hostile body's tree near 100 MB whatever its size.
  static constexpr std::size_t maxValuesInMessage = std::size_t{1} << 20;

 private:
  bool dispatch(const nlohmann::json& message);
  nlohmann::json request(const std::string& method, const nlohmann::json& params);
  void notification(const std::string& method, const nlohmann::json& params);

  void open(const std::string& uri, std::string text);
  void change(const std::string& uri, const nlohmann::json& changes);
  const Document* document(const nlohmann::json& params) const;
  void publishDiagnostics(const std::string& uri);

  void send(const nlohmann::json& message);
  void sendRaw(const std::string& body);
  void respondError(const nlohmann::json& id, int code, const std::string& message);

  int input_;
  int output_;
  bool initialized_ = false;
  bool shutdown_ = false;
  bool outputLost_ = false;
  std::unordered_map<std::string, std::unique_ptr<Document>> documents_;
};

}  // namespace tarn
