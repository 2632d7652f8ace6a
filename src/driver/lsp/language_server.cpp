/*
 * Runs the language server's loop: reads framed messages, checks and parses each, acts on it and
 * writes the answer before reading the next. A request yields one answer, either a result or an
 * error, while a notification only changes the open documents and may publish their problems. Open
 * texts are held by URI and replaced whole on a change, so answers read a finished Document.
 * Requests other than initialize are refused until that one has come, and after shutdown only exit
 * still matters to the exit code.
 */
#include "driver/lsp/language_server.h"

#include <new>
#include <stdexcept>

#include "driver/lsp/body_shape.h"
#include "driver/lsp/edited_text.h"
#include "driver/lsp/features.h"
#include "driver/lsp/message_stream.h"

namespace tarn {

using nlohmann::json;

namespace {

// JSON-RPC and protocol error codes.
constexpr int parseError = -32700;
// Used for messages that are JSON but cannot be served as requests: not an object, too many
// values, no usable method or id, or sent after shutdown.
constexpr int invalidRequest = -32600;
constexpr int methodNotFound = -32601;
constexpr int invalidParams = -32602;
constexpr int internalError = -32603;
constexpr int serverNotInitialized = -32002;

// A request whose parameters do not have the shape its method needs.
struct BadParams : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A request for a method the server does not offer.
struct UnknownMethod {};

// Text of any byte sequence for JSON: bytes that are not UTF-8 become U+FFFD.
std::string dump(const json& value) {
  // Written on one line with non-ASCII text left as it is. The library's default handler would
  // throw on bytes that are not UTF-8, and the texts quoted in answers can hold such bytes.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Returns a reference into `object`, which must outlive its use. A missing name throws BadParams,
// which `dispatch` turns into an invalid-parameters answer for a request; a member that is present
// but null is returned as it is.
const json& member(const json& object, const char* name) {
  if (!object.is_object() || !object.contains(name)) {
    throw BadParams(std::string("missing \"") + name + "\"");
  }
  return object.at(name);
}

const std::string& stringMember(const json& object, const char* name) {
  const json& value = member(object, name);
  if (!value.is_string()) throw BadParams(std::string("\"") + name + "\" is not a string");
  return value.get_ref<const std::string&>();
}

// A protocol position object, read in place.
LspPosition positionIn(const json& at) {
  // The parser stores whole numbers from 0 up as unsigned, so this one test refuses -1, 1.5 and
  // strings alike.
  const json& line = member(at, "line");
  const json& character = member(at, "character");
  if (!line.is_number_unsigned() || !character.is_number_unsigned()) {
    throw BadParams("\"position\" needs a line and a character from 0");
  }
  return {line.get<std::size_t>(), character.get<std::size_t>()};
}

LspPosition positionOf(const json& params) {
  return positionIn(member(params, "position"));
}

std::string uriOf(const json& params) {
  return stringMember(member(params, "textDocument"), "uri");
}

json capabilities() {
  // The 1 under `change` asks for the whole text on each change; `change` still accepts ranges.
  // The legend comes from the same source file as the token numbers, which index it.
  return {
      {"positionEncoding", "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", 1}}},
      {"semanticTokensProvider", {{"legend", semanticTokenLegend()}, {"full", true}}},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"hoverProvider", true},
      {"documentSymbolProvider", true},
  };
}

}  // namespace

// Gives 0 only for an exit that follows a shutdown request. An exit without one, the end of the
// input and a lost output all give 1.
int LanguageServer::run() {
  MessageReader reader(input_);
  while (!outputLost_) {
    std::optional<MessageReader::Message> message = reader.next();
    if (!message) break;
    if (!message->problem.empty()) {
      // The id could not be read, so the answer carries null. The loop then goes on with the next
      // message.
      respondError(nullptr, parseError, "unreadable message: " + message->problem);
      continue;
    }
    bool goOn = true;
    try {
      goOn = handle(message->body);
    } catch (const std::bad_alloc&) {
      // The answer itself did not fit; what is left of memory may still carry this one.
      try {
        respondError(nullptr, internalError, "out of memory");
      } catch (const std::bad_alloc&) {
      }
    }
    if (!goOn) return shutdown_ ? 0 : 1;
  }
  return 1;
}

