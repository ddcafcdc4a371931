#!/usr/bin/env bash
# Corvane's start-up, memory, idle and responsiveness side by side with two programs a Linux user would pick
# instead, Piper and Solaar (installed from Debian when missing), under one virtual X server, the three taking
# turns in every round, each start with a home of its own:
#   - first window: from the start of the process to the first map of a top-level window,
#   - first frame: from the start of the process to the moment the program has painted that window whole where it
#     stands (bench/windowwatch.c: the X server's DAMAGE reports of what the program drew into it since its map),
#   - resident memory 2 s after the window (VmRSS),
#   - idle wake-ups per second: context switches of all the program's threads, those that start or end meanwhile
#     included (perf stat, which follows every thread), and the CPU time, over an idle time that starts a while
#     after the window,
#   - the GUI thread's longest stall: the longest turn of its event loop (bench/stallhook.c, preloaded into the
#     program: the time between two waits of the loop), from the window's map over the start (STALL_SECONDS) and,
#     for Corvane, while a whole profile is applied from the profile page (a click on the current profile's card,
#     as the user gives it, from the click until the window has been idle for a second: no turn of 2 ms or more,
#     at most APPLY_SECONDS),
#     Each turn over 16 ms is listed after its round with the GUI thread's CPU time in it: a turn that was mostly
#     off the CPU waited for the machine rather than for its own work.
#   - Corvane's memory after every page of the window was visited (the personal centre too: Corvane starts with a
#     log-in in its settings) and the key page shown again, 10 s later (RETURN_SECONDS).
# Corvane is the Release build in its own build folder, started on the simulated keyboard at scale 1; the peers
# find no device. Prints each round, the medians, the ratios Corvane/peer and the targets. Every process it
# starts is ended.
#
# Settings (environment): ROUNDS (7), SETTLE_SECONDS (10: from the window to the idle time), IDLE_SECONDS (60),
# STALL_SECONDS (4), APPLY_SECONDS (30), RETURN_SECONDS (10), CPUS (0-2: the cores every process of the run is pinned
# to; empty for none), CORVANE_RELEASE_DIR (build-release), CORVANE_JOBS (build jobs).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds="${ROUNDS:-7}"
settle="${SETTLE_SECONDS:-10}"
idle="${IDLE_SECONDS:-60}"
stall_window="${STALL_SECONDS:-4}"
apply_window="${APPLY_SECONDS:-30}"
return_window="${RETURN_SECONDS:-10}"
cpus="${CPUS-0-2}"
build="${CORVANE_RELEASE_DIR:-$here/build-release}"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# --- what it needs -------------------------------------------------------------------------------------------
missing=()
command -v piper >/dev/null || missing+=(piper)
command -v solaar >/dev/null || missing+=(solaar)
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v dbus-daemon >/dev/null || missing+=(dbus)
command -v xdotool >/dev/null || missing+=(xdotool)
command -v perf >/dev/null || missing+=(linux-perf)
command -v cc >/dev/null || missing+=(gcc)
[ -f /usr/include/xcb/damage.h ] || missing+=(libxcb-damage0-dev)
if [ ${#missing[@]} -gt 0 ]; then
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j "${CORVANE_JOBS:-$(nproc)}" --target Corvane >/dev/null
cc -O2 -shared -fPIC -o "$build/stallhook.so" "$here/bench/stallhook.c" -ldl

# --- one X server, one session bus ---------------------------------------------------------------------------
# shellcheck source=bench/session.sh
. "$here/bench/session.sh"
bench_session 1600x1000

# Top-level windows mapped, moved and painted whole, one line each with the time it was seen (microseconds).
watch_windows

rss_mb() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

# The turns of the GUI thread that end within [from, from + seconds] (microseconds since the epoch), one line each:
# its length counted from `from` when it began before (microseconds), when it began (ms from `from`, negative before
# it), its whole length and the GUI thread's CPU time in it (ms).
turns_in() {
  awk -v from="$2" -v to="$(($2 + $3 * 1000000))" '
    { end = $1 + $2; if (end < from || $1 > to) next
      printf "%d %.0f %.1f %.1f\n", end - ($1 < from ? from : $1), ($1 - from) / 1000, $2 / 1000, $3 / 1000 }' \
    "$1" 2>/dev/null || true
}
# The longest of them in milliseconds, 0 when none was timed.
longest_turn() { turns_in "$@" | awk '$1 > most { most = $1 } END { printf "%.1f", most / 1000 }'; }
# Notes each of them over 16 ms for the round's report. A turn much longer than its CPU time waited: for the cores,
# the disk or another process, not for its own work.
note_long_turns() {
  local turn
  while read -r -a turn; do
    [ "${turn[0]}" -gt 16000 ] || continue
    echo "$1 $2: a turn of ${turn[2]} ms, ${turn[3]} ms of it on the CPU, begun ${turn[1]} ms after the $3" \
      >>"$work/long-turns"
  done < <(turns_in "$4" "$5" "$6")
}

# Waits from `from` (microseconds since the epoch) until the GUI thread has had no turn of 2 ms or more for a second
# (at most `seconds`), and prints how long that took in whole seconds, rounded up (at least 1).
until_idle() {
  local log="$1" from="$2" seconds="$3" now last
  for _ in $(seq "$((seconds * 10))"); do
    now="${EPOCHREALTIME/./}"
    last="$(awk -v from="$from" '$2 >= 2000 && $1 + $2 > from && $1 + $2 > most { most = $1 + $2 }
                                 END { printf "%.0f\n", (most > from ? most : from) }' "$log" 2>/dev/null || echo "$from")"
    if [ "$((now - last))" -ge 1000000 ]; then
      echo "$(((last - from) / 1000000 + 1))"
      return
    fi
    pause 0.1
  done
  echo "$seconds"
}

# Clicks at x, y of the window whose top left corner is at ox, oy.
click() { xdotool mousemove "$(($1 + $3))" "$(($2 + $4))" click 1 >/dev/null 2>&1 || true; }
# The keyboard's navigation entries at scale 1, from the window's top left corner: the profile page, the key page,
# the light page, the macro page, the support page and the personal centre; and the card of the current profile on
# the profile page.
nav_x=126
nav_profiles=114
nav_keys=162
nav_pages=(114 211 258 306 354)
card_x=602
card_y=214

# One start of one program: "first-window-ms first-frame-ms rss-mb wakeups-per-s cpu-ms-per-s start-stall-ms
# apply-stall-ms rss-after-pages-mb" (a dash where a figure is not taken), or "failed".
measure() {
  local name="$1" full="$2"; shift 2
  local home="$work/home-$name-$RANDOM$RANDOM"
  mkdir -p "$home/tmp" "$home/run"
  chmod 700 "$home/run"
  [ "$name" != corvane ] || login_settings "$home"
  local stalls="$work/stalls-$name"
  rm -f "$stalls"
  local start pid line
  skip_windows
  start="${EPOCHREALTIME/./}"
  setsid "${pin[@]}" env HOME="$home" TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/run" \
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    STALL_LOG="$stalls" LD_PRELOAD="$build/stallhook.so" "$@" >"$work/$name.log" 2>&1 \
    {windows_fd}<&- {pause_fd}<&- &
  pid=$!
  started "$pid"
  # The first top-level window mapped, and the first time it is painted whole.
  local mapped painted window ox oy
  wait_painted "$pid" 3000
  if [ -z "$painted" ]; then
    kill -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo failed
    return
  fi
  pause 2
  local rss
  rss="$(rss_mb "$pid")"
  pause "$((stall_window > 2 ? stall_window - 2 : 0))"
  local start_stall
  start_stall="$(longest_turn "$stalls" "$mapped" "$stall_window")"
  [ "$stall_window" -eq 0 ] || note_long_turns "$name" start map "$stalls" "$mapped" "$stall_window"
  pause "$((settle > stall_window ? settle - stall_window : 0))"
  local counts
  counts="$(perf stat -x, -e context-switches,task-clock -p "$pid" -- sleep "$idle" 2>&1 >/dev/null)"
  local switches cpu_ms
  # A counter that never ran ("<not counted>") counted a program none of whose threads ran: 0.
  switches="$(awk -F, '$3 ~ /^context-switches/ { print ($1 == "<not counted>" ? 0 : $1) }' <<<"$counts")"
  cpu_ms="$(awk -F, '$3 ~ /^task-clock/ { print ($1 == "<not counted>" ? 0 : $1) }' <<<"$counts")"
  local apply_stall="-" rss_pages="-"
  if [ "$full" = full ]; then
    local before clicked
    click "$nav_x" "$nav_profiles" "$ox" "$oy"
    pause 2
    before="$(grep -c initJsonObj "$work/$name.log" || true)"
    clicked="${EPOCHREALTIME/./}"
    click "$card_x" "$card_y" "$ox" "$oy"
    # Watched until the window is idle: what the apply draws may go on for seconds after the click.
    local watched
    watched="$(until_idle "$stalls" "$clicked" "$apply_window")"
    # The apply read the profile (on the pool, then for the pages): it reached the program.
    if [ "$(grep -c initJsonObj "$work/$name.log" || true)" -gt "$before" ]; then
      apply_stall="$(longest_turn "$stalls" "$clicked" "$watched")"
      note_long_turns "$name" apply click "$stalls" "$clicked" "$watched"
    else
      apply_stall="none"
    fi
    local y
    for y in "${nav_pages[@]}"; do
      click "$nav_x" "$y" "$ox" "$oy"
      pause 1.5
    done
    click "$nav_x" "$nav_keys" "$ox" "$oy"
    pause "$return_window"
    rss_pages="$(rss_mb "$pid")"
  fi
  kill -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$home"
  # Without perf's counts (not permitted here), the idle figures are missing rather than 0.
  awk -v s="$start" -v m="$mapped" -v p="$painted" -v r="$rss" -v w="$switches" -v c="$cpu_ms" -v i="$idle" \
    -v st="$start_stall" -v ap="$apply_stall" -v rp="$rss_pages" \
    'BEGIN { wake = w ~ /^[0-9]+$/ ? sprintf("%.3f", w / i) : "-"; cpu = c ~ /^[0-9.]+$/ ? sprintf("%.2f", c / i) : "-"
             printf "%.0f %.0f %s %s %s %s %s %s\n", (m - s) / 1000, (p - s) / 1000, r, wake, cpu, st, ap, rp }'
}

# (The program's own settings go to the same env: a second env started under the hook would take it for itself.)
# Corvane starts with a log-in in its settings (login_settings), so that the personal centre opens as the user who
# has an account sees it (the web API stays the default, which this machine cannot reach: as without a log-in,
# nothing is sent).
run_corvane() { measure corvane "$1" CORVANE_SIMULATE=ZEPHRA "$build/Corvane"; }
run_piper() { measure piper quick piper; }
run_solaar() { measure solaar quick solaar --window=show; }

programs=(corvane piper solaar)
echo "display $DISPLAY, $rounds rounds, idle time ${idle} s from ${settle} s after the window, pinned to" \
  "${cpus:-no cores}; Corvane: $build/Corvane"
# Every measured start follows an unmeasured start of the same program, so that each starts with the files it reads
# in the page cache: a machine that pages out what was not used for a minute or so (this one's DAMON does) otherwise
# evicts Corvane's Qt libraries while the two peers, which share Python and GTK, take their turns, and Corvane's
# later rounds start from the disk (about 150 ms more to its first window, page faults in its GUI thread's turns).
warm() { settle=0 idle=1 stall_window=0 "run_$1" quick >/dev/null; }
header() { printf '%-6s %-8s %9s %9s %8s %10s %9s %9s %9s %9s\n' "$@"; }
header round program "window" "frame" "RSS MB" "wakeups/s" "CPU ms/s" "stall ms" "apply ms" "pages MB"
header "" "" "ms" "ms" "2 s" "idle" "idle" "start" "stall" "+${return_window} s"
for round in $(seq "$rounds"); do
  for program in "${programs[@]}"; do
    warm "$program"
    result="$("run_$program" full)"
    echo "$program $result" >>"$work/results"
    echo "$round $program $(awk '{ print $2 }' <<<"$result")" >>"$work/frames"
    # shellcheck disable=SC2086
    header "$round" "$program" $result
  done
  if [ -s "$work/long-turns" ]; then
    sed 's/^/         /' "$work/long-turns"
    cat "$work/long-turns" >>"$work/long-turns-all"
    rm -f "$work/long-turns"
  fi
done

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
column_of() { awk -v p="$1" -v c="$2" '$1 == p && $2 != "failed" && $c ~ /^[0-9.]+$/ { print $c }' "$work/results" | median; }
most_of() { awk -v p="$1" -v c="$2" '$1 == p && $2 != "failed" && $c ~ /^[0-9.]+$/ && $c + 0 > m { m = $c + 0 } END { print m + 0 }' "$work/results"; }
echo
echo "medians:"
header "" program "window" "frame" "RSS MB" "wakeups/s" "CPU ms/s" "stall ms" "apply ms" "pages MB"
for program in "${programs[@]}"; do
  header "" "$program" "$(column_of "$program" 2)" "$(column_of "$program" 3)" "$(column_of "$program" 4)" \
    "$(column_of "$program" 5)" "$(column_of "$program" 6)" "$(column_of "$program" 7)" "$(column_of "$program" 8)" \
    "$(column_of "$program" 9)"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b + 0 == 0) print (a + 0 == 0 ? "1 (both 0)" : "inf (peer 0)"); else printf "%.2f\n", a / b }'; }
