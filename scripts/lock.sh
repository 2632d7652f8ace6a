# Sourced by tarn.sh and test.sh: one run at a time in a set of build folders.
#   hold_lock FILE FOLDERS WHO [wait]      FOLDERS names what the lock guards, for the messages
# Takes an exclusive lock on FILE for this shell and every process it starts (they inherit the
# open file, so a build left running by a killed run still holds it), and writes into FILE who
# holds it. Without "wait" it fails at once, saying who holds the lock; with it, it says so and
# waits. The lock goes when the last process holding it ends: there is nothing to clean up.
hold_lock() {
  local file="$1" folders="$2" who="$3" mode="${4:-}"
  mkdir -p "$(dirname "$file")"
  exec {tarn_lock_fd}>>"$file"
  if ! flock -n "$tarn_lock_fd"; then
    echo "$who: $folders is in use by $(lock_holder "$file")" >&2
    if [ "$mode" != wait ]; then
      echo "$who: wait for it to finish or stop it, then run again" >&2
      return 1
    fi
    echo "$who: waiting for it" >&2
    flock "$tarn_lock_fd"
  fi
  printf '%s (pid %s, user %s, since %s)\n' "$who" "$$" "$(id -un)" "$(date '+%F %T')" >"$file"
}

# Lets go of the lock before this shell becomes a long-lived program of its own.
drop_lock() { exec {tarn_lock_fd}>&-; }

# What FILE says about its holder and, if that process is gone, which processes still hold the
# lock: whatever it started that is still running.
lock_holder() {
  local file="$1" text pid
  text="$(cat "$file" 2>/dev/null || true)"
  pid="$(sed -n 's/.*(pid \([0-9]*\),.*/\1/p' <<<"$text")"
  if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
    local path holders
    path="$(realpath "$file")"
    holders="$(find /proc/[0-9]*/fd -lname "$path" 2>/dev/null | cut -d/ -f3 | sort -un |
      tr '\n' ' ')"
    text="$text, which has ended; still running from it: pid ${holders:-(none)}"
  fi
  printf '%s' "${text:-another run}"
}
