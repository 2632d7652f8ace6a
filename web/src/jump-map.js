// The jumps of the last run, drawn beside the editor: an arc from each labelled statement to the
// COME FROM that took control after it, as thick as the jump was frequent, with its count. The
// arcs follow the editor's lines as it scrolls. The same jumps are listed in a table.

const svgNamespace = "http://www.w3.org/2000/svg";

function svg(name, attributes) {
  const element = document.createElementNS(svgNamespace, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  return element;
}

function times(count) {
  return count === 1 ? "once" : `${count.toLocaleString("en")} times`;
}

export class JumpMap {
  constructor(panel, table, view) {
    this.panel = panel;
    this.table = table;
    this.view = view;
    this.jumps = [];
    view.scrollDOM.addEventListener("scroll", () => this.draw());
    new ResizeObserver(() => this.draw()).observe(panel);
  }

  // Jumps as {fromLine, label, toLine, comeFrom, count}, in the order first taken.
  setJumps(jumps) {
    this.jumps = jumps;
    this.drawTable();
    this.draw();
  }

  describe(jump) {
    return `after ${jump.label} (line ${jump.fromLine}) → ${jump.comeFrom} (line ${jump.toLine}): ${times(jump.count)}`;
  }

  drawTable() {
    this.table.replaceChildren();
    if (this.jumps.length === 0) return;
    const head = document.createElement("tr");
    for (const title of ["after label", "line", "control went to", "line", "times"]) {
      const cell = document.createElement("th");
      cell.textContent = title;
      head.append(cell);
    }
    this.table.append(head);
    for (const jump of this.jumps) {
      const row = document.createElement("tr");
      for (const value of [jump.label, jump.fromLine, jump.comeFrom, jump.toLine, jump.count.toLocaleString("en")]) {
        const cell = document.createElement("td");
        cell.textContent = String(value);
        row.append(cell);
      }
      row.addEventListener("click", () => this.reveal(jump));
      this.table.append(row);
    }
  }

  reveal(jump) {
    const doc = this.view.state.doc;
    const line = doc.line(Math.min(Math.max(jump.toLine, 1), doc.lines));
    this.view.dispatch({ selection: { anchor: line.from }, scrollIntoView: true });
    this.view.focus();
  }

  draw() {
    const box = this.panel.getBoundingClientRect();
    const picture = svg("svg", { width: box.width, height: box.height, class: "jump-arcs" });
    const marker = svg("marker", {
      id: "jump-arrow", viewBox: "0 0 10 10", refX: 9, refY: 5, markerUnits: "userSpaceOnUse",
      markerWidth: 8, markerHeight: 8, orient: "auto-start-reverse",
    });
    marker.append(svg("path", { d: "M 0 0 L 10 5 L 0 10 z", fill: "#b35900" }));
    const defs = svg("defs", {});
    defs.append(marker);
    picture.append(defs);

    const doc = this.view.state.doc;
    const top = this.view.documentTop - box.top;
    const middleOf = (lineNumber) => {
      const line = doc.line(Math.min(Math.max(lineNumber, 1), doc.lines));
      const block = this.view.lineBlockAt(line.from);
      return top + block.top + block.height / 2;
    };
    const right = box.width - 2;
    // Longer jumps bend further out, so that nested loops draw as nested arcs.
    const bySpan = [...this.jumps].sort(
      (a, b) => Math.abs(a.toLine - a.fromLine) - Math.abs(b.toLine - b.fromLine),
    );
    const most = Math.max(1, ...this.jumps.map((jump) => jump.count));
    const placed = [];
    const labels = [];
    bySpan.forEach((jump, rank) => {
      const from = middleOf(jump.fromLine);
      let to = middleOf(jump.toLine);
      if (Math.abs(to - from) < 4) to = from + 6;
      const bend = Math.min(right - 14, 16 + rank * 10);
      const thickness = 1 + 3 * (Math.log(1 + jump.count) / Math.log(1 + most));
      const arc = svg("path", {
        d: `M ${right} ${from} C ${right - bend} ${from}, ${right - bend} ${to}, ${right} ${to}`,
        fill: "none", stroke: "#b35900", "stroke-width": thickness.toFixed(2),
        "marker-end": "url(#jump-arrow)", class: "jump-arc",
      });
      const title = svg("title", {});
      title.textContent = this.describe(jump);
      arc.append(title);
      picture.append(arc);
      // A count stands just inside its arc's bend. Counts of nested arcs would overlap: each
      // goes below every count already placed whose box it would cross (boxes from the text's
      // width at the count's font, 10px monospace: about 6px a character).
      const text = jump.count >= 10000 ? jump.count.toExponential(1) : String(jump.count);
      const width = text.length * 6.2;
      const x = right - bend * 0.75 - 2;
      let y = (from + to) / 2 + 4;
      const crosses = (other) => x - width < other.x && other.x - other.width < x && Math.abs(other.y - y) < 11;
      while (placed.some(crosses)) y += 11;
      placed.push({ x, y, width });
      labels.push({ x, y, text });
    });
    // Drawn after every arc, with a halo in the panel's colour, so that no arc hides a count.
    for (const { x, y, text } of labels) {
      const label = svg("text", { x, y, "text-anchor": "end", class: "jump-count" });
      label.textContent = text;
      picture.append(label);
    }
    this.panel.replaceChildren(picture);
  }
}
