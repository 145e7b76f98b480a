#!/usr/bin/env bash
# own-display.sh COMMAND...: runs COMMAND on a virtual display of its own (Xvfb, 2560 x 1600,
# 24-bit so that the OpenGL visuals exist) and returns its exit status. The server picks its
# own free display number and reports it on a pipe (-displayfd), so any number of these can
# start at the same moment without two of them choosing the same display.
set -uo pipefail

dir=$(mktemp -d "${TMPDIR:-/tmp}/kelvo-display.XXXXXX") || exit 1
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$dir/number" 2>"$dir/log" &
server=$!
cleanup() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# The number is written, newline-terminated, once the server accepts connections.
for _ in $(seq 1 1000); do
  if [ -s "$dir/number" ] && [ "$(tail -c 1 "$dir/number" | od -An -tx1 | tr -d ' ')" = 0a ]; then
    break
  fi
  if ! kill -0 "$server" 2>/dev/null; then
    echo "own-display.sh: Xvfb did not start:" >&2
    cat "$dir/log" >&2
    exit 1
  fi
  sleep 0.01
done
if ! [ -s "$dir/number" ]; then
  echo "own-display.sh: Xvfb gave no display number" >&2
  exit 1
fi

DISPLAY=":$(head -n 1 "$dir/number")" "$@"
