// The terminal: the program's output as a terminal shows it, and the lines the user types for
// its input, edited as a terminal's line discipline edits them.
//
// Printable ASCII, line feeds, tabs and well-formed UTF-8 characters appear as themselves; every
// other byte (control bytes such as the escape of an ANSI BLANK or a form feed, and bytes that
// are not part of a well-formed UTF-8 character) appears as a marked \xHH, so that what a program
// writes never drives the terminal. The console BLANK (-d) is the one thing that does: it moves
// the cursor home and erases the screen, as on a real terminal. Output arrives in chunks, so a
// character split across two chunks is held back until the rest comes.
//
// The terminal shows at most `displayLimit` bytes since the last clear; the bytes themselves are
// kept (up to `keepLimit`) so that a test can compare them with tarn's.
import { FitAddon } from "@xterm/addon-fit";
import { Terminal } from "@xterm/xterm";

const displayLimit = 1 << 18;
const keepLimit = 1 << 24;

const marked = (text) => `\x1b[38;5;215;48;5;237m${text}\x1b[39;49m`;
const note = (text) => `\x1b[3;90m${text}\x1b[0m`;
const home = "\x1b[H\x1b[J";

function hex(byte) {
  return "\\x" + byte.toString(16).toUpperCase().padStart(2, "0");
}

