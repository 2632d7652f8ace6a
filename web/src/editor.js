// The program editor: CodeMirror with Tarn highlighting, and a parse error shown where it
// stands (the line marked, the token underlined, a caret and the message under the line).
import { defaultKeymap, history, historyKeymap, indentWithTab } from "@codemirror/commands";
import { HighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { EditorState, StateEffect, StateField } from "@codemirror/state";
import {
  Decoration,
  EditorView,
  WidgetType,
  drawSelection,
  highlightActiveLine,
  highlightActiveLineGutter,
  keymap,
  lineNumbers,
} from "@codemirror/view";
import { tags } from "@lezer/highlight";
import { tarnLanguage } from "./tarn-language.js";

const tarnHighlight = HighlightStyle.define([
  { tag: tags.keyword, color: "#7a2e8e", fontWeight: "bold" },
  { tag: tags.operatorKeyword, color: "#7a2e8e" },
  { tag: tags.comment, color: "#6a737d", fontStyle: "italic" },
  { tag: tags.string, color: "#22863a" },
  { tag: tags.number, color: "#005cc5" },
  { tag: tags.labelName, color: "#b35900", fontWeight: "bold" },
  { tag: tags.atom, color: "#d73a49" },
  { tag: tags.variableName, color: "#24292e" },
  { tag: tags.operator, color: "#d73a49" },
  { tag: tags.invalid, color: "#cb2431", textDecoration: "underline wavy" },
]);

class CaretWidget extends WidgetType {
  constructor(indent, message) {
    super();
    this.indent = indent;
    this.message = message;
  }
  eq(other) {
    return other.indent === this.indent && other.message === this.message;
  }
  toDOM() {
    const box = document.createElement("div");
    box.className = "cm-parse-error-caret";
    box.textContent = `${this.indent}^ ${this.message}`;
    return box;
  }
}

const setParseError = StateEffect.define();

// The error as {from, to, message}: positions in the editor's text, `to` past the marked token.
const parseErrorField = StateField.define({
  create: () => Decoration.none,
  update(decorations, transaction) {
    for (const effect of transaction.effects) {
      if (effect.is(setParseError)) return effect.value ? errorDecorations(transaction.state, effect.value) : Decoration.none;
    }
    return transaction.docChanged ? Decoration.none : decorations;
  },
  provide: (field) => EditorView.decorations.from(field),
});

function errorDecorations(state, { from, to, message }) {
  const line = state.doc.lineAt(from);
  const before = line.text.slice(0, from - line.from).replace(/[^\t]/g, " ");
  const ranges = [
    Decoration.line({ class: "cm-parse-error-line" }).range(line.from),
    Decoration.widget({ widget: new CaretWidget(before, message), block: true, side: 1 }).range(line.to),
  ];
  if (to > from) ranges.splice(1, 0, Decoration.mark({ class: "cm-parse-error-token" }).range(from, to));
  return Decoration.set(ranges, true);
}

export function createEditor(parent, { onRun, onChange }) {
  return new EditorView({
    parent,
    state: EditorState.create({
      doc: "",
      extensions: [
        lineNumbers(),
        highlightActiveLineGutter(),
        history(),
        drawSelection(),
        highlightActiveLine(),
        tarnLanguage,
        syntaxHighlighting(tarnHighlight),
        parseErrorField,
        keymap.of([
          { key: "Mod-Enter", run: () => (onRun(), true) },
          indentWithTab,
          ...defaultKeymap,
          ...historyKeymap,
        ]),
        EditorView.updateListener.of((update) => {
          if (update.docChanged || update.geometryChanged || update.viewportChanged) onChange(update);
        }),
        EditorView.contentAttributes.of({ "aria-label": "Tarn program" }),
      ],
    }),
  });
}

export function setProgramText(view, text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
}

// Marks the parse error at a byte offset of the UTF-8 source; `atEnd` when the program ended too
// soon and the offset is where its last token stops.
export function showParseError(view, sourceBytes, offset, atEnd, message) {
  const doc = view.state.doc.toString();
  const from = Math.min(new TextDecoder().decode(sourceBytes.subarray(0, offset)).length, doc.length);
  const token = /^(?:"[^"]*"?|[A-Z]+|[a-z]+|[0-9]+|\/\/|.)/s.exec(doc.slice(from));
  const to = atEnd || !token ? from : from + token[0].length;
  view.dispatch({
    effects: setParseError.of({ from, to, message }),
    selection: { anchor: from },
    scrollIntoView: true,
  });
}

export function clearParseError(view) {
  view.dispatch({ effects: setParseError.of(null) });
}
