/*
 * Process entry point that passes the arguments to runMain and exits with its status.
 */
#include "driver/driver.h"

int main(int argc, char** argv) {
  return tarn::runMain(argc, argv);
}
