// The program editor: CodeMirror with Tarn highlighting, and a failure shown where it stands: a
// parse error with its line marked, the token underlined, a caret and the message under the
// line; a run's failure with the failing statement's line marked and the message under it, and
// the COME FROM whose label expression failed marked too.
import { defaultKeymap, history, historyKeymap, indentWithTab, insertNewline } from "@codemirror/commands";
import { HighlightStyle, syntaxHighlighting } from "@codemirror/language";
import { EditorState, RangeSet, StateEffect, StateField } from "@codemirror/state";
import {
  Decoration,
  EditorView,
  WidgetType,
  drawSelection,
  gutter,
  GutterMarker,
  highlightActiveLine,
  highlightActiveLineGutter,
  keymap,
  lineNumbers,
} from "@codemirror/view";
import { tags } from "@lezer/highlight";
import { boundedExcerpt, caretIndent } from "./excerpt.js";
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

class MessageWidget extends WidgetType {
  constructor(text, className) {
    super();
    this.text = text;
    this.className = className;
  }
  eq(other) {
    return other.text === this.text && other.className === this.className;
  }
  toDOM() {
    const box = document.createElement("div");
    box.className = this.className;
    box.textContent = this.text;
    return box;
  }
}

// The failure shown: null, or {kind: "parse", from, to, message} with positions in the editor's
// text (`to` past the marked token), or {kind: "run", failingLine, culpritLine, message} with
// line numbers (0 for none).
const setProblem = StateEffect.define();

const problemField = StateField.define({
  create: () => Decoration.none,
  update(decorations, transaction) {
    for (const effect of transaction.effects) {
      if (effect.is(setProblem)) return problemDecorations(transaction.state, effect.value);
    }
    return transaction.docChanged ? Decoration.none : decorations;
  },
  provide: (field) => EditorView.decorations.from(field),
});

function problemDecorations(state, problem) {
  if (!problem) return Decoration.none;
  const ranges = [];
  const lineAt = (number) => (number >= 1 && number <= state.doc.lines ? state.doc.line(number) : null);
  if (problem.kind === "parse") {
    const line = state.doc.lineAt(problem.from);
    const column = problem.from - line.from;
    // Far along a long line the caret cannot be lined up; it says its column instead.
    const indent = caretIndent(state.doc.sliceString(line.from, problem.from));
    ranges.push(Decoration.line({ class: "cm-problem-line" }).range(line.from));
    if (problem.to > problem.from) {
      ranges.push(Decoration.mark({ class: "cm-parse-error-token" }).range(problem.from, problem.to));
    }
    const message = boundedExcerpt(problem.message);
    const caret = new MessageWidget(
      indent === null ? `^ (column ${column + 1}) ${message}` : `${indent}^ ${message}`,
      "cm-problem-message",
    );
    ranges.push(Decoration.widget({ widget: caret, block: true, side: 1 }).range(line.to));
  } else {
    const culprit = lineAt(problem.culpritLine);
    if (culprit && problem.culpritLine !== problem.failingLine) {
      ranges.push(
        Decoration.line({ class: "cm-culprit-line", attributes: { title: "its label expression failed" } }).range(culprit.from),
      );
    }
    const failing = lineAt(problem.failingLine) ?? culprit;
    if (failing) {
      ranges.push(Decoration.line({ class: "cm-problem-line" }).range(failing.from));
      const message = new MessageWidget(boundedExcerpt(problem.message), "cm-problem-message");
      ranges.push(Decoration.widget({ widget: message, block: true, side: 1 }).range(failing.to));
    }
  }
  return Decoration.set(ranges, true);
}

// Breakpoints: a gutter marker at the start of each line that has one; a click in the gutter
// sets or clears it. The debugger's current statement is a marked line.
const toggleBreakpoint = StateEffect.define();
const setBreakpointLines = StateEffect.define();
class Dot extends GutterMarker {
  constructor(className) {
    super();
    this.className = className;
  }
  toDOM() {
    const dot = document.createElement("span");
    dot.className = this.className;
    dot.textContent = "●";
    return dot;
  }
}
const breakpointMarker = new Dot("cm-breakpoint");
// Gives the gutter its width; never shown.
const spacerMarker = new Dot("cm-breakpoint-spacer");

