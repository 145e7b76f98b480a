#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers into build-sanitize/
# (the allocation interposer left out: the sanitizer owns malloc) and runs the whole suite
# there. Findings in code that is not ours are suppressed by the files in scripts/sanitize/,
# each entry saying whose code it is. Arguments go to ctest (for example -R SavedState).
#
# With --thread as the first argument: the thread sanitizer instead, into build-tsan/, the
# interposer left out there as well.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

here="$(pwd)"

# Every process of the build and the suite (KelvoCli, the plug-in's helpers, the tests and the
# children they start) reports to the same rules; a finding fails the process that made it,
# with a status of its own: the sanitizers' default, 1, is also KelvoCli's for a usage error or
# a failed check, and a test that expects that status would take a finding for it.
finding=86

if [ "${1:-}" = "--thread" ]; then
  shift
  sanitizers="-fsanitize=thread -fno-omit-frame-pointer"
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKELVO_ALLOC_INTERPOSER=OFF \
    -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
    -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" \
    -DCMAKE_MODULE_LINKER_FLAGS="$sanitizers" >/dev/null
  # A crash stays a crash (handle_segv=0): the module probes tell a module that crashes their
  # child from one that ends it by how the child ended.
  export TSAN_OPTIONS="suppressions=$here/scripts/sanitize/tsan.supp:halt_on_error=1:exitcode=$finding:handle_segv=0"
  cmake --build build-tsan
  cd build-tsan
  exec ctest --output-on-failure -j"$(nproc)" "$@"
fi

sanitizers="-fsanitize=address,undefined -fno-omit-frame-pointer"

# No executable unloads a library, so that every leak keeps the name of the library that made
# it (see keep_libraries_loaded.c).
mkdir -p build-sanitize
keep="$here/build-sanitize/keep_libraries_loaded.o"
gcc -c -fPIC -O2 -Wall -Wextra -Werror scripts/sanitize/keep_libraries_loaded.c -o "$keep"

cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKELVO_ALLOC_INTERPOSER=OFF \
  -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" \
  -DCMAKE_EXE_LINKER_FLAGS="$sanitizers $keep -Wl,--export-dynamic-symbol=dlclose" \
  -DCMAKE_SHARED_LINKER_FLAGS="$sanitizers" -DCMAKE_MODULE_LINKER_FLAGS="$sanitizers" >/dev/null

export ASAN_OPTIONS="suppressions=$here/scripts/sanitize/asan.supp:exitcode=$finding"
export LSAN_OPTIONS="suppressions=$here/scripts/sanitize/lsan.supp:print_suppressions=0:exitcode=$finding"
export UBSAN_OPTIONS="suppressions=$here/scripts/sanitize/ubsan.supp:print_stacktrace=1:halt_on_error=1:exitcode=$finding"

cmake --build build-sanitize
cd build-sanitize
ctest --output-on-failure -j"$(nproc)" "$@"
