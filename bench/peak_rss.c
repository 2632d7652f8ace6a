/* peak_rss FILE COMMAND ARGS...: runs COMMAND and writes its peak resident set size in KiB
 * (ru_maxrss from wait4) to FILE, then ends with COMMAND's exit status.
 *
 * run.py cannot take this number from its own wait4: Linux keeps the largest resident size a
 * process had across exec, and a child of the Python runner starts as a copy of the Python
 * process, so every contestant would show at least the runner's own size. This launcher is small,
 * so the child that it forks and that execs the command starts small too. */
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: peak_rss FILE COMMAND [ARGS...]\n");
    return 2;
  }
  pid_t child = fork();
  if (child < 0) {
    perror("peak_rss: fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    perror("peak_rss: exec");
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(child, &status, 0, &usage) < 0) {
    perror("peak_rss: wait4");
    return 2;
  }
  FILE *out = fopen(argv[1], "w");
  if (!out) {
    perror(argv[1]);
    return 2;
  }
  fprintf(out, "%ld\n", usage.ru_maxrss);
  fclose(out);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + WTERMSIG(status);
}
