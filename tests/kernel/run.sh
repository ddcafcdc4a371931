#!/usr/bin/env bash
# The kernel stage: runs the kernel test programs of the build (build/kernel_*) inside the test machine
# (tests/kernel/vm.sh: Debian's kernel under qemu, this machine's root shared read-only, udev running), where the
# simulated devices are real HID devices through uhid. Arguments name programs to run (kernel_families), and
# after "--" arguments for them (Qt Test's: a function, a row); without, every program runs whole.
#
#   tests/kernel/run.sh                                   # the whole stage
#   tests/kernel/run.sh kernel_families -- twoDevicesAtOnce
#
# Exit status: 0 when every program passed; the failing programs' status otherwise; 2 when the machine could not
# be started (vm.sh says why).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${CORVANE_BUILD_DIR:-$root/build}"

. "$here/arguments.sh"
split_program_arguments "$@"
if [ ${#programs[@]} -eq 0 ]; then
  for program in "$build"/kernel_*; do
    [ -f "$program" ] && [ -x "$program" ] && programs+=("$(basename "$program")")
  done
fi
if [ ${#programs[@]} -eq 0 ]; then
  echo "kernel stage: no kernel test programs in $build (build the tree first: scripts/build.sh)" >&2
  exit 2
fi
for program in "${programs[@]}"; do
  [ -x "$build/$program" ] || { echo "kernel stage: $build/$program is not built" >&2; exit 2; }
done

echo "kernel stage: ${programs[*]} in the test machine"
start=$(date +%s)
set +e
"$here/vm.sh" -- bash "$here/in-machine.sh" "$build" "${programs[@]}" -- "${program_args[@]}"
status=$?
set -e
echo "kernel stage: ended with $status after $(( $(date +%s) - start )) s"
exit "$status"
