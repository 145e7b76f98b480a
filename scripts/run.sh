#!/usr/bin/env bash
# Set-up, build and the main job.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target KelvoCli
exec build/cli/KelvoCli "$@"
