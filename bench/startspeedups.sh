#!/usr/bin/env bash
# What each start-up speedup saves (docs/startup.md): starts Corvane on the simulated keyboard under one virtual X
# server, ROUNDS times in every setting of CORVANE_PLAIN_START (every speedup on, each speedup off alone, every speedup
# off), the settings taking turns in every round, the pointer over the middle of the screen where the window appears,
# each start with a home of its own, and prints for each setting the medians of:
#   - first frame: from just before the process starts to the moment it has painted its window whole
#     (bench/windowwatch.c),
#   - the map to the frame: from the window's map to that moment,
#   - the GUI thread's CPU time up to the frame: the sum of its event-loop turns' CPU time (bench/stallhook.c) that
#     end before it, the start-up before the loop's first wait included,
#   - the longest turn in the STALL_SECONDS after the map, and the GUI thread's CPU time in it.
# CPU time is the figure to trust on a loaded machine: the lengths include the waits for cores others hold.
#
# Settings (environment): ROUNDS (7), STALL_SECONDS (2), SETTINGS (blank separated values of CORVANE_PLAIN_START,
# "-" for unset; by default every speedup alone and "1"), CORVANE_BUILD_DIR (build: the build folder whose Corvane
# is started).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds="${ROUNDS:-7}"
stall_window="${STALL_SECONDS:-2}"
build="${CORVANE_BUILD_DIR:-$here/build}"
speedups=(heaprelease fontconfigwarmup sessionbuswarmup scenegraphbackend windowpreload incubationslices windowbuffer
        firstexposure firstframe)
read -r -a settings <<<"${SETTINGS:-- ${speedups[*]} 1}"

for tool in Xvfb dbus-daemon xdotool cc; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (xvfb, dbus, xdotool, gcc)" >&2; exit 2; }
done
[ -f /usr/include/xcb/damage.h ] || { echo "libxcb-damage0-dev is missing" >&2; exit 2; }
[ -x "$build/Corvane" ] || { echo "no $build/Corvane: build it first (scripts/build.sh)" >&2; exit 2; }

# Unpinned: the speedups are measured as a user's start meets them.
cpus=""
# shellcheck source=bench/session.sh
. "$here/bench/session.sh"
bench_session 1600x1000
cc -O2 -shared -fPIC -o "$work/stallhook.so" "$here/bench/stallhook.c" -ldl
watch_windows
# The pointer where the window appears (it is centred): its entry comes with the first exposure.
xdotool mousemove 800 500 >/dev/null 2>&1 || true

# One start: "first-frame-ms map-to-frame-ms cpu-to-frame-ms longest-turn-ms its-cpu-ms", or "failed".
measure() {
  local setting="$1"
  local home="$work/home-$RANDOM$RANDOM"
  mkdir -p "$home/tmp" "$home/run" "$home/.config/Corvane"
  chmod 700 "$home/run"
  printf '[General]\nlanguage=en\nGAState=false\ndisableUpdate=true\ncheckHost=localhost\n' \
    >"$home/.config/Corvane/AppConfig.ini"
  local stalls="$work/stalls"
  rm -f "$stalls"
  local env_setting=()
  [ "$setting" = - ] || env_setting=(CORVANE_PLAIN_START="$setting")
  skip_windows
  local start pid mapped painted window ox oy
  start="${EPOCHREALTIME/./}"
  setsid env -u CORVANE_PLAIN_START "${env_setting[@]}" HOME="$home" TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/run" \
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    CORVANE_SIMULATE=ZEPHRA STALL_LOG="$stalls" STALL_MIN_US=0 LD_PRELOAD="$work/stallhook.so" \
    "$build/Corvane" >"$work/corvane.log" 2>&1 {windows_fd}<&- {pause_fd}<&- &
  pid=$!
  started "$pid"
  wait_painted "$pid" 2000
  if [ -z "$painted" ]; then
    kill -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -rf "$home"
    echo failed
    return
  fi
  sleep "$stall_window"
  kill -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$home"
  # Turns: "<start us> <length us> <cpu us>". The frame's turn ends after the frame is painted as the server saw
  # it: the CPU to the frame counts the turns begun before it.
  awk -v s="$start" -v m="$mapped" -v p="$painted" -v to="$((mapped + stall_window * 1000000))" '
    $1 < p { cpu += $3 }
    { end = $1 + $2 }
    end >= m && $1 <= to { len = end - ($1 < m ? m : $1); if (len > most) { most = len; mostcpu = $3 } }
    END { printf "%.1f %.1f %.1f %.1f %.1f\n", (p - s) / 1000, (p - m) / 1000, cpu / 1000, most / 1000, mostcpu / 1000 }' \
    "$stalls"
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
                                             else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A results
for round in $(seq "$rounds"); do
  for setting in "${settings[@]}"; do
    figures="$(measure "$setting")"
    echo "round $round, CORVANE_PLAIN_START=${setting/#-/(unset)}: $figures"
    [ "$figures" = failed ] || results[$setting]+="$figures"$'\n'
  done
done

echo
printf '%-28s %12s %12s %12s %14s %12s\n' "CORVANE_PLAIN_START" "first frame" "map-frame" "GUI CPU" "longest turn" "its CPU"
for setting in "${settings[@]}"; do
  rows="${results[$setting]:-}"
  line=""
  for column in 1 2 3 4 5; do
    line+="$(printf '%s' "$rows" | awk -v c="$column" 'NF { print $c }' | median) "
  done
  read -r a b c d e <<<"$line"
  printf '%-28s %9s ms %9s ms %9s ms %11s ms %9s ms\n' "${setting/#-/(unset)}" "$a" "$b" "$c" "$d" "$e"
done
