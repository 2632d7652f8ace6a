// The language server driven through a session the input describes: a document, then edits
// (whole texts and ranges) and requests at positions, and raw message bodies. After each step
// every message the server wrote must be a well-formed JSON-RPC message, every range in it must
// lie inside the document as it then stands, and every semantic token must be non-empty and
// inside its line. Anything else (a crash, a sanitizer report, an escaped exception) is a
// finding too.

#include <fuzzer/FuzzedDataProvider.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver/lsp/language_server.h"
#include "driver/lsp/line_index.h"

namespace {

using nlohmann::json;

// The one document a session opens. Ranges in a notification are checked only if it names this
// URI, and raw bodies that contain it are not sent.
const char* const uri = "file:///f.tn";

// The context is cut to 2000 bytes to keep reports readable; the abort is what makes the fuzzer
// record the input as a finding.
[[noreturn]] void fail(const std::string& what, const std::string& context) {
  std::fprintf(stderr, "lsp fuzzer: %s\n%s\n", what.c_str(), context.substr(0, 2000).c_str());
  std::abort();
}

// The length of each line in UTF-16 units, counted here by the protocol's rules rather than
// by the server's index, so that the two check each other.
std::vector<std::size_t> lineLengths(const std::string& text) {
  // Starting with one empty line gives an empty text one line, and a text that ends in a line
  // break a last line of length 0: "a\n" yields {1, 0}.
  std::vector<std::size_t> lengths{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    // The '\r' of a "\r\n" pair is passed over so that the '\n' after it ends the line once; a
    // lone '\r' ends a line by itself.
    if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (b == '\n' || b == '\r') {
      lengths.push_back(0);
    } else if ((b & 0xC0) != 0x80) {
      // Continuation bytes (10xxxxxx) add nothing, so each character counts at its lead byte: 2
      // for a four-byte sequence, which is a surrogate pair in UTF-16, otherwise 1. This relies on
      // valid UTF-8, which clientText provides.
      lengths.back() += (b & 0xF8) == 0xF0 ? 2 : 1;
    }
  }
  return lengths;
}

// One server whose output goes to an anonymous memory file. send hands it a body directly, and
// checkAnswers then empties the file, so each frame is checked once, against the text as it stands
// after that step.
class Session {
 public:
  Session() : output_(memfd_create("lsp-out", 0)), server_(-1, output_) {
    if (output_ < 0) std::abort();
  }
  ~Session() { ::close(output_); }

  // Sends one body; false once the server has stopped.
  bool send(const std::string& body) { return server_.handle(body); }
  bool send(const json& message) { return send(message.dump()); }

  void checkAnswers(const std::string& text) {
    const std::string written = takeOutput();
    const std::vector<std::size_t> lengths = lineLengths(text);
    std::size_t at = 0;
    while (at < written.size()) {
      // "Content-Length: " is 16 characters and must come first. For "Content-Length: 2\r\n\r\n{}"
      // at 0, headerEnd is 17, the body starts at 21 and the next frame at 23.
      const std::size_t headerEnd = written.find("\r\n\r\n", at);
      if (headerEnd == std::string::npos || written.compare(at, 16, "Content-Length: ") != 0) {
        fail("a frame without its header", written.substr(at));
      }
      const std::size_t length = std::stoul(written.substr(at + 16, headerEnd - at - 16));
      const std::string body = written.substr(headerEnd + 4, length);
      at = headerEnd + 4 + length;
      // substr stops at the end of the output, so a body shorter than announced means the frame
      // promised more bytes than were written.
      if (body.size() != length) fail("a frame cut short", body);
      // With exceptions off, malformed JSON gives a discarded value, which is not an object, so
      // checkMessage reports it together with the body.
      const json message = json::parse(body, nullptr, false);
      checkMessage(message, body, lengths);
    }
  }

 private:
  std::string takeOutput() {
    std::string written;
    const off_t size = ::lseek(output_, 0, SEEK_END);
    written.resize(static_cast<std::size_t>(size));
    if (size > 0 && ::pread(output_, written.data(), written.size(), 0) != size) std::abort();
    // Truncating does not move the file offset, which the seek above left at the old end; without
    // the seek back, the next write would leave a gap of zero bytes before its first header.
    if (::ftruncate(output_, 0) != 0 || ::lseek(output_, 0, SEEK_SET) != 0) std::abort();
    return written;
  }