echo
echo "Corvane/peer (medians):"
for peer in piper solaar; do
  echo "  $peer: first window $(ratio "$(column_of corvane 2)" "$(column_of "$peer" 2)")," \
    "first frame $(ratio "$(column_of corvane 3)" "$(column_of "$peer" 3)")," \
    "RSS $(ratio "$(column_of corvane 4)" "$(column_of "$peer" 4)")," \
    "idle wake-ups $(ratio "$(column_of corvane 5)" "$(column_of "$peer" 5)")"
done

# The targets, each on the figures above: medians, and for the stalls the longest of any round.
echo
echo "targets:"
verdict() { if awk "BEGIN { exit !($1) }"; then echo "met"; else echo "NOT met"; fi; }
frame="$(column_of corvane 3)" piper_frame="$(column_of piper 3)"
echo "  first frame at most 0.5 of Piper's: $(ratio "$frame" "$piper_frame") -> $(verdict "$frame <= 0.5 * $piper_frame")"
# Round by round: Corvane's first frame against Piper's of the same round (a round where either failed counts as
# not met).
per_round="$(awk '$3 ~ /^[0-9.]+$/ { f[$1 " " $2] = $3 } $1 + 0 > n { n = $1 + 0 }
  END { for (r = 1; r <= n; ++r) {
          c = f[r " corvane"]; p = f[r " piper"]
          if (c == "" || p + 0 <= 0) printf "- "; else printf "%.2f ", c / p } }' "$work/frames")"
