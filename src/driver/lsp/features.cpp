/*
 * Turns one document's analysis into the protocol JSON an editor asks for: problems, colouring
 * tokens, jump targets, hovers and symbols. A question about a place goes from position to byte
 * offset, then to the statement there, then to that statement's label or COME FROM in the
 * analysis; byte offsets become line and character again on the way out. References and label
 * hovers share one test of whether a COME FROM fits a label, so the two agree. No state is kept
 * between calls, and long lists are cut at fixed limits.
 */
#include "driver/lsp/features.h"

#include <algorithm>
#include <map>

namespace tarn {

using nlohmann::json;

namespace {

// The severities and the symbol kind are the protocol's own numbers and are sent as they are, so
// they cannot be renumbered here.
constexpr int severityError = 1;
constexpr int severityWarning = 2;
constexpr int severityInformation = 3;
constexpr int symbolKindKey = 20;

// Answers stay a size an editor can show: a generated document can have a million COME FROMs
// naming one label. Beyond these counts a list is cut (and says so where it can).
constexpr std::size_t maxDiagnostics = 1000;
// Also bounds the related locations of a duplicate warning: the labelled statement comes first,
// then up to 20 other COME FROMs, so 21 entries at most.
constexpr std::size_t maxHoverItems = 20;
// Caps both the references and the document symbols. Reaching it ends the list with no note, since
// neither answer has room for a message.
constexpr std::size_t maxLocations = 10000;

// Line and character stay counted from 0, as the protocol wants them; only text meant for people
// goes through lineNumber, which adds 1.
json position(const Document& document, std::size_t offset) {
  const LspPosition p = document.lines().position(offset);
  return {{"line", p.line}, {"character", p.character}};
}

// `end` is the offset just past the last byte. Equal offsets give an empty range, which the
// messages about the document as a whole use at offset 0.
json range(const Document& document, std::size_t offset, std::size_t end) {
  return {{"start", position(document, offset)}, {"end", position(document, end)}};
}

json location(const Document& document, const std::string& uri, std::size_t offset,
              std::size_t end) {
  return {{"uri", uri}, {"range", range(document, offset, end)}};
}

// For hover text only: an offset on the first line gives 1 here, where a protocol position would
// say 0.
std::size_t lineNumber(const Document& document, std::size_t offset) {
  return document.lines().position(offset).line + 1;
}

// Whether the COME FROM may take the value `label`: exactly for a constant, by its value set
// for a computed one.
enum class Match { no, always, may };

// The order of the tests matters: a constant is settled by comparison alone, and a failing
// expression has no value to match. A computed COME FROM gives `may` at best, even if its set
// holds a single value: with the set {10, 20}, label 10 gives `may` and label 30 gives `no`.
Match matches(const AnalysedComeFrom& comeFrom, const std::string& label) {
  if (comeFrom.constant) return *comeFrom.constant == label ? Match::always : Match::no;
  if (comeFrom.failure) return Match::no;
  if (comeFrom.values.any) return Match::may;
  return std::find(comeFrom.valueTexts.begin(), comeFrom.valueTexts.end(), label) !=
                 comeFrom.valueTexts.end()
             ? Match::may
             : Match::no;
}

// The separator is written only once the text has something in it, so a list of one item comes out
// bare and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& items, const char* separator = ", ") {
  std::string text;
  for (const std::string& item : items) {
    if (!text.empty()) text += separator;
    text += item;
  }
  return text;
}

std::string code(const std::string& text) {
  return "`" + text + "`";
}

// Counted in bytes, not characters, and including the three dots that end a shortened word.
constexpr std::size_t maxWordBytes = 40;

// The first words of a comment on one line: white space (line ends included) collapsed.
std::string firstWords(std::string_view comment, std::size_t maxWords = 8) {
  std::string words;
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < comment.size()) {
    while (i < comment.size() &&
           std::string_view(" \t\n\v\f\r").find(comment[i]) != std::string_view::npos)
      ++i;
    if (i == comment.size()) break;
    // Reached only when a further word has been found, because trailing white space was skipped
    // above. A comment of exactly `maxWords` words therefore gets no dots, even with blanks after
    // it.
    if (count == maxWords) return words + " ...";
    std::size_t end = i;
    while (end < comment.size() &&
           std::string_view(" \t\n\v\f\r").find(comment[end]) == std::string_view::npos)
      ++end;
    if (!words.empty()) words += ' ';
    // A word of a million bytes (a generated constant) is shown by its start.
    if (end - i > maxWordBytes) {
      // Keeps 37 bytes, which with the dots makes 40. If byte 37 of the word continues a UTF-8
      // character, the cut steps back to that character's first byte, so no half character is
      // shown.
      std::size_t cut = i + maxWordBytes - 3;
      while (cut > i && (static_cast<unsigned char>(comment[cut]) & 0xC0) == 0x80) --cut;
      words.append(comment.substr(i, cut - i)).append("...");
    } else {
      words.append(comment.substr(i, end - i));
    }
    ++count;
    i = end;
  }
  return words;
}

