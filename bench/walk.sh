#!/usr/bin/env bash
# Corvane walked as a user walks it, on every family, at two scales: for each step of the walk the longest turn of
# the GUI thread's event loop, with the thread's own CPU time in it (a turn much longer than its CPU time waited for
# the machine, not for its own work).
#
# Each round starts the Release build afresh (an empty home with a log-in in its settings, so that the personal
# centre opens) under one virtual X server, with bench/stallhook.so timing the GUI thread's turns and
# bench/benchwalk.cpp walking the window from inside the program, clicking through the X server where each thing
# is drawn:
#   user walk   the start, every page of the navigation (the personal centre included) and the device's own page
#               again, then the resident memory after 10 s; the key dialog opened by a click on a key (a mouse's
#               button) and closed; on the macro page a new macro, a macro chosen, recorded and saved; on the profile
#               page the current profile applied, watched until the window has been idle 1 s;
#   switch walk a start with the family's device and another of the other kind, the family's chosen in the picker,
#               then a switch to the other device and back.
# Every step ends once the window has been idle 1 s (no turn of 2 ms or more). Prints each round's steps, then per
# family, scale and step the median over the rounds of the longest turn's CPU time with its range, the longest
# turn's length, and the memory after the pages against the start's; then the targets.
#
# Settings (environment): ROUNDS (5), FAMILIES (ZEPHRA QUENBYRGB ABBERLY EDRIS ULVERD DUNMOR FARRANT_WIRELESS),
# SCALES (1 1.5), WALKS (user switch), CPUS (0-2: the cores every process of the run is pinned to; empty for none),
# STACKS (1: the GUI thread's stack sampled in every turn with 16 ms of CPU time or more, printed after the run by
# bench/stacks.py), MAPS (1: after every step the process's mappings with what each holds resident and the
# allocator's account, "<step>.smaps" and "<step>.malloc" in a folder per round, kept with KEEP; compare two with
# bench/mapsdiff.py), HEAPTRACK (a step's name: each round runs under heaptrack's allocation tracking and is ended
# right after that step, its blocks in use then kept as "<round>.heaptrack.gz", with KEEP; `heaptrack_print -l -f
# LATER -d EARLIER` lists what the blocks in use at one step have over another's, by where they were allocated; the
# tracking slows the program, so the round's times and memory are not the walk's), CORVANE_RELEASE_DIR
# (build-release), CORVANE_PROGRAM (a Corvane built elsewhere, run as it is: to set two builds side by side; its
# file must be named Corvane, in a folder of its own, since the settings folder the walk prepares is named after the
# program's file: a copy named otherwise starts without the log-in and with the default web API), CORVANE_JOBS (build
# jobs), KEEP (a folder that keeps every round's logs), PAGES (the numbers of the navigation entries the user walk
# visits, e.g. "5" or "57"; every entry when empty: what one page leaves after it, without the others).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
rounds="${ROUNDS:-5}"
families="${FAMILIES:-ZEPHRA QUENBYRGB ABBERLY EDRIS ULVERD DUNMOR FARRANT_WIRELESS}"
scales="${SCALES:-1 1.5}"
walks="${WALKS:-user switch}"
cpus="${CPUS-0-2}"
stacks="${STACKS:-0}"
maps="${MAPS:-0}"
heap_step="${HEAPTRACK:-}"
pages="${PAGES:-}"
build="${CORVANE_RELEASE_DIR:-$here/build-release}"

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v dbus-daemon >/dev/null || missing+=(dbus)
command -v c++ >/dev/null || missing+=(g++)
command -v addr2line >/dev/null || missing+=(binutils)
command -v python3 >/dev/null || missing+=(python3)
[ -z "$heap_step" ] || command -v heaptrack >/dev/null || missing+=(heaptrack)
[ -f /usr/include/xcb/xtest.h ] || missing+=(libxcb-xtest0-dev)
if [ ${#missing[@]} -gt 0 ]; then
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
program="${CORVANE_PROGRAM:-$build/Corvane}"
preload="$build/stallhook.so $build/benchwalk.so"
if [ -n "$heap_step" ]; then
  heaptrack_dir="$(dirname "$(readlink -f "$(command -v heaptrack)")")/../lib/heaptrack"
  preload="$heaptrack_dir/libheaptrack_preload.so $preload"
fi
if [ -z "${CORVANE_PROGRAM:-}" ]; then
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
  fi
  cmake --build "$build" -j "${CORVANE_JOBS:-$(nproc)}" --target Corvane >/dev/null
fi
mkdir -p "$build"
cc -O2 -shared -fPIC -o "$build/stallhook.so" "$here/bench/stallhook.c" -ldl
# shellcheck disable=SC2046
c++ -O2 -std=c++17 -shared -fPIC -o "$build/benchwalk.so" "$here/bench/benchwalk.cpp" \
  $(pkg-config --cflags --libs Qt5Quick xcb xcb-xtest)

# shellcheck source=bench/session.sh
. "$here/bench/session.sh"
# KEEP: every round's steps, stalls and logs, and the results.
bench_keep() {
  [ -n "${KEEP:-}" ] || return 0
  mkdir -p "$KEEP"
  cp -r "$work"/rounds "$KEEP"/ 2>/dev/null || true
  cp "$work"/results "$KEEP"/ 2>/dev/null || true
}
bench_session 2200x1400

# The product id of a device type, in decimal, as the picker names its entries.
pid_of() {
  local type="$1" constant
  constant="$(awk -v t="\"$type\"" '$0 ~ "^ *\\{k[A-Za-z0-9]+, \"[A-Z0-9_]+\", " t "," { sub(/^ *\{/, ""); sub(/,.*/, ""); print; exit }' \
    "$here/src/common/DeviceIds.h")"
  [ -n "$constant" ] || return 1
  printf '%d\n' "$(awk -v c="$constant" '$0 ~ "constexpr quint16 " c " = " { sub(/.*= /, ""); sub(/;.*/, ""); print; exit }' \
    "$here/src/common/DeviceIds.h")"
}
# The device of the other kind for a family's switch walk.
other_of() { case "$1" in ZEPHRA | QUENBYRGB) echo EDRIS ;; *) echo ZEPHRA ;; esac; }

