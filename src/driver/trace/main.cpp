/*
 * Process entry point that passes the arguments to runTraceMain and exits with its status.
 */
#include "driver/trace/trace_driver.h"

int main(int argc, char** argv) {
  return tarn::runTraceMain(argc, argv);
}
