#!/usr/bin/env bash
# Renders the plug-in's editor into build/screenshots/ for people to look at: every tab (the
# harmonics tab with each of its three views) of a session whose chain A is reference model
# 1, 3, 5 or 6 and whose result is that model's measure and check documents, written by the
# built KelvoCli first (live re-measuring off, so the pictures show those documents); in
# Russian and in English; at the editor's smallest, design and largest sizes. Each picture
# is a PNG with the frame's hit list as JSON beside it, drawn on a virtual display with
# Mesa's software OpenGL and without a pointer (KELVO_DEV_NOMOUSE).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target view_render KelvoCli
out=build/screenshots
docs="$out/documents"
mkdir -p "$out" "$docs"

for model in 1 3 5 6; do
  build/cli/KelvoCli measure "ref#$model" --out="$docs/ref$model.json" >/dev/null 2>&1
  build/cli/KelvoCli check "ref#$model" --out="$docs/ref$model-checks.json" >/dev/null 2>&1
done

tabs=0,1,1:1,1:2,2,3,4,5,6,7,8
for model in 1 3 5 6; do
  for lang in ru en; do
    language=()
    [ "$lang" = en ] && language=(--lang=en)
    for size in 1000x625 1280x800 1860x1160; do
      name="$out/ref$model-$lang-$size-tab{tab}"
      xvfb-run -a -s "-screen 0 2560x1600x24 -nolisten tcp" \
        env KELVO_DEV_NOMOUSE=1 build/tests/view/harness/view_render --size="$size" \
        --a="ref#$model" --live=0 "${language[@]}" \
        --result=A:"$docs/ref$model.json" --checks=A:"$docs/ref$model-checks.json" \
        --tabs="$tabs" --png="$name.png" --hits="$name.json" >/dev/null
    done
  done
done
echo "screenshots in $out: ref<model>-<ru|en>-<size>-tab<tab>.png (tab 1-1: 2-D sweep, 1-2: Hammerstein)"
