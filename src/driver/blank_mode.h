#pragma once

#include <cstdint>

namespace tarn {

// How BLANK (the form feed byte in a value that TELL writes) is carried out. Chosen once from the
// command line and fixed for the whole run.
struct BlankMode {
  enum class Kind {
    ansiClear,  // ESC "[2J" on standard output, the default
    console,    // cursor home and erase to the end of the screen, through the terminal
    formFeed,   // the form feed byte itself
    lineFeeds,  // `lineFeedCount` line feeds
  };

  Kind kind = Kind::ansiClear;
  std::uint32_t lineFeedCount = 0;

  friend bool operator==(const BlankMode&, const BlankMode&) = default;
};

}  // namespace tarn
