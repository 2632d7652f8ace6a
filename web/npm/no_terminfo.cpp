// Terminfo without a database: every terminal is one it has no entry for, so tarn's terminal
// console sends the ANSI sequences it falls back to (ESC "[H", ESC "[J"), which the emulators
// people use understand.

#include <term.h>

extern "C" {

int setupterm(const char*, int, int* error) {
  if (error != nullptr) *error = 0;  // the terminal was not found
  return -1;
}

char* tigetstr(const char*) {
  return nullptr;
}

int tputs(const char*, int, int (*)(int)) {
  return -1;
}

char* tiparm(const char*, ...) {
  return nullptr;
}

TERMINAL* set_curterm(TERMINAL*) {
  return nullptr;
}

int del_curterm(TERMINAL*) {
  return -1;
}
}
