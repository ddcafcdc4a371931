#!/usr/bin/env bash
# Which lines and branches of our code the suite runs: builds everything with gcov's counters in a folder of its
# own (build-coverage/), runs the whole suite there (or the tests the arguments select) and writes a report per
# file of src/ and lib/.
#
#   scripts/coverage.sh [ctest arguments]      e.g. scripts/coverage.sh -R '^(online|profiles)/'
#
# The report lies in build-coverage/coverage/ (CORVANE_COVERAGE_BUILD_DIR names another build folder):
#   index.html     every file with its lines and branches run, each file's source marked line by line
#   summary.txt    the whole code's totals, then every file's, the least covered first
#   lines.txt      per file: lines, lines run, per cent, the line numbers never run
#   branches.txt   per file: branches, branches taken, per cent, the lines holding a branch never taken
#   coverage.json  gcovr's own data, for reading it again (gcovr --add-tracefile) without running the suite
# docs/testing.md says how to read it. The report is for finding what no test runs; nothing checks a figure.
#
# CORVANE_JOBS sets the number of build jobs and of tests run at once (default: every core). The script ends
# with the suite's own result, after the report is written.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${CORVANE_COVERAGE_BUILD_DIR:-$here/build-coverage}"
jobs="${CORVANE_JOBS:-$(nproc)}"
report="$build/coverage"

"$here/scripts/install-deps.sh" --coverage
# Debug: no optimisation, so that every line and branch counted is one of the source.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_COVERAGE=ON
fi
cmake --build "$build" -j "$jobs"

# Counts of an earlier run would add to this one's.
find "$build" -name '*.gcda' -delete
cd "$build"
export CORVANE_TEST=1
rm -rf test-home
suite=0
ctest --output-on-failure -j "$jobs" "$@" || suite=$?

rm -rf "$report"
mkdir -p "$report"
# Our code only: not the tests, not what the build generates (moc, resources). Branches the compiler adds for
# exceptions and those it knows are never taken are left out: they are no decision of the code.
gcovr --root "$here" --object-directory "$build" \
  --filter "$here/src/" --filter "$here/lib/" \
  --exclude-unreachable-branches --exclude-throw-branches \
  --gcov-ignore-parse-errors -j "$jobs" \
  --json "$report/coverage.json"
read_back=(--root "$here" --add-tracefile "$report/coverage.json" --sort-percentage)
gcovr "${read_back[@]}" \
  --html-details "$report/index.html" --html-title "Corvane: lines and branches the suite runs" \
  --txt "$report/lines.txt" \
  --json-summary-pretty --json-summary "$report/summary.json"
gcovr "${read_back[@]}" --branches --txt "$report/branches.txt"

# The summary: the totals, then one line per file, the least covered lines first.
python3 - "$report/summary.json" > "$report/summary.txt" <<'EOF'
import json, sys
data = json.load(open(sys.argv[1]))
def share(covered, total):
    return f"{100.0 * covered / total:5.1f}%" if total else "    -"
print(f"lines    {share(data['line_covered'], data['line_total'])}  ({data['line_covered']} of {data['line_total']})")
print(f"branches {share(data['branch_covered'], data['branch_total'])}  ({data['branch_covered']} of {data['branch_total']})")
print()
print(f"{'lines':>7} {'branches':>9}  {'lines not run':>13} {'branches not taken':>18}  file")
files = sorted(data['files'], key=lambda f: (f['line_percent'], f['filename']))
for f in files:
    print(f"{share(f['line_covered'], f['line_total']):>7} {share(f['branch_covered'], f['branch_total']):>9}  "
          f"{f['line_total'] - f['line_covered']:>13} {f['branch_total'] - f['branch_covered']:>18}  {f['filename']}")
EOF
head -n 2 "$report/summary.txt"
echo "coverage.sh: the report is in $report/ (index.html, summary.txt, lines.txt, branches.txt)"
if [ "$suite" -ne 0 ]; then
  echo "coverage.sh: the suite failed in this build (ctest exit $suite); the report counts what ran" >&2
fi
exit "$suite"
