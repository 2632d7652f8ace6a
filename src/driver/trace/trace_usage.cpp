/*
 * Keeps the tracing driver's command-line help as one string literal, so the returned view stays
 * valid for the whole run and the caller chooses the stream and exit status.
 */
#include "driver/trace/trace_usage.h"

namespace tarn {

std::string_view traceUsageText() {
  return "tarn-trace: runs a Tarn program and traces its statements on standard error\n"
         "Usage: tarn-trace [-adr#] [-s count] [-q] [-v] filename\n"
         "\n"
         "  -a, -d, -r, -#  handling of BLANK, as for tarn\n"
         "  -s count        stop after count statements, with status 1\n"
         "  -q              trace only the COME FROMs that take control\n"
         "  -v              show the value each CALL and ASK stores\n"
         "  --help          show this text\n";
}

}  // namespace tarn