mkdir -p "$work/rounds"
: >"$work/results"
# One walk: its steps appended to results as "family scale walk round step status cpu-ms length-ms longest-ms rss-kb
# anonymous-kb files-kb" (the resident memory, and its anonymous and file-backed parts).
walk_once() {
  local family="$1" scale="$2" walk="$3" round="$4"
  local name="$family-$scale-$walk-$round"
  local home="$work/home-$name"
  local steps="$work/rounds/$name.steps" stalls="$work/rounds/$name.stalls" log="$work/rounds/$name.log"
  mkdir -p "$home/tmp" "$home/run"
  chmod 700 "$home/run"
  # A first start's settings with a log-in, and the web API and analytics on a closed port of this machine.
  login_settings "$home" apiBase=https://127.0.0.1:9 analyticsUrl=https://127.0.0.1:9/collect checkHost=localhost
  local simulate="$family" pick="" other=""
  if [ "$walk" = switch ]; then
    simulate="$family,$(other_of "$family")"
    pick="$(pid_of "$family")"
    other="$(pid_of "$(other_of "$family")")"
  fi
  local arguments=() sampling=()
  [ "$scale" = 1 ] || arguments+=("-scale$scale")
  [ "$stacks" != 1 ] || sampling+=(STALL_STACKS="$work/rounds/$name.stacks")
  if [ "$maps" = 1 ]; then
    mkdir -p "$work/rounds/$name.maps"
    sampling+=(BENCH_MAPS="$work/rounds/$name.maps")
  fi
  [ -z "$heap_step" ] || sampling+=(DUMP_HEAPTRACK_OUTPUT="$work/rounds/$name.heaptrack.raw")
  [ -z "$pages" ] || sampling+=(BENCH_PAGES="$pages")
  setsid "${pin[@]}" env HOME="$home" TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/run" \
    XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache" \
    CORVANE_SIMULATE="$simulate" BENCH_STEPS="$steps" BENCH_WALK="$walk" BENCH_PICK="$pick" BENCH_OTHER="$other" \
    STALL_LOG="$stalls" "${sampling[@]}" \
    LD_PRELOAD="$preload" "$program" "${arguments[@]}" >"$log" 2>&1 &
  local pid=$!
  started "$pid"
  # Waits for the walk to end (at most 6 minutes).
  for _ in $(seq 3600); do
    grep -q '^done' "$steps" 2>/dev/null && break
    # The heap as it is at the step: the program ends at once, freeing nothing.
    if [ -n "$heap_step" ] && grep -q "^step $heap_step " "$steps" 2>/dev/null; then
      kill -KILL -- "-$pid" 2>/dev/null || true
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$home"
  if [ -f "$work/rounds/$name.heaptrack.raw" ]; then
    "$heaptrack_dir/libexec/heaptrack_interpret" <"$work/rounds/$name.heaptrack.raw" 2>>"$log" |
      gzip >"$work/rounds/$name.heaptrack.gz"
    rm -f "$work/rounds/$name.heaptrack.raw"
  fi
  # Each step's turns: those that end within it (a turn begun before it counts from its start).
  local start_rss
  start_rss="$(awk '$1 == "step" && $2 == "start" { print $6 }' "$steps" 2>/dev/null)"
  awk -v family="$family" -v scale="$scale" -v walk="$walk" -v round="$round" -v base="${start_rss:-0}" '
    FNR == NR { begin[NR] = $1; length_[NR] = $2; cpu[NR] = $3; turns = NR; next }
    $1 == "step" {
      most_cpu = 0; its_length = 0; longest = 0
      for (i = 1; i <= turns; ++i) {
        end = begin[i] + length_[i]
        if (end < $3 || end > $4 + 1000) continue
        counted = begin[i] < $3 ? end - $3 : length_[i]
        if (cpu[i] > most_cpu) { most_cpu = cpu[i]; its_length = counted }
        if (counted > longest) longest = counted
      }
      printf "%s %s %s %s %s %s %.1f %.1f %.1f %s %s %s\n", family, scale, walk, round, $2, $5,
        most_cpu / 1000, its_length / 1000, longest / 1000, $6, $7, $8
    }' "$stalls" "$steps" >>"$work/results" 2>/dev/null || true
  grep -q '^done' "$steps" 2>/dev/null || echo "$family $scale $walk $round walk unfinished - - - -" >>"$work/results"
}

