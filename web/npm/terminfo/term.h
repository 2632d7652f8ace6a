// The part of terminfo's interface that tarn's terminal console uses, for the build of the npm
// package's command: terminfo has no WebAssembly build, so no_terminfo.cpp answers as a system
// whose terminal database has no entry for the terminal does.
#pragma once

extern "C" {
struct TERMINAL;
int setupterm(const char* term, int fd, int* error);
char* tigetstr(const char* name);
int tputs(const char* text, int lines, int (*put)(int));
char* tiparm(const char* text, ...);
TERMINAL* set_curterm(TERMINAL* terminal);
int del_curterm(TERMINAL* terminal);
}