// Source text on one line, white space collapsed, at most a few words.
std::string sourceText(const Document& document, std::size_t offset, std::size_t end) {
  // `offset` must lie within the text, as substr throws beyond its end, and `end` must not come
  // before it, as the unsigned length would wrap round. No copy of the whole source is made, only
  // of the words kept.
  return firstWords(std::string_view(document.text()).substr(offset, end - offset), 10);
}

// A statement as written, for hovers and symbols.
std::string statementText(const Document& document, const AnalysedStatement& statement) {
  return sourceText(document, statement.offset, statement.end);
}

}  // namespace

json semanticTokenLegend() {
  // In the order of TokenRole; `other` gets no token.
  return {
      {"tokenTypes", {"label", "keyword", "variable", "number", "string", "comment", "operator"}},
      {"tokenModifiers", json::array()}};
}

// Problems are added in a fixed order: parse errors, then each COME FROM by itself, then labels
// named more than once. When the list is full it is the later kinds that are cut.
json diagnostics(const Document& document, const std::string& uri) {
  json list = json::array();
  std::size_t unlisted = 0;
  // All problems with a severity of error or warning go through here, so that the limit and the
  // count of what was left out stay in step. A null `related`, the default, leaves the field out
  // of the diagnostic.
  auto add = [&](std::size_t offset, std::size_t end, int severity, const std::string& message,
                 json related = json()) {
    if (list.size() == maxDiagnostics) {
      ++unlisted;
      return;
    }
    json diagnostic = {{"range", range(document, offset, end)},
                       {"severity", severity},
                       {"source", "tarn"},
                       {"message", message}};
    if (!related.is_null()) diagnostic["relatedInformation"] = std::move(related);
    list.push_back(std::move(diagnostic));
  };
  // Answered before analysis() is called, so an oversized text costs no analysis. The shift by 20
  // turns bytes into MiB: 4194304 >> 20 is 4.
  if (document.tooLarge()) {
    add(0, 0, severityWarning,
        "tarn-lsp: the document is " + std::to_string(document.text().size()) +
            " bytes; documents over " + std::to_string(Document::maxAnalysedSize >> 20) +
            " MiB are not analysed");
    return {{"uri", uri}, {"diagnostics", list}};
  }
  const DocumentAnalysis& analysis = document.analysis();
  for (const ParseProblem& error : analysis.parseErrors) {
    add(error.offset, error.end, severityError, error.message);
  }
  // Constant COME FROMs: checked before the run starts, and the labels they name.
  std::map<std::string, std::vector<const AnalysedComeFrom*>> byLabel;
  // Each COME FROM falls into one case at most: a failing expression, a computed one that can name
  // no label, or a constant. A computed one that may name a label, or whose values are unknown, is
  // passed over in silence.
  for (const AnalysedComeFrom& comeFrom : analysis.comeFroms) {
    if (comeFrom.failure) {
      add(comeFrom.expressionOffset, comeFrom.expressionEnd, severityError, *comeFrom.failure);
    } else if (!comeFrom.constant && !comeFrom.values.any &&
               std::none_of(
                   comeFrom.valueTexts.begin(), comeFrom.valueTexts.end(),
                   [&](const std::string& value) { return analysis.labelled.contains(value); })) {
      // Judged on every value it can take, so that the warning is never wrong.
      add(comeFrom.expressionOffset, comeFrom.expressionEnd, severityWarning,
          comeFrom.values.values.empty()
              ? "This COME FROM never takes control: every evaluation of its label expression "
                "fails"
              : "This COME FROM never takes control: no value its label expression can take "
                "names a label");
    } else if (comeFrom.constant) {
      if (!analysis.labelled.contains(*comeFrom.constant)) {
        add(comeFrom.expressionOffset, comeFrom.expressionEnd, severityError,
            "No statement with label " + *comeFrom.constant);
      } else {
        // The pointers lead into the analysis, which is only read here, so they hold until the
        // function returns. Only labels that exist are entered, which is why the lookup with at()
        // below cannot fail.
        byLabel[*comeFrom.constant].push_back(&comeFrom);
      }
    }
  }
  // The map is sorted by label, so the warnings come out in the same order for the same text.
  for (const auto& [label, comeFroms] : byLabel) {
    if (comeFroms.size() < 2) continue;
    const AnalysedStatement& target = analysis.statements[analysis.labelled.at(label)];
    for (const AnalysedComeFrom* comeFrom : comeFroms) {
      // `add` makes the same test, but by then its arguments would have been built: up to 21
      // locations for each COME FROM, only to be dropped.
      if (list.size() == maxDiagnostics) {
        ++unlisted;  // counted without building what would not be sent
        continue;
      }
      json related = json::array();
      related.push_back({{"location", location(document, uri, target.offset, target.labelEnd)},
                         {"message", "the run fails once this statement has been performed"}});
      for (const AnalysedComeFrom* other : comeFroms) {
        if (other == comeFrom) continue;
        // The size counts the labelled statement already in the list, so `>` rather than `==`
        // leaves room for 20 others. Without this stop, a thousand COME FROMs on one label would
        // give about a million related entries.
        if (related.size() > maxHoverItems) break;
        const AnalysedStatement& statement = analysis.statements[other->statement];
        related.push_back({{"location", location(document, uri, statement.offset, statement.end)},
                           {"message", "also names label " + label}});
      }
      add(comeFrom->expressionOffset, comeFrom->expressionEnd, severityWarning,
          "Duplicate COME FROM statements referencing label " + label, std::move(related));
    }
  }
  // Pushed directly because `add` would only count it: the list is full whenever something is
  // unlisted. A cut list thus holds 1001 entries; with 1200 problems the last says that 200 more
  // are not listed.
  if (unlisted > 0) {
    list.push_back(
        {{"range", range(document, 0, 0)},
         {"severity", severityInformation},
         {"source", "tarn"},
         {"message", "tarn-lsp: " + std::to_string(unlisted) + " more problems, not listed"}});
  }
  return {{"uri", uri}, {"diagnostics", list}};
}