printf '%-17s %-5s %-6s %-5s %-26s %-8s %9s %9s %9s %9s\n' family scale walk round step status "CPU ms" "its ms" \
  "longest" "RSS KB"
for round in $(seq "$rounds"); do
  for family in $families; do
    for scale in $scales; do
      for walk in $walks; do
        before="$(wc -l <"$work/results" 2>/dev/null || echo 0)"
        walk_once "$family" "$scale" "$walk" "$round"
        tail -n +"$((before + 1))" "$work/results" |
          awk '{ printf "%-17s %-5s %-6s %-5s %-26s %-8s %9s %9s %9s %9s\n", $1, $2, $3, $4, $5, $6, $7, $8, $9, $10 }'
      done
    done
  done
done

echo
echo "medians over $rounds rounds (ranges): the longest turn's CPU time in ms and its length in ms, each step:"
awk '$6 == "ok" { key = $1 " " $2 " " $5; cpu[key] = cpu[key] " " $7; len[key] = len[key] " " $8
                 if (!(key in order)) { order[key] = ++keys; names[keys] = key } }
     function median(text,   v, n, i, j, t) {
       n = split(text, v, " ")
       for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
       low = v[1]; high = v[n]
       return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
     }
     END {
       for (k = 1; k <= keys; ++k) {
         key = names[k]; m = median(cpu[key]); lo = low; hi = high; l = median(len[key])
         split(key, f, " ")
         printf "  %-17s %-4s %-26s %6.1f (%5.1f-%5.1f)  %6.1f (%5.1f-%5.1f)%s\n", f[1], f[2], f[3], m, lo, hi, l, low, high,
           (m >= 16 ? "  <- over a frame" : "")
       }
     }' "$work/results"

echo
echo "memory: the start and 10 s after every page (median, MB), and of the growth the anonymous part and the part"
echo "in pages of files (code, fonts and resources first used, kept resident by the system):"
awk '$3 == "user" && $6 == "ok" && ($5 == "start" || $5 == "memory-after-pages") {
       key = $1 " " $2; v[key, $5] = v[key, $5] " " $10; anon[key, $5] = anon[key, $5] " " $11; file[key, $5] = file[key, $5] " " $12
       if (!(key in seen)) { seen[key] = 1; names[++n] = key } }
     function median(text,   a, c, i, j, t) {
       c = split(text, a, " ")
       for (i = 1; i <= c; ++i) for (j = i + 1; j <= c; ++j) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
       return c % 2 ? a[(c + 1) / 2] : (a[c / 2] + a[c / 2 + 1]) / 2
     }
     END { for (k = 1; k <= n; ++k) { s = median(v[names[k], "start"]) / 1024; p = median(v[names[k], "memory-after-pages"]) / 1024
             an = (median(anon[names[k], "memory-after-pages"]) - median(anon[names[k], "start"])) / 1024
             fi = (median(file[names[k], "memory-after-pages"]) - median(file[names[k], "start"])) / 1024
             printf "  %-22s start %6.1f  after the pages %6.1f  (%+.1f: anonymous %+.1f, files %+.1f)%s\n", names[k], s, p,
               p - s, an, fi, (p - s > 5 ? "  <- over 5 MB" : "") } }' \
  "$work/results"

echo
over="$(awk '$6 == "ok"' "$work/results" | awk '{ key = $1 " " $2 " " $5; c[key] = c[key] " " $7 }
  END { for (k in c) { n = split(c[k], v, " "); for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (v[j] + 0 < v[i] + 0) { t = v[i]; v[i] = v[j]; v[j] = t }
          m = n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2; if (m >= 16) print k } }' | sort)"
failed="$(awk '$6 != "ok"' "$work/results" | awk '{ print $1, $2, $3, $4, $5, $6 }')"
if [ -z "$over" ]; then
  echo "target: every step's longest turn under 16 ms of CPU time in the median -> met"
else
  echo "target: every step's longest turn under 16 ms of CPU time in the median -> NOT met:"
  sed 's/^/    /' <<<"$over"
fi
if [ -n "$failed" ]; then
  echo "steps that did not finish (missing: nothing to click; timeout: the window did not show what the step waits for):"
  sed 's/^/    /' <<<"$failed"
fi
if [ "$stacks" = 1 ]; then
  echo
  echo "where the turns with 16 ms of CPU time or more went (bench/stacks.py):"
  python3 "$here/bench/stacks.py" "$work"/rounds/*.stacks
fi
