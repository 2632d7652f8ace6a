// Tarn highlighting for the editor, as a stream tokenizer that follows the language's own token
// rules: a change of character class separates tokens, strings have no escapes and may span
// lines, and a NOTE's comment runs until a statement keyword, or a number directly followed by
// one (the next statement's label), begins the next statement. Like the parser, it treats a
// keyword inside a string of a comment as part of the comment.
import { StreamLanguage } from "@codemirror/language";

const statementKeywords = new Set(["ASK", "CALL", "COME", "NOTE", "TELL"]);
const otherWords = new Set(["FROM", "SGN", "MOD", "BLANK", "NEXT", "QUOTE"]);
const nextStatement = /^(?:[0-9]+\s*)?(?:ASK|CALL|COME|NOTE|TELL)(?![A-Z])/;

function startsStatement(stream) {
  return stream.match(nextStatement, false) !== null;
}

// State: inString (inside a string literal), inNote (inside a NOTE's comment), noteFresh (just
// after NOTE: the first token always belongs to the comment).
export const tarnLanguage = StreamLanguage.define({
  name: "tarn",
  startState: () => ({ inString: false, inNote: false, noteFresh: false }),
  copyState: (state) => ({ ...state }),
  token(stream, state) {
    if (state.inString) {
      if (stream.skipTo('"')) {
        stream.next();
        state.inString = false;
      } else {
        stream.skipToEnd();
      }
      return state.inNote ? "comment" : "string";
    }
    if (stream.eatSpace()) return null;
    if (state.inNote) {
      if (!state.noteFresh && startsStatement(stream)) {
        state.inNote = false;
      } else {
        state.noteFresh = false;
        if (stream.next() === '"') state.inString = true;
        else stream.match(/^[A-Z]*|^[a-z]*|^[0-9]*/);
        return "comment";
      }
    }
    if (stream.eat('"')) {
      state.inString = true;
      if (stream.skipTo('"')) {
        stream.next();
        state.inString = false;
      } else {
        stream.skipToEnd();
      }
      return "string";
    }
    if (stream.match(/^[0-9]+/)) {
      return startsStatement(stream) ? "labelName" : "number";
    }
    const upper = stream.match(/^[A-Z]+/);
    if (upper) {
      const word = upper[0];
      if (word === "NOTE") {
        state.inNote = true;
        state.noteFresh = true;
        return "keyword";
      }
      if (statementKeywords.has(word) || word === "FROM") return "keyword";
      if (word === "SGN" || word === "MOD") return "operatorKeyword";
      if (otherWords.has(word)) return "atom";
      return "invalid";
    }
    if (stream.match(/^[a-z]+/)) return "variableName";
    if (stream.match("//") || stream.match(/^[-+*()]/)) return "operator";
    stream.next();
    return "invalid";
  },
  languageData: { commentTokens: {} },
});