// Writes five numbers for each token piece: lines since the previous piece, characters since its
// start (or from the line's start on a new line), length, type and modifiers. A document too large
// to analyse gives an empty array, so the result is valid JSON in either case.
std::string semanticTokens(const Document& document) {
  std::string data = "{\"data\":[";
  if (!document.tooLarge()) {
    const std::string& text = document.text();
    LspPosition previous;
    bool first = true;
    auto emit = [&](std::size_t offset, std::size_t end, TokenRole role) {
      const LspPosition start = document.lines().position(offset);
      const LspPosition stop = document.lines().position(end);
      // The front end reads a byte above 127 outside a string as a token of its own, so the
      // bytes that continue a UTF-8 character are tokens of no width: the character's first
      // byte already covers it.
      if (stop.character == start.character) return;
      const std::size_t deltaLine = start.line - previous.line;
      const std::size_t deltaStart =
          deltaLine == 0 ? start.character - previous.character : start.character;
      if (!first) data += ',';
      first = false;
      // The role's number is sent as an index into the legend, so TokenRole and the list in
      // semanticTokenLegend must keep the same order. The closing 0 means no modifiers.
      data += std::to_string(deltaLine) + ',' + std::to_string(deltaStart) + ',' +
              std::to_string(stop.character - start.character) + ',' +
              std::to_string(static_cast<int>(role)) + ",0";
      // Moved on only when a piece was written. Doing so for a skipped one as well would make the
      // next distance count from a token the client has not seen.
      previous = start;
    };
    for (const AnalysedToken& token : document.analysis().tokens) {
      if (token.role == TokenRole::other) continue;
      // A token across line ends (a string, or a comment's string) is one piece a line.
      std::size_t piece = token.offset;
      // Example: a token at bytes 100 to 106 holding ab, CR LF, cd gives the pieces 100 to 102 and
      // 104 to 106. The inner loop at the end passes a whole run of line ends, so blank lines
      // within a string give no piece.
      while (piece < token.end) {
        // Searched within the token only: a search to the line's end would read a long line
        // once a token.
        std::size_t lineEnd =
            std::string_view(text).substr(piece, token.end - piece).find_first_of("\r\n");
        lineEnd = lineEnd == std::string_view::npos ? token.end : piece + lineEnd;
        // A token that starts with a line end has nothing before it on that line, and an empty
        // piece is not sent.
        if (lineEnd > piece) emit(piece, lineEnd, token.role);
        piece = lineEnd;
        while (piece < token.end && (text[piece] == '\r' || text[piece] == '\n')) ++piece;
      }
    }
  }
  return data + "]}";
}

