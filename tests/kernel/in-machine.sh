#!/usr/bin/env bash
# Inside the test machine (tests/kernel/run.sh starts it): runs the named kernel test programs of the build folder
# one after the other, each with a home of its own, as the suite runs its programs, and ends with the status of the
# last one that failed (0 when none did). Arguments after "--" go to every program.
set -u
build="$1"
shift
. "$(dirname "${BASH_SOURCE[0]}")/arguments.sh"
split_program_arguments "$@"

export CORVANE_TEST=1
export QT_QPA_PLATFORM=offscreen
export QT_QUICK_BACKEND=software
status=0
for program in "${programs[@]}"; do
  home="/tmp/kernel-home/$program"
  rm -rf "$home"
  mkdir -p "$home"
  echo "********* $program *********"
  HOME="$home" XDG_RUNTIME_DIR="$home" "$build/$program" "${program_args[@]}"
  result=$?
  if [ "$result" -ne 0 ]; then
    echo "kernel stage: $program failed ($result)"
    status=$result
  fi
done
exit "$status"
