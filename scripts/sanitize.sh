#!/usr/bin/env bash
# Builds everything with a sanitizer in its own build folder and runs the suite under it.
#
#   scripts/sanitize.sh thread|address [ctest arguments]     e.g. scripts/sanitize.sh thread -R 'devices|profiles'
#
# thread: ThreadSanitizer (build-tsan/); address: AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer
# (build-asan/). CORVANE_JOBS sets the number of build and test jobs (default: every core).
#
# Qt and the system libraries are not instrumented. What they allocate once and keep until exit (fonts, GL, the X
# connection, the QML engine's caches) is listed, each entry with its reason, in scripts/sanitizers/lsan.supp;
# scripts/sanitizers/tsan.supp holds nothing. Nothing of ours, and no library or function our code calls into,
# belongs there: a report that names our code is a fault to fix. A program a test starts reports into the test
# (tests/support/SanitizerReports.h), which fails on it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-}"
case "$kind" in
  thread) build="${CORVANE_SANITIZE_BUILD_DIR:-$here/build-tsan}" ;;
  address) build="${CORVANE_SANITIZE_BUILD_DIR:-$here/build-asan}" ;;
  *) echo "sanitize.sh: the first argument is thread or address, not '$kind'" >&2; exit 2 ;;
esac
shift
jobs="${CORVANE_JOBS:-$(nproc)}"
supp="$here/scripts/sanitizers"

"$here/scripts/install-deps.sh"
# Programs built with the sanitizer run during the build too (the picture generator); they are tools, not tests,
# so the build runs them without leak detection.
# ThreadSanitizer: what Qt's uninstrumented code does through the C library (its copies, allocations and frees of
# its own data) is not checked (ignore_noninstrumented_modules), and atomics count as sequentially consistent
# (force_seq_cst_atomics): Qt's implicit sharing decides from a relaxed read of the reference count that a copy
# handed over under a lock is no longer shared; our own code uses only sequentially consistent atomics.
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=0 second_deadlock_stack=1 ignore_noninstrumented_modules=1 force_seq_cst_atomics=1 suppressions=$supp/tsan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1 halt_on_error=1}"
# The programs' debugging sections are written compressed: each of the 150 test programs links the whole program
# with its instrumentation, and uncompressed they took 330 MB each, more than the disk of a build machine holds.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_SANITIZE="$kind" \
        -DCMAKE_EXE_LINKER_FLAGS="-Wl,--compress-debug-sections=zlib"
fi
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}" cmake --build "$build" -j "$jobs"

# The suite runs with leak detection on; LSAN_OPTIONS names the suppressions of Qt's and the system's own.
# Allocation stacks are taken by the fast (frame-pointer) unwinder: the libraries are built without frame
# pointers, so a stack reliably holds only the allocating function, and the suppressions name libraries or the
# functions that allocate for them. (The whole-stack unwinder made the window tests run many times slower.)
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1 fast_unwind_on_malloc=1 malloc_context_size=20}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$supp/lsan.supp print_suppressions=0}"
cd "$build"
export CORVANE_TEST=1
rm -rf test-home
# The window tests start X servers of their own; the programs without a window draw with Mesa's OpenGL in this
# build (see CMakeLists.txt), which the offscreen platform reaches through an X server: this one.
xvfb-run -a -s "-screen 0 1600x1000x24" ctest --output-on-failure -j "$jobs" "$@"