// Gives null when the position is in no statement, when the statement is not a COME FROM, or when
// no label it can name exists.
json definition(const Document& document, const std::string& uri, LspPosition at) {
  const auto statement = document.statementAt(document.lines().offset(at));
  if (!statement) return nullptr;
  const auto comeFromIndex = document.comeFromOf(*statement);
  if (!comeFromIndex) return nullptr;
  const DocumentAnalysis& analysis = document.analysis();
  const AnalysedComeFrom& comeFrom = analysis.comeFroms[*comeFromIndex];
  json targets = json::array();
  // A value without a labelled statement is skipped, so a computed COME FROM that can be 10, 20 or
  // 30 with only 20 in use leads straight to 20.
  auto addLabel = [&](const std::string& label) {
    auto found = analysis.labelled.find(label);
    if (found == analysis.labelled.end()) return;
    const AnalysedStatement& target = analysis.statements[found->second];
    targets.push_back(location(document, uri, target.offset, target.labelEnd));
  };
  if (comeFrom.constant) {
    addLabel(*comeFrom.constant);
  } else if (!comeFrom.values.any) {
    // Only a bounded set of values is followed. If the expression can take any value there is
    // nothing definite to jump to and the answer stays null.
    for (const std::string& value : comeFrom.valueTexts) addLabel(value);
  }
  if (targets.empty()) return nullptr;
  // The protocol takes either one location or an array of them; a lone target is sent as a plain
  // location.
  return targets.size() == 1 ? targets[0] : targets;
}

// The position may be anywhere in the labelled statement, not just on its label. Without a
// statement or a label the answer is an empty array, not null.
json references(const Document& document, const std::string& uri, LspPosition at,
                bool includeDeclaration) {
  json result = json::array();
  const auto index = document.statementAt(document.lines().offset(at));
  if (!index) return result;
  const DocumentAnalysis& analysis = document.analysis();
  const AnalysedStatement& labelled = analysis.statements[*index];
  if (!labelled.label) return result;
  if (includeDeclaration) {
    result.push_back(location(document, uri, labelled.offset, labelled.labelEnd));
  }
  // The exact ones first, then those that may match.
  for (Match wanted : {Match::always, Match::may}) {
    // The list is walked once for each kind of match, which puts the certain ones first without
    // sorting and keeps source analysis order within each kind. The declaration, if asked for,
    // counts towards the limit too.
    for (const AnalysedComeFrom& comeFrom : analysis.comeFroms) {
      if (matches(comeFrom, *labelled.label) != wanted) continue;
      if (result.size() == maxLocations) return result;
      const AnalysedStatement& statement = analysis.statements[comeFrom.statement];
      result.push_back(location(document, uri, statement.offset, statement.end));
    }
  }
  return result;
}