// Returns false only when the client has asked to exit. Errors in the body are answered here and
// the server carries on.
bool LanguageServer::handle(std::string_view body) {
  // Before the tree is built: a body of millions of tiny values would make a tree many times its
  // size, and the id read here is what an out-of-memory answer carries.
  BodyShape shape;
  try {
    // `shape` is declared outside the try so that the handler below can still use the id after the
    // tree failed to fit.
    shape = scanBody(body, maxValuesInMessage);
    if (!shape.json) {
      respondError(nullptr, parseError, "the message is not JSON");
      return true;
    }
    if (shape.values > maxValuesInMessage) {
      respondError(shape.id, invalidRequest,
                   "a message of more than " + std::to_string(maxValuesInMessage) + " JSON values");
      return true;
    }
    // With exceptions turned off, a body that does not parse comes back as a discarded value,
    // which is tested next.
    const json message = json::parse(body, nullptr, false);
    if (message.is_discarded()) {
      respondError(nullptr, parseError, "the message is not JSON");
      return true;
    }
    return dispatch(message);
  } catch (const std::bad_alloc&) {
    respondError(shape.id, internalError, "out of memory");
  }
  return true;
}

// The presence of an id tells a request from a notification. The checks run from the message's
// outer form inwards, so later steps can rely on a string method and, for a request, a valid id.
bool LanguageServer::dispatch(const json& message) {
  // Nothing the client sent is copied as a whole: copying a JSON value recurses once a level,
  // and a message may nest as deep as its length allows.
  if (!message.is_object()) {
    respondError(nullptr, invalidRequest, "a message must be a JSON object");
    return true;
  }
  const auto idField = message.find("id");
  const bool hasId = idField != message.end();
  // An id of null or 1.5 is present but not valid: the message is refused with a null id rather
  // than taken for a notification.
  const bool hasValidId = hasId && (idField->is_number_integer() || idField->is_string());
  const json id = hasValidId ? *idField : json();
  const auto methodField = message.find("method");
  if (methodField == message.end()) {
    // A response to a request of ours; the server sends none, so there is nothing to match.
    if (message.contains("result") || message.contains("error")) return true;
    respondError(id, invalidRequest, "a message without a method");
    return true;
  }
  if (!methodField->is_string() || (hasId && !hasValidId)) {
    respondError(id, invalidRequest, "a method must be a string and an id a number or a string");
    return true;
  }
  const std::string& method = methodField->get_ref<const std::string&>();
  // Static because `params` is a reference and needs something lasting to refer to. An absent
  // field then fails in `member` like any other missing parameter.
  static const json noParams = json::object();
  const auto paramsField = message.find("params");
  const json& params = paramsField == message.end() ? noParams : *paramsField;

  try {
    // Handled before the checks on initialize and shutdown, so exit works at any time.
    // Notifications get no answer, which is why the handlers below test `hasId`.
    if (!hasId) {
      if (method == "exit") return false;
      notification(method, params);
      return true;
    }
    if (method == "initialize") {
      initialized_ = true;
      send({{"jsonrpc", "2.0"},
            {"id", id},
            {"result",
             {{"capabilities", capabilities()},
              {"serverInfo", {{"name", "tarn-lsp"}, {"version", "1.0"}}}}}});
      return true;
    }
    if (!initialized_) {
      respondError(id, serverNotInitialized, "initialize first");
      return true;
    }
    if (shutdown_) {
      respondError(id, invalidRequest, "the server has been shut down");
      return true;
    }
    // The tokens are already JSON text, so the answer is joined by hand instead of passing through
    // a tree. It is complete before sendRaw is called, so an exception on the way leaves nothing
    // half written.
    if (method == "textDocument/semanticTokens/full") {
      const Document* doc = document(params);
      sendRaw("{\"jsonrpc\":\"2.0\",\"id\":" + dump(id) +
              ",\"result\":" + (doc ? semanticTokens(*doc) : std::string("null")) + "}");
      return true;
    }
    // The result is worked out before anything is sent, so a failure in `request` leads to the
    // error answer alone. The handlers go from the particular to the general, since the library's
    // exceptions and bad_alloc also derive from std::exception.
    send({{"jsonrpc", "2.0"}, {"id", id}, {"result", request(method, params)}});
  } catch (const BadParams& bad) {
    if (hasId) respondError(id, invalidParams, bad.what());
  } catch (const json::exception& bad) {
    if (hasId) respondError(id, invalidParams, bad.what());
  } catch (const UnknownMethod&) {
    // Needs no test of `hasId`: only `request` throws this, and it is called only for messages
    // with an id.
    respondError(id, methodNotFound, "no method " + method);
  } catch (const std::bad_alloc&) {
    if (hasId) respondError(id, internalError, "out of memory");
  } catch (const std::exception& failure) {
    // Not expected; the server answers and goes on rather than leave the editor without one.
    if (hasId) respondError(id, internalError, failure.what());
  }
  return true;
}

