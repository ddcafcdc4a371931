# Sourced by the bench scripts (walk.sh, compare-peers.sh, startspeedups.sh): what every run of theirs sets up alike.
#
#   bench_session SIZE          $work (a temporary folder), one virtual X server of SIZE (e.g. 1600x1000) and one
#                               session bus, both pinned like the rest (DISPLAY and DBUS_SESSION_BUS_ADDRESS set);
#                               everything started is ended, and $work removed, when the script exits
#   started PID                 a process, the leader of its own process group, to end on exit
#   login_settings HOME [LINE]  Corvane's settings of a first start with a log-in (so that the personal centre opens
#                               as a user with an account sees it), each further LINE added to them
#   bench_keep                  defined by the script if it wants anything of $work kept: called on exit first
#   watch_windows               builds bench/windowwatch.c into $work and starts it: its lines (top-level windows
#                               mapped, moved and painted whole, each with the time it was seen) are read from the
#                               descriptor $windows_fd
#   skip_windows                skips the watcher's lines seen so far
#   wait_painted PID TRIES      waits, at most TRIES times 10 ms, for the first top-level window mapped since the
#                               lines skipped last to be painted whole: sets mapped and painted (microseconds since the
#                               epoch), window and its origin ox, oy; painted stays empty when PID ended first or the
#                               tries ran out
#   pause SECONDS               sleeps on a shell builtin
#
# $cpus names the cores every process of the run is pinned to (empty: none); "${pin[@]}" pins a command to them.

pin=()
[ -z "${cpus:-}" ] || pin=(taskset -c "$cpus")
bench_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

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

# While a program starts, the wait for its window runs on shell builtins only: a poll that forks a hundred times a
# second slowed the programs it watched on a virtual machine, where every fork and exec reaches the other cores.
# The watcher's lines are read from an open descriptor, and a read with a time limit on a pipe that never gets
# data stands in for sleep.
watch_windows() {
  cc -O2 -o "$work/windowwatch" "$bench_dir/windowwatch.c" -lxcb -lxcb-damage
  setsid "${pin[@]}" "$work/windowwatch" >"$work/windows" 2>/dev/null &
  started $!
  sleep 1
  exec {windows_fd}<"$work/windows"
  exec {pause_fd}<> <(:)
}

pause() { read -r -t "$1" -u "$pause_fd" _ || true; }

skip_windows() { while IFS= read -r -u "$windows_fd" _; do :; done; }

wait_painted() {
  local pid="$1" tries="$2" line
  mapped="" painted="" window="" ox=0 oy=0
  for _ in $(seq "$tries"); do
    while IFS= read -r -u "$windows_fd" line; do
      set -- $line
      if [ -z "$mapped" ] && [ "$1" = map ]; then
        mapped="$2" window="$3" ox="$4" oy="$5"
      elif [ -n "$mapped" ] && [ "$1" = configure ] && [ "$3" = "$window" ]; then
        ox="$4" oy="$5"
      elif [ -n "$mapped" ] && [ "$1" = covered ] && [ "$3" = "$window" ]; then
        painted="$2"
      fi
    done
    [ -n "$painted" ] && break
    kill -0 "$pid" 2>/dev/null || break
    pause 0.01
  done
}