namespace {

// The statement must have a label, as it is dereferenced unchecked; hover sees to that.
std::string labelHover(const Document& document, const AnalysedStatement& statement) {
  const DocumentAnalysis& analysis = document.analysis();
  const std::string& label = *statement.label;
  std::string text = "**label " + label + "** " + code(statementText(document, statement)) + "\n\n";
  std::vector<std::string> always;
  std::vector<std::string> may;
  std::size_t alwaysCount = 0;
  std::size_t mayCount = 0;
  for (const AnalysedComeFrom& comeFrom : analysis.comeFroms) {
    const Match match = matches(comeFrom, label);
    if (match == Match::no) continue;
    std::vector<std::string>& list = match == Match::always ? always : may;
    // Counted before the limit is applied, so that the number left out is known. The text of an
    // entry is built only if it will be shown.
    ++(match == Match::always ? alwaysCount : mayCount);
    if (list.size() == maxHoverItems) continue;
    const AnalysedStatement& target = analysis.statements[comeFrom.statement];
    std::string where = code(statementText(document, target)) + " at line " +
                        std::to_string(lineNumber(document, target.offset));
    if (match == Match::may) {
      where +=
          ", when it has the value " + label + " (it reads " + joined(comeFrom.variables) + ")";
    }
    list.push_back(std::move(where));
  }
  // With 25 certain matches, 20 are listed and the line "and 5 more" becomes the 21st. The
  // comparison uses the size before that line is added, so later tests of how many there are must
  // use `alwaysCount`.
  if (alwaysCount > always.size()) {
    always.push_back("and " + std::to_string(alwaysCount - always.size()) + " more");
  }
  if (mayCount > may.size()) {
    may.push_back("and " + std::to_string(mayCount - may.size()) + " more");
  }
  // The possible matches are left out in this case, because the run fails whatever they evaluate
  // to.
  if (alwaysCount >= 2) {
    text +=
        "Two COME FROMs always name this label, so the run fails once this statement has "
        "been performed: Duplicate COME FROM statements referencing label " +
        label + ".\n\n";
    for (const std::string& line : always) text += "- " + line + "\n";
    return text;
  }
  if (always.empty() && may.empty()) {
    return text + "No COME FROM names this label: control goes on in source order.";
  }
  text += "After this statement control goes to:\n\n";
  for (const std::string& line : always) text += "- " + line + "\n";
  for (const std::string& line : may) text += "- may: " + line + "\n";
  // With a certain COME FROM control does not fall through, so this is said only when all matches
  // are possible ones.
  if (always.empty()) text += "\nOtherwise control goes on in source order.";
  return text;
}

// Goes from the most definite case to the least and returns at the first that fits: failure,
// constant, unknown values, values naming no label, and last the list of values known to occur.
std::string comeFromHover(const Document& document, const AnalysedComeFrom& comeFrom) {
  const DocumentAnalysis& analysis = document.analysis();
  auto describeLabel = [&](const std::string& label) {
    auto found = analysis.labelled.find(label);
    if (found == analysis.labelled.end()) return label + ": no statement has this label";
    const AnalysedStatement& target = analysis.statements[found->second];
    return label + ": after " + code(statementText(document, target)) + " at line " +
           std::to_string(lineNumber(document, target.offset));
  };
  std::string text = "**COME FROM** " +
                     code(sourceText(document, comeFrom.expressionOffset, comeFrom.expressionEnd));
  if (!comeFrom.expressionText.empty()) text += ", read as " + code(comeFrom.expressionText);
  text += "\n\n";
  if (comeFrom.failure) {
    return text + "Its label expression fails before the program starts: " + *comeFrom.failure +
           ".";
  }
  if (comeFrom.constant) {
    if (!analysis.labelled.contains(*comeFrom.constant)) {
      return text +
             "Names no label: the program stops before its first statement with "
             "\"No statement with label " +
             *comeFrom.constant + "\".";
    }
    return text + "Takes control after the statement labelled " +
           describeLabel(*comeFrom.constant) + ".";
  }
  text += "Computed: it reads " + joined(comeFrom.variables) +
          ", and takes control after the labelled statement whose label equals its value then.";
  if (comeFrom.values.any) return text;
  // The same test as in `diagnostics`, so that the hover and the warning agree. It is also true
  // for an empty set of values.
  const bool namesNone =
      std::none_of(comeFrom.valueTexts.begin(), comeFrom.valueTexts.end(),
                   [&](const std::string& value) { return analysis.labelled.contains(value); });
  if (namesNone) return text + " No value it can take names a label: it never takes control.";
  // Only values it is known to take are listed; the others of its set may never occur.
  if (!comeFrom.takenTexts.empty()) text += " Its values:\n\n";
  for (const std::string& value : comeFrom.takenTexts) text += "- " + describeLabel(value) + "\n";
  // Fewer values known to be taken than possible ones means the list is incomplete: with 3 taken
  // out of 8 possible, the reader is told that the other 5 are undecided.
  if (comeFrom.takenTexts.size() < comeFrom.valueTexts.size()) {
    text += comeFrom.takenTexts.empty() ? "\n\nWhich values it takes" : "\nWhether it takes others";
    text +=
        " cannot be told from the expression alone: those above are the values it takes for "
        "small values of its variables and values near its constants.";
  }
  return text;
}

}  // namespace

