#!/usr/bin/env bash
# own-display.sh COMMAND...: runs COMMAND on a virtual display of its own (Xvfb, 2560 x 1600,
# 24-bit so that the OpenGL visuals exist) and returns its exit status.
set -uo pipefail

dir=$(mktemp -d "${TMPDIR:-/tmp}/kelvo-display.XXXXXX") || exit 1
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# Starts a server on display $1 and waits until it accepts connections (the number is written,
# newline-terminated, then); fails when the display is taken or the server dies.
start() {
  : >"$dir/number"
  Xvfb ":$1" -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$dir/number" 2>"$dir/log" &
  server=$!
  for _ in $(seq 1 1000); do
    if [ -s "$dir/number" ] && [ "$(tail -c 1 "$dir/number" | od -An -tx1 | tr -d ' ')" = 0a ]; then
      return 0
    fi
    kill -0 "$server" 2>/dev/null || { wait "$server" 2>/dev/null; server=; return 1; }
    sleep 0.01
  done
  return 1
}

# The display numbers are drawn from far above the low ones: the framework connects a process
# that has no DISPLAY to :0, so a test server on :0 would be joined by every other test of the
# suite, which then dies with it when its test ends. A number another run holds is skipped
# (the server takes its lock atomically and exits), so any number of these can start at once.
started=
for n in $(shuf -i 1000-29999 -n 40); do
  if start "$n"; then started=$n; break; fi
done
if [ -z "$started" ]; then
  echo "own-display.sh: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi

DISPLAY=":$(head -n 1 "$dir/number")" "$@"
