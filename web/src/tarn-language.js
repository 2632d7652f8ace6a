// Tarn highlighting for the editor, as a stream tokenizer that follows the language's own token
// rules: a change of character class separates tokens, strings have no escapes and may span
// lines, and a NOTE's comment runs until a statement keyword, or a number directly followed by
// one (the next statement's label), begins the next statement. Like the parser, it treats a
// keyword inside a string of a comment as part of the comment.
import { StreamLanguage } from "@codemirror/language";

const statementKeywords = new Set(["ASK", "CALL", "COME", "NOTE", "TELL"]);
const otherWords = new Set(["FROM", "SGN", "MOD", "BLANK", "NEXT", "QUOTE"]);
const keywordNext = /^\s*(?:ASK|CALL|COME|NOTE|TELL)(?![A-Z])/;
const statementNext = /^(?:[0-9]+\s*)?(?:ASK|CALL|COME|NOTE|TELL)(?![A-Z])/;

// The rest of a string whose opening quote has been read; true when it closed on this line.
function stringRest(stream) {
  if (stream.skipTo('"')) {
    stream.next();
    return true;
  }
  stream.skipToEnd();
  return false;
}

// One token of a character class whose first character `c` has been read.
function wordRest(stream, c) {
  if (/[A-Z]/.test(c)) stream.eatWhile(/[A-Z]/);
  else if (/[a-z]/.test(c)) stream.eatWhile(/[a-z]/);
  else if (/[0-9]/.test(c)) stream.eatWhile(/[0-9]/);
  else if (c === "/") stream.eat("/");
}

export const tarnTokenizer = {
  name: "tarn",
  startState: () => ({ inString: false, inNote: false, noteFresh: false }),
  copyState: (state) => ({ ...state }),
  token(stream, state) {
    if (state.inString) {
      state.inString = !stringRest(stream);
      return state.inNote ? "comment" : "string";
    }
    if (stream.eatSpace()) return null;
    if (state.inNote) {
      if (!state.noteFresh && stream.match(statementNext, false)) {
        state.inNote = false;
      } else {
        state.noteFresh = false;
        const c = stream.next();
        if (c === '"') state.inString = !stringRest(stream);
        else wordRest(stream, c);
        return "comment";
      }
    }
    if (stream.eat('"')) {
      state.inString = !stringRest(stream);
      return "string";
    }
    if (stream.match(/^[0-9]+/)) return stream.match(keywordNext, false) ? "labelName" : "number";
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
};

export const tarnLanguage = StreamLanguage.define(tarnTokenizer);
