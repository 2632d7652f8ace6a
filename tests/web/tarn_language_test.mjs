// The editor's Tarn tokenizer on its own, under Node's test runner: each case is source lines
// and the tokens with the style they get.
//   node --test tests/web/tarn_language_test.mjs   (after npm ci in web/)
import assert from "node:assert/strict";
import { test } from "node:test";
import { StringStream } from "../../web/node_modules/@codemirror/language/dist/index.js";
import { tarnTokenizer } from "../../web/src/tarn-language.js";

function styles(lines) {
  const state = tarnTokenizer.startState();
  const tokens = [];
  for (const line of lines) {
    const stream = new StringStream(line, 4, 2);
    while (!stream.eol()) {
      const style = tarnTokenizer.token(stream, state);
      const text = stream.current();
      if (style) tokens.push(`${text}:${style}`);
      stream.start = stream.pos;
    }
  }
  return tokens;
}

const cases = [
  ["statements", ['10 TELL "Hi" NEXT', "COME FROM 10"],
    ["10:labelName", "TELL:keyword", '"Hi":string', "NEXT:atom", "COME:keyword", "FROM:keyword", "10:number"]],
  ["a comment runs to the next statement, across lines",
    ["NOTE greet the user", "  and more 10 CALL x y"],
    ["NOTE:keyword", "greet:comment", "the:comment", "user:comment", "and:comment", "more:comment",
      "10:labelName", "CALL:keyword", "x:variableName", "y:variableName"]],
  ["the first token after NOTE is always comment", ["NOTE TELL x"],
    ["NOTE:keyword", "TELL:comment", "x:comment"]],
  ["a keyword inside a comment's string does not end it", ['NOTE say "TELL', ' me" ASK a'],
    ["NOTE:keyword", "say:comment", '"TELL:comment', ' me":comment', "ASK:keyword", "a:variableName"]],
  ["a change of class separates tokens", ["CALL Abc1 x", "TELL 10TELL"],
    ["CALL:keyword", "A:invalid", "bc:variableName", "1:number", "x:variableName", "TELL:keyword",
      "10:labelName", "TELL:keyword"]],
  ["operators and functions", ["CALL SGN(a // 2) MOD 3 - b c"],
    ["CALL:keyword", "SGN:operatorKeyword", "(:operator", "a:variableName", "//:operator", "2:number",
      "):operator", "MOD:operatorKeyword", "3:number", "-:operator", "b:variableName", "c:variableName"]],
  ["a string may span lines", ['TELL "one', 'two" NEXT'],
    ["TELL:keyword", '"one:string', 'two":string', "NEXT:atom"]],
];

for (const [name, lines, expected] of cases) {
  test(name, () => assert.deepEqual(styles(lines), expected));
}
