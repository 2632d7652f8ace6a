/*
 * Holds the command-line help as one string literal, so the returned view stays valid for the
 * whole run.
 */
#include "driver/usage.h"

namespace tarn {

std::string_view usageText() {
  return "tarn: Tarn 1.0 interpreter\n"
         "Usage: tarn [-adr#] filename\n"
         "\n"
         "Options to control handling of BLANK:\n"
         "  -a  ANSI escape sequence\n"
         "  -d  Disp API\n"
         "  -r  Raw formfeed character\n"
         "  -#  Number of newlines\n";
}

}  // namespace tarn
