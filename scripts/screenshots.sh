#!/usr/bin/env bash
# Renders the plug-in window's frames at the editor's smallest, design and largest sizes into
# build/screenshots/ (PNG, with each frame's hit list as JSON beside it), on a virtual display
# with Mesa's software OpenGL, for people to look at.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target view_render
out=build/screenshots
mkdir -p "$out"
for size in 1000x625 1280x800 1860x1160; do
  xvfb-run -a -s "-screen 0 2560x1600x24 -nolisten tcp" \
    env KELVO_DEV_NOMOUSE=1 build/tests/view/harness/view_render --size="$size" \
    --png="$out/shell-$size.png" --hits="$out/shell-$size.json"
done
echo "screenshots in $out"
