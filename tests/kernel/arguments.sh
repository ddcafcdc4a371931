# Sourced by run.sh and in-machine.sh: splits their command line "program... [-- argument...]" into the arrays
# programs (the kernel test programs to run) and program_args (what every program is given).
split_program_arguments() {
  programs=()
  program_args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    programs+=("$1")
    shift
  done
  [ "${1:-}" = "--" ] && shift
  program_args=("$@")
}
