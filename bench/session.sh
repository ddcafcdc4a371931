# Sourced by the bench scripts (walk.sh, compare-peers.sh, startspeedups.sh): what every run of theirs sets up alike.
#
#   bench_session SIZE          $work (a temporary folder), one virtual X server of SIZE (e.g. 1600x1000) and one
#                               session bus, both pinned like the rest (DISPLAY and DBUS_SESSION_BUS_ADDRESS set);
#                               everything started is ended, and $work removed, when the script exits
#   started PID                 a process, the leader of its own process group, to end on exit
#   login_settings HOME [LINE]  Corvane's settings of a first start with a log-in (so that the personal centre opens
#                               as a user with an account sees it), each further LINE added to them
#   bench_keep                  defined by the script if it wants anything of $work kept: called on exit first
#
# $cpus names the cores every process of the run is pinned to (empty: none); "${pin[@]}" pins a command to them.

pin=()
[ -z "${cpus:-}" ] || pin=(taskset -c "$cpus")

# Kept in a file, as measurements run in subshells.
started() { echo "$1" >>"$work/pids"; }

bench_cleanup() {
  local pid
  if [ -f "$work/pids" ]; then
    while read -r pid; do
      kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true
    done <"$work/pids"
    # A group that does not end within 5 s is killed.
    while read -r pid; do
      for _ in $(seq 50); do
        [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null || echo gone)" != gone ] || break
        [ "$(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null)" != Z ] || break
        sleep 0.1
      done
      kill -9 -- "-$pid" 2>/dev/null || true
    done <"$work/pids"
    wait 2>/dev/null || true
  fi
  if declare -F bench_keep >/dev/null; then bench_keep; fi
  rm -rf "$work"
}

bench_session() {
  work="$(mktemp -d)"
  trap bench_cleanup EXIT
  trap 'exit 130' INT TERM
  exec 3>"$work/display"
  setsid "${pin[@]}" Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
  started $!
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$work/display")"
  setsid dbus-daemon --session --nofork --address="unix:path=$work/bus" >/dev/null 2>&1 &
  started $!
  for _ in $(seq 100); do [ -S "$work/bus" ] && break; sleep 0.1; done
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
}

login_settings() {
  local home="$1"
  shift
  mkdir -p "$home/.config/Corvane"
  {
    printf '%s\n' '[General]' language=en GAState=false disableUpdate=false isFirst=true \
      username=bench@example.org nickname=Bench "token=$(printf 'bench-token' | base64)"
    [ $# -eq 0 ] || printf '%s\n' "$@"
  } >"$home/.config/Corvane/AppConfig.ini"
}