const breakpointField = StateField.define({
  create: () => RangeSet.empty,
  update(set, transaction) {
    set = set.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (effect.is(toggleBreakpoint)) {
        let present = false;
        set.between(effect.value, effect.value, () => (present = true));
        set = present
          ? set.update({ filter: (from) => from !== effect.value })
          : set.update({ add: [breakpointMarker.range(effect.value)] });
      } else if (effect.is(setBreakpointLines)) {
        const doc = transaction.state.doc;
        set = RangeSet.of(
          effect.value.filter((line) => line >= 1 && line <= doc.lines).map((line) => breakpointMarker.range(doc.line(line).from)),
          true,
        );
      }
    }
    return set;
  },
});

const setDebugLineEffect = StateEffect.define();
const debugLineField = StateField.define({
  create: () => Decoration.none,
  update(decorations, transaction) {
    decorations = decorations.map(transaction.changes);
    for (const effect of transaction.effects) {
      if (effect.is(setDebugLineEffect)) {
        const line = effect.value;
        const doc = transaction.state.doc;
        decorations =
          line >= 1 && line <= doc.lines
            ? Decoration.set([Decoration.line({ class: "cm-debug-line" }).range(doc.line(line).from)])
            : Decoration.none;
      }
    }
    return decorations;
  },
  provide: (field) => EditorView.decorations.from(field),
});

function breakpointGutter(onBreakpoints) {
  return [
    breakpointField,
    gutter({
      class: "cm-breakpoint-gutter",
      markers: (view) => view.state.field(breakpointField),
      initialSpacer: () => spacerMarker,
      domEventHandlers: {
        mousedown(view, line) {
          view.dispatch({ effects: toggleBreakpoint.of(line.from) });
          onBreakpoints(breakpointLines(view));
          return true;
        },
      },
    }),
  ];
}

// The lines (from 1) that have a breakpoint.
export function breakpointLines(view) {
  const lines = [];
  const cursor = view.state.field(breakpointField).iter();
  for (; cursor.value; cursor.next()) lines.push(view.state.doc.lineAt(cursor.from).number);
  return lines;
}

export function setBreakpoints(view, lines) {
  view.dispatch({ effects: setBreakpointLines.of(lines) });
}

// Marks the line the debugger stands on (0 for none) and brings it into view.
export function setDebugLine(view, line) {
  const doc = view.state.doc;
  const shown = line >= 1 && line <= doc.lines;
  view.dispatch({
    effects: setDebugLineEffect.of(line),
    ...(shown ? { selection: { anchor: doc.line(line).from }, scrollIntoView: true } : {}),
  });
}

export function createEditor(parent, { onRun, onChange, onBreakpoints = () => {} }) {
  return new EditorView({
    parent,
    state: EditorState.create({
      doc: "",
      extensions: [
        breakpointGutter(onBreakpoints),
        lineNumbers(),
        highlightActiveLineGutter(),
        debugLineField,
        history(),
        drawSelection(),
        highlightActiveLine(),
        tarnLanguage,
        syntaxHighlighting(tarnHighlight),
        problemField,
        keymap.of([
          { key: "Mod-Enter", run: () => (onRun(), true) },
          // Indentation means nothing to Tarn and no construct of it spans lines, so a new line
          // starts at its beginning: indentation typed by hand is then what it looks like,
          // rather than piled on what the line above had.
          { key: "Enter", run: insertNewline },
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
  // The token marked is looked for in a bounded stretch: it may be the rest of a huge line.
  const token = /^(?:"[^"]*"?|[A-Z]+|[a-z]+|[0-9]+|\/\/|.)/s.exec(doc.slice(from, from + (1 << 16)));
  const to = atEnd || !token ? from : from + token[0].length;
  view.dispatch({
    effects: setProblem.of({ kind: "parse", from, to, message }),
    selection: { anchor: from },
    scrollIntoView: true,
  });
}

// Marks the statement a run failed in (a line number, 0 when the failure came before the first
// statement) and the COME FROM whose label expression failed (0 for none).
export function showRunError(view, failingLine, culpritLine, message) {
  const shown = failingLine || culpritLine;
  const doc = view.state.doc;
  view.dispatch({
    effects: setProblem.of({ kind: "run", failingLine, culpritLine, message }),
    ...(shown >= 1 && shown <= doc.lines ? { selection: { anchor: doc.line(shown).from }, scrollIntoView: true } : {}),
  });
}

export function clearProblem(view) {
  view.dispatch({ effects: setProblem.of(null) });
}
