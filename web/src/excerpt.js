// Bounded excerpts of text the page draws: a run's error line may quote a token as long as the
// program, and drawing hundreds of megabytes of it (or a caret line as wide) takes the tab down.
// What the run gave stays whole; only what is drawn is cut.

// At most about `limit` characters of `text`: its start and its end around a note of how much
// was left out.
export function boundedExcerpt(text, limit = 400) {
  if (text.length <= limit) return text;
  const head = Math.ceil(limit * 0.6);
  const tail = limit - head;
  const left = (text.length - head - tail).toLocaleString("en");
  return `${text.slice(0, head)} … ${left} characters … ${text.slice(text.length - tail)}`;
}

// The caret's indentation under `prefix`, the text of the line before the column: tabs kept
// and every other character a space, so it stands under its column; null past `limit`
// characters, where the line is too wide to line a caret up with.
export function caretIndent(prefix, limit = 200) {
  if (prefix.length > limit) return null;
  return prefix.replace(/[^\t]/g, " ");
}