  static void checkPosition(const json& p, const std::vector<std::size_t>& lengths,
                            const std::string& body) {
    const std::size_t line = p.at("line").get<std::size_t>();
    const std::size_t character = p.at("character").get<std::size_t>();
    // A character equal to the line's length is allowed, being the position just after its last
    // character. A negative number becomes a huge one in the conversion and fails here too.
    if (line >= lengths.size() || character > lengths[line]) fail("a position outside", body);
  }

  // Every "range" anywhere in the message.
  static void checkRanges(const json& value, const std::vector<std::size_t>& lengths,
                          const std::string& body) {
    // An explicit stack replaces recursion, so deep nesting does not use up the call stack. The
    // pointers stay valid because the message is not changed during the walk.
    std::vector<const json*> pending{&value};
    while (!pending.empty()) {
      const json& v = *pending.back();
      pending.pop_back();
      if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it) {
          if ((it.key() == "range" || it.key() == "selectionRange") && it->is_object()) {
            checkPosition(it->at("start"), lengths, body);
            checkPosition(it->at("end"), lengths, body);
            const json& s = it->at("start");
            const json& e = it->at("end");
            // Pairs compare by line first, then by character: an empty range such as (2,5) to
            // (2,5) passes, (3,0) to (2,9) does not.
            if (std::make_pair(s["line"].get<std::size_t>(), s["character"].get<std::size_t>()) >
                std::make_pair(e["line"].get<std::size_t>(), e["character"].get<std::size_t>())) {
              fail("a range that ends before it starts", body);
            }
          }
          pending.push_back(&*it);
        }
      } else if (v.is_array()) {
        for (const json& item : v) pending.push_back(&item);
      }
    }
  }

  static void checkTokens(const json& data, const std::vector<std::size_t>& lengths,
                          const std::string& body) {
    if (!data.is_array() || data.size() % 5 != 0) fail("token data not in fives", body);
    std::size_t line = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < data.size(); i += 5) {
      const auto deltaLine = data[i].get<std::size_t>();
      const auto deltaStart = data[i + 1].get<std::size_t>();
      const auto length = data[i + 2].get<std::size_t>();
      // The first token is exempt because its deltas count from the document's start, where 0, 0
      // is a valid place.
      if (i > 0 && deltaLine == 0 && deltaStart == 0) fail("two tokens at one place", body);
      line += deltaLine;
      start = deltaLine == 0 ? start + deltaStart : deltaStart;
      if (length == 0) fail("an empty token", body);
      if (line >= lengths.size() || start + length > lengths[line]) fail("a token outside", body);
    }
  }

  void checkMessage(const json& message, const std::string& body,
                    const std::vector<std::size_t>& lengths) {
    if (!message.is_object() || message.value("jsonrpc", "") != "2.0") fail("not JSON-RPC", body);
    const bool answer = message.contains("id");
    if (answer) {
      // Equal flags mean both members are present or both absent; an answer must have exactly one.
      if (message.contains("result") == message.contains("error")) fail("result or error", body);
      if (message.contains("error") && !message["error"].at("code").is_number_integer()) {
        fail("an error without a code", body);
      }
      // An error answer gives a null result here, which skips the token check.
      const json& result = message.contains("result") ? message["result"] : json();
      if (result.is_object() && result.contains("data")) checkTokens(result["data"], lengths, body);
    } else if (!message.contains("method")) {
      fail("neither answer nor notification", body);
    }
    // Diagnostics of a document other than ours (a raw didOpen) are not checked against ours.
    if (message.contains("params") && message["params"].value("uri", "") != uri) return;
    checkRanges(message, lengths, body);
  }

  // Must stay declared before server_: members are initialised in this order, and the server is
  // built with this descriptor.
  int output_;
  tarn::LanguageServer server_;
};

// Text as a client sends it: JSON strings are UTF-8, so bytes that are not become U+FFFD, as
// they would on the way in.
std::string clientText(FuzzedDataProvider& input, std::size_t maxLength) {
  const std::string bytes = input.ConsumeRandomLengthString(maxLength);
  // maxLength limits the bytes before this round trip; an invalid byte can grow to the three bytes
  // of U+FFFD.
  return json::parse(json(bytes).dump(-1, ' ', false, json::error_handler_t::replace))
      .get<std::string>();
}