echo "  first frame at most 0.5 of Piper's in every round: ${per_round% } ->" \
  "$(verdict "$(awk '{ for (i = 1; i <= NF; ++i) if ($i == "-" || $i + 0 > 0.5) { print 0; exit } print 1 }' <<<"$per_round") == 1")"
rss="$(column_of corvane 4)" piper_rss="$(column_of piper 4)" solaar_rss="$(column_of solaar 4)"
echo "  memory 2 s after the window below both peers: $rss MB against $piper_rss and $solaar_rss ->" \
  "$(verdict "$rss < $piper_rss && $rss < $solaar_rss")"
pages="$(column_of corvane 9)"
echo "  memory ${return_window} s after every page was visited within 5 MB of that: $pages MB ->" \
  "$(verdict "$pages <= $rss + 5")"
wakeups="$(most_of corvane 5)"
if [ "$(column_of corvane 5)" = "-" ]; then
  echo "  no wake-up from ${settle} s after the window: not measured (perf stat could not count)"
else
  echo "  no wake-up from ${settle} s after the window (most of any round): $wakeups/s -> $(verdict "$wakeups == 0")"
fi
start_stall="$(most_of corvane 7)" apply_stall="$(most_of corvane 8)"
echo "  no GUI-thread stall over 16 ms (longest of any round): start $start_stall ms, apply $apply_stall ms ->" \
  "$(verdict "$start_stall <= 16 && $apply_stall <= 16")"
if grep -q "^corvane " "$work/long-turns-all" 2>/dev/null; then
  echo "  Corvane's turns over 16 ms:"
  grep "^corvane " "$work/long-turns-all" | sed 's/^corvane /    /'
fi
if grep -q " none " <(awk '$1 == "corvane"' "$work/results"); then
  echo "  (in some round the click on the profile card applied nothing: its apply stall is missing)"
fi
