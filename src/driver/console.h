#pragma once

namespace tarn {

// The screen that BLANK clears in the console mode. Opened once, after the program has been
// parsed and before it runs; closed on every way out of the driver, which is harmless when it was
// never opened.
class Console {
 public:
  virtual ~Console() = default;

  virtual void open() = 0;
  // Moves the cursor to row 0, column 0.
  virtual void home() = 0;
  // Erases from the cursor to the end of the screen.
  virtual void clearToEnd() = 0;
  // Puts back what open changed or remembered. Never throws.
  virtual void close() noexcept = 0;
};

}  // namespace tarn