// A statement can have a label and be a COME FROM at once, so the place decides: on the label the
// answer is where control goes, elsewhere where it comes from. A labelled statement that is no
// COME FROM gives the label's answer throughout.
json hover(const Document& document, LspPosition at) {
  const std::size_t offset = document.lines().offset(at);
  const auto index = document.statementAt(offset);
  if (!index) return nullptr;
  const AnalysedStatement& statement = document.analysis().statements[*index];
  // The end is included, so a cursor just behind the label still counts as on it. With a label at
  // bytes 10 to 13, offset 13 is on the label and 14 is not.
  const bool onLabel = statement.label && offset <= statement.labelEnd;
  const auto comeFrom = document.comeFromOf(*index);
  std::string text;
  std::size_t from = statement.offset;
  std::size_t to = statement.end;
  if (onLabel || (statement.label && !comeFrom)) {
    text = labelHover(document, statement);
    to = statement.labelEnd;
  } else if (comeFrom) {
    text = comeFromHover(document, document.analysis().comeFroms[*comeFrom]);
  } else {
    return nullptr;
  }
  return {{"contents", {{"kind", "markdown"}, {"value", text}}},
          {"range", range(document, from, to)}};
}

// Lists labelled statements in the order of the analysis. The selection range covers just the
// label and lies within the statement's range, as the protocol requires.
json documentSymbols(const Document& document) {
  json symbols = json::array();
  for (const AnalysedStatement& statement : document.analysis().statements) {
    if (!statement.label) continue;
    if (symbols.size() == maxLocations) break;
    // A NOTE is described by up to eight words of its comment, any other statement by up to ten
    // words of the source that follows its label.
    std::string detail = statement.keyword == "NOTE"
                             ? firstWords(statement.comment)
                             : sourceText(document, statement.labelEnd, statement.end);
    symbols.push_back({{"name", *statement.label},
                       {"detail", detail},
                       {"kind", symbolKindKey},
                       {"range", range(document, statement.offset, statement.end)},
                       {"selectionRange", range(document, statement.offset, statement.labelEnd)}});
  }
  return symbols;
}

}  // namespace tarn
