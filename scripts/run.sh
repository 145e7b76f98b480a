#!/usr/bin/env bash
# Set-up, build and the main job: a whole measurement of the peaking-EQ reference model,
# its report on the console and its JSON document in build/measure-ref3.json.
# With arguments, runs KelvoCli with them instead (e.g. "measure ref#5 --only=dyn").
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target KelvoCli
if [ $# -eq 0 ]; then
  set -- measure 'ref#3' --out=build/measure-ref3.json
fi
exec build/cli/KelvoCli "$@"