// A document that is not open gives null, not an error. Parameters are still checked in that case,
// so a malformed position is reported either way.
json LanguageServer::request(const std::string& method, const json& params) {
  if (method == "shutdown") {
    shutdown_ = true;
    return nullptr;
  }
  const std::string uri = method.starts_with("textDocument/") ? uriOf(params) : std::string();
  if (method == "textDocument/definition") {
    const LspPosition at = positionOf(params);
    const Document* doc = document(params);
    return doc ? definition(*doc, uri, at) : json();
  }
  if (method == "textDocument/references") {
    const Document* doc = document(params);
    bool includeDeclaration = false;
    // The tests with contains() must come first: reading a missing key of a const JSON object with
    // [] is undefined.
    if (params.contains("context") && params["context"].is_object() &&
        params["context"].contains("includeDeclaration")) {
      includeDeclaration = params["context"]["includeDeclaration"].is_boolean() &&
                           params["context"]["includeDeclaration"].get<bool>();
    }
    const LspPosition at = positionOf(params);
    return doc ? references(*doc, uri, at, includeDeclaration) : json();
  }
  if (method == "textDocument/hover") {
    const LspPosition at = positionOf(params);
    const Document* doc = document(params);
    return doc ? hover(*doc, at) : json();
  }
  if (method == "textDocument/documentSymbol") {
    const Document* doc = document(params);
    return doc ? documentSymbols(*doc) : json();
  }
  throw UnknownMethod{};
}

void LanguageServer::notification(const std::string& method, const json& params) {
  if (!initialized_) return;  // only exit counts before initialize
  if (method == "textDocument/didOpen") {
    const json& item = member(params, "textDocument");
    open(stringMember(item, "uri"), stringMember(item, "text"));
  } else if (method == "textDocument/didChange") {
    change(uriOf(params), member(params, "contentChanges"));
  } else if (method == "textDocument/didClose") {
    const std::string uri = uriOf(params);
    // The empty list clears the problems the editor still shows for the document. Nothing is sent
    // for one that was not open.
    if (documents_.erase(uri) > 0) {
      send({{"jsonrpc", "2.0"},
            {"method", "textDocument/publishDiagnostics"},
            {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
    }
  }
  // initialized, didSave, $/cancelRequest, $/setTrace and the rest need no action.
}

// Opening a URI again replaces its document, and pointers got earlier from `document` for that URI
// are then invalid.
void LanguageServer::open(const std::string& uri, std::string text) {
  documents_[uri] = std::make_unique<Document>(std::move(text));
  publishDiagnostics(uri);
}

void LanguageServer::change(const std::string& uri, const json& changes) {
  auto found = documents_.find(uri);
  if (found == documents_.end() || !changes.is_array()) return;
  // Edits go to a separate copy, so a malformed change that throws midway leaves the open document
  // as it was.
  EditedText text(found->second->text());
  for (const json& change : changes) {
    const std::string& replacement = stringMember(change, "text");
    const auto range = change.find("range");
    if (range == change.end()) {
      // A whole text discards the edits before it in the same message, and those after it apply to
      // the new text.
      text = EditedText(replacement);
      continue;
    }
    // A client that sends ranges although the server asked for whole texts.
    text.replace(positionIn(member(*range, "start")), positionIn(member(*range, "end")),
                 replacement);
  }
  found->second = std::make_unique<Document>(text.text());
  publishDiagnostics(uri);
}

// The map keeps ownership; the pointer holds until that URI is next opened, changed or closed.
const Document* LanguageServer::document(const json& params) const {
  auto found = documents_.find(uriOf(params));
  return found == documents_.end() ? nullptr : found->second.get();
}

// The URI must be open, as at() throws otherwise; both callers have just stored it.
void LanguageServer::publishDiagnostics(const std::string& uri) {
  send({{"jsonrpc", "2.0"},
        {"method", "textDocument/publishDiagnostics"},
        {"params", diagnostics(*documents_.at(uri), uri)}});
}

void LanguageServer::send(const json& message) {
  sendRaw(dump(message));
}

void LanguageServer::sendRaw(const std::string& body) {
  // After one failed write nothing more is written, and `run` stops before reading another
  // message.
  if (!outputLost_ && !writeMessage(output_, body)) outputLost_ = true;
}

void LanguageServer::respondError(const json& id, int code, const std::string& message) {
  send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

}  // namespace tarn
