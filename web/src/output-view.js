// The output pane: program output as text, with every byte that would not show made visible.
//
// Printable ASCII, line feeds, tabs and well-formed UTF-8 characters appear as themselves; every
// other byte (control bytes such as the escape of an ANSI BLANK or a form feed, and bytes that
// are not part of a well-formed UTF-8 character) appears as a marked \xHH. Output arrives in
// chunks, so a character split across two chunks is held back until the rest comes.
//
// The pane shows at most `displayLimit` bytes since the last clear; the bytes themselves are kept
// (up to `keepLimit`) so that a test can compare them with tarn's.

const displayLimit = 1 << 18;
const keepLimit = 1 << 24;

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

export class OutputView {
  constructor(element) {
    this.element = element;
    this.reset();
  }

  reset() {
    this.element.replaceChildren();
    this.chunks = [];
    this.kept = 0;
    this.total = 0;
    this.shown = 0;
    this.clears = 0;
    this.pending = new Uint8Array(0);
    this.overflowNote = null;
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

  // Records bytes without drawing them (the pane is about to be cleared).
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

  // The console BLANK: the pane starts again empty.
  clear() {
    this.clears += 1;
    this.pending = new Uint8Array(0);
    this.element.replaceChildren();
    this.shown = 0;
    this.overflowNote = null;
  }

  // The end of the output: a character still incomplete is shown byte by byte.
  finish() {
    if (this.pending.length > 0) this.render(this.pending, true);
    this.pending = new Uint8Array(0);
    if (this.overflowNote) {
      const total = this.total.toLocaleString("en");
      this.overflowNote.textContent = `… not all shown: the run wrote ${total} bytes`;
    }
  }

  // Appends `bytes` to the pane and returns the incomplete character at their end, if any.
  render(bytes, final) {
    const fragment = document.createDocumentFragment();
    let text = "";
    const flushText = () => {
      if (text) fragment.append(text);
      text = "";
    };
    let i = 0;
    for (; i < bytes.length; ) {
      if (this.shown >= displayLimit) break;
      const byte = bytes[i];
      if ((byte >= 0x20 && byte < 0x7f) || byte === 0x0a || byte === 0x09) {
        text += String.fromCharCode(byte);
        i += 1;
        this.shown += 1;
        continue;
      }
      const length = byte >= 0x80 ? characterLength(bytes, i) : 0;
      if (length < 0 && !final) break;
      if (length > 0) {
        text += new TextDecoder().decode(bytes.subarray(i, i + length));
        i += length;
        this.shown += length;
        continue;
      }
      flushText();
      const mark = document.createElement("span");
      mark.className = "byte";
      mark.title = `byte ${byte}`;
      mark.textContent = hex(byte);
      fragment.append(mark);
      i += 1;
      this.shown += 1;
    }
    flushText();
    this.element.append(fragment);
    if (this.shown >= displayLimit) {
      this.showOverflow();
      return new Uint8Array(0);
    }
    return bytes.slice(i);
  }

  // The note is written once and given its count at the end: changing it while a run goes on
  // would lay out the whole pane again each time.
  showOverflow() {
    if (this.overflowNote) return;
    this.overflowNote = document.createElement("div");
    this.overflowNote.className = "overflow-note";
    this.overflowNote.textContent = "… not all shown";
    this.element.append(this.overflowNote);
  }
}