// The length of the well-formed UTF-8 character that starts at `i`: 0 if it is not one, -1 if
// the bytes end before it does.
function characterLength(bytes, i) {
  const lead = bytes[i];
  let length;
  let min;
  if (lead >= 0xc2 && lead <= 0xdf) [length, min] = [2, 0x80];
  else if (lead >= 0xe0 && lead <= 0xef) [length, min] = [3, 0x800];
  else if (lead >= 0xf0 && lead <= 0xf4) [length, min] = [4, 0x10000];
  else return 0;
  let code = lead & (0xff >> (length + 1));
  for (let k = 1; k < length; k++) {
    if (i + k >= bytes.length) return -1;
    const next = bytes[i + k];
    if ((next & 0xc0) !== 0x80) return 0;
    code = (code << 6) | (next & 0x3f);
  }
  if (code < min || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return 0;
  // C1 control characters are as invisible as the C0 ones.
  if (code >= 0x80 && code <= 0x9f) return 0;
  return length;
}

const decoder = new TextDecoder();

export class TerminalView {
  // `onInput(bytes)` receives each line the user ends (Enter, or Ctrl-D after some text);
  // `onEnd()` an end of input (Ctrl-D on an empty line); `onInterrupt()` Ctrl-C.
  constructor(element, { onInput, onEnd, onInterrupt }) {
    this.terminal = new Terminal({
      convertEol: false,
      cursorBlink: true,
      scrollback: 5000,
      fontFamily: 'ui-monospace, "DejaVu Sans Mono", Menlo, Consolas, monospace',
      fontSize: 13,
      theme: { background: "#0d1117", foreground: "#e6edf3" },
    });
    this.fit = new FitAddon();
    this.terminal.loadAddon(this.fit);
    this.terminal.open(element);
    this.fit.fit();
    new ResizeObserver(() => this.fit.fit()).observe(element);
    this.handlers = { onInput, onEnd, onInterrupt };
    this.accepting = false;
    this.line = "";
    this.terminal.onData((data) => this.typed(data));
    this.reset();
  }

  reset() {
    this.terminal.reset();
    this.chunks = [];
    this.kept = 0;
    this.total = 0;
    this.shown = 0;
    this.clears = 0;
    this.pending = new Uint8Array(0);
    this.overflowNoted = false;
    this.line = "";
    this.atLineStart = true;
  }

  // Whether keys typed now become input: only while a run that reads the terminal goes on.
  acceptInput(on) {
    this.accepting = on;
    this.line = "";
    if (on) this.terminal.focus();
  }

  typed(data) {
    if (!this.accepting) return;
    // A paste arrives as one string: each character is taken as if typed.
    for (const character of data) {
      if (character === "\r" || character === "\n") {
        this.terminal.write("\r\n");
        this.atLineStart = true;
        this.handlers.onInput(new TextEncoder().encode(this.line + "\n"));
        this.line = "";
      } else if (character === "\x04") {
        if (this.line === "") {
          this.handlers.onEnd();
        } else {
          this.handlers.onInput(new TextEncoder().encode(this.line));
          this.line = "";
        }
      } else if (character === "\x03") {
        this.terminal.write("^C");
        this.handlers.onInterrupt();
        return;
      } else if (character === "\x7f" || character === "\b") {
        if (this.line !== "") {
          const characters = [...this.line];
          characters.pop();
          this.line = characters.join("");
          this.terminal.write("\b \b");
        }
      } else if (character >= " " || character === "\t") {
        this.line += character;
        this.terminal.write(character);
        this.atLineStart = false;
      }
      // Other control keys (arrows, function keys) edit nothing here.
    }
  }

  // All bytes written so far (up to the keep limit), clears included.
  bytes() {
    const all = new Uint8Array(this.kept);
    let at = 0;
    for (const chunk of this.chunks) {
      all.set(chunk, at);
      at += chunk.length;
    }
    return all;
  }

  // Records bytes without drawing them (the terminal is about to be cleared).
  keep(chunk) {
    this.total += chunk.length;
    if (this.kept < keepLimit) {
      const part = chunk.subarray(0, keepLimit - this.kept);
      this.chunks.push(part.slice());
      this.kept += part.length;
    }
  }

  // Bytes the run wrote that never reached the page.
  dropped(count) {
    if (count === 0) return;
    this.total += count;
    this.showOverflow();
  }

  write(chunk) {
    this.keep(chunk);
    let bytes = chunk;
    if (this.pending.length > 0) {
      bytes = new Uint8Array(this.pending.length + chunk.length);
      bytes.set(this.pending);
      bytes.set(chunk, this.pending.length);
    }
    this.pending = this.render(bytes, false);
  }

  // The console BLANK: home and erase, as the terminal's own sequences do.
  clear() {
    this.clears += 1;
    this.pending = new Uint8Array(0);
    this.terminal.write(home);
    this.shown = 0;
    this.overflowNoted = false;
    this.atLineStart = true;
  }

  // The end of the output: a character still incomplete is shown byte by byte. Resolves once
  // the terminal has drawn everything.
  finish() {
    if (this.pending.length > 0) this.render(this.pending, true);
    this.pending = new Uint8Array(0);
    if (this.overflowNoted) {
      this.terminal.write(note(`\r\n… not all shown: the run wrote ${this.total.toLocaleString("en")} bytes`));
    }
    return new Promise((resolve) => this.terminal.write("", resolve));
  }

  // A note from the page (not program output) on a line of its own.
  notice(text) {
    this.terminal.write((this.atLineStart ? "" : "\r\n") + note(text) + "\r\n");
    this.atLineStart = true;
  }

  // What the terminal shows, scrollback included, one string per line.
  text() {
    const buffer = this.terminal.buffer.active;
    const lines = [];
    for (let row = 0; row < buffer.length; row++) lines.push(buffer.getLine(row).translateToString(true));
    while (lines.length > 0 && lines[lines.length - 1] === "") lines.pop();
    return lines.join("\n");
  }

  // Draws `bytes` and returns the incomplete character at their end, if any.
  render(bytes, final) {
    let text = "";
    let i = 0;
    let plainFrom = 0;
    const flushPlain = (to) => {
      if (to > plainFrom) text += decoder.decode(bytes.subarray(plainFrom, to)).replaceAll("\n", "\r\n");
    };
    for (; i < bytes.length; ) {
      if (this.shown >= displayLimit) break;
      const byte = bytes[i];
      if ((byte >= 0x20 && byte < 0x7f) || byte === 0x0a || byte === 0x09) {
        i += 1;
        this.shown += 1;
        continue;
      }
      const length = byte >= 0x80 ? characterLength(bytes, i) : 0;
      if (length < 0 && !final) break;
      if (length > 0) {
        i += length;
        this.shown += length;
        continue;
      }
      flushPlain(i);
      text += marked(hex(byte));
      i += 1;
      this.shown += 1;
      plainFrom = i;
    }
    flushPlain(i);
    if (text) {
      this.terminal.write(text);
      this.atLineStart = text.endsWith("\n");
    }
    if (this.shown >= displayLimit) {
      this.showOverflow();
      return new Uint8Array(0);
    }
    return bytes.slice(i);
  }

  // The note is written once, at the end, with the count.
  showOverflow() {
    this.overflowNoted = true;
  }
}