json textDocument() {
  return {{"uri", uri}};
}

// The bounds are fixed, whatever the text's size, so many positions lie past the end of a line or
// of the document.
json at(FuzzedDataProvider& input) {
  return {{"line", input.ConsumeIntegralInRange<int>(0, 40)},
          {"character", input.ConsumeIntegralInRange<int>(0, 300)}};
}

}  // namespace

// Opens a document and then runs up to 32 steps. `text` mirrors the server's copy and must be
// updated with each edit before checkAnswers, which measures positions against it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  Session session;
  std::string text = clientText(input, 4096);
  int id = 1;
  session.send(json{{"jsonrpc", "2.0"}, {"id", id++}, {"method", "initialize"}, {"params", {}}});
  session.send(json{{"jsonrpc", "2.0"},
                    {"method", "textDocument/didOpen"},
                    {"params", {{"textDocument", {{"uri", uri}, {"text", text}}}}}});
  session.checkAnswers(text);
  const char* const requests[] = {"textDocument/hover", "textDocument/definition",
                                  "textDocument/references"};
  for (int step = 0; step < 32 && input.remaining_bytes() > 0; ++step) {
    bool goOn = true;
    switch (input.ConsumeIntegralInRange<int>(0, 6)) {
      case 0: {  // a whole new text
        text = clientText(input, 4096);
        goOn = session.send(
            json{{"jsonrpc", "2.0"},
                 {"method", "textDocument/didChange"},
                 {"params",
                  {{"textDocument", textDocument()}, {"contentChanges", {{{"text", text}}}}}}});
        break;
      }
      case 1: {  // ranged edits, mirrored here by the protocol's rules
        json changes = json::array();
        const int count = input.ConsumeIntegralInRange<int>(1, 8);
        for (int i = 0; i < count; ++i) {
          const json start = at(input);
          const json end = at(input);
          const std::string replacement = clientText(input, 64);
          // Rebuilt for each change, since a change's positions refer to the text left by the
          // changes before it in the same list.
          const tarn::LineIndex lines(text);
          const std::size_t from = lines.offset(
              {start["line"].get<std::size_t>(), start["character"].get<std::size_t>()});
          const std::size_t to =
              lines.offset({end["line"].get<std::size_t>(), end["character"].get<std::size_t>()});
          // A reversed range leaves the mirror alone but is still sent, so the two texts agree
          // only if the server ignores such a range as well.
          if (from <= to) text.replace(from, to - from, replacement);
          changes.push_back({{"range", {{"start", start}, {"end", end}}}, {"text", replacement}});
        }
        goOn = session.send(
            json{{"jsonrpc", "2.0"},
                 {"method", "textDocument/didChange"},
                 {"params", {{"textDocument", textDocument()}, {"contentChanges", changes}}}});
        break;
      }
      case 2:
        goOn = session.send(json{{"jsonrpc", "2.0"},
                                 {"id", id++},
                                 {"method", "textDocument/semanticTokens/full"},
                                 {"params", {{"textDocument", textDocument()}}}});
        break;
      case 3:
        goOn = session.send(json{{"jsonrpc", "2.0"},
                                 {"id", id++},
                                 {"method", "textDocument/documentSymbol"},
                                 {"params", {{"textDocument", textDocument()}}}});
        break;
      // Two of the seven choices lead here, as this case covers three request kinds; the context
      // member has a meaning only for references.
      case 4:
      case 5:
        goOn = session.send(json{{"jsonrpc", "2.0"},
                                 {"id", id++},
                                 {"method", requests[input.ConsumeIntegralInRange<int>(0, 2)]},
                                 {"params",
                                  {{"textDocument", textDocument()},
                                   {"position", at(input)},
                                   {"context", {{"includeDeclaration", input.ConsumeBool()}}}}}});
        break;
      case 6: {  // a body of any bytes
        const std::string body = input.ConsumeRandomLengthString(512);
        if (body.find(uri) != std::string::npos) break;  // would change the mirrored text
        goOn = session.send(body);
        break;
      }
    }
    // Comes before the test of goOn so that what the server wrote in the step that stopped it is
    // checked too.
    session.checkAnswers(text);
    if (!goOn) break;
  }
  return 0;
}
