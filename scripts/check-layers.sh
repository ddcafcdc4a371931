#!/usr/bin/env bash
# Checks that includes between the source folders point down the layers. Every quoted include of a file
# under src/, lib/ or tools/ is resolved to the folder (layer) it names; an include of a layer that the
# including layer may not use is printed, one line each, and the script fails.
#
#   scripts/check-layers.sh [root]     (root: the source tree, default the tree this script belongs to)
#
# Layers, lowest first. A layer may include itself and the layers listed for it, nothing else.
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

declare -A allowed=(
  # The value types every layer passes around (common/keys: keys, functions, macro items, play types) live
  # at the bottom, with nothing of ours below them.
  [common]=""
  [platform]="common"
  # The bootloader and DFU pieces that the firmware library and the program share (protocol codecs, the
  # DFU tool's output, the port search); the emulators decode the same wire layouts.
  [firmware]="hid/khid platform common"
  [sim]="platform common firmware"
  [hid/khid]="platform common"
  [hid]="hid/khid platform common"
  # The models drive the device through the core. The profile documents hold the key and macro values of
  # the models, and the macro files of the models are filed through the profile file helpers: the two
  # folders form one layer. The profile controller runs its routines on the device through the core, as the
  # models do.
  [models]="hid hid/khid platform common profiles"
  [profiles]="hid hid/khid platform common models"
  # The cloud backup and restore pack and unpack the profile and macro folders and apply the restored profile
  # through the profile controller on an executor of their own; the lists they replaced are reloaded through
  # the application's services. The current device is the device controller's (hid/CurrentDevice.h).
  [online]="hid hid/khid platform common profiles"
  # The drivers never name the window's models: they get what they need in their work item and hand back
  # values, which the window side applies (devices/mouse/MouseSession.h, app/MouseModelWindow.h).
  [devices]="hid hid/khid platform common profiles"
  [update]="hid hid/khid platform common profiles online firmware"
  # The library plugs the emulators of the flashing devices onto its own simulated bus when asked
  # (CORVANE_SIMULATE), as the program does.
  [lib/fwupdate]="hid/khid platform common firmware sim"
  [tools/fwupdate]="lib/fwupdate hid/khid platform common profiles online firmware"
  [app]="*"
)

# Single files a layer may include beyond its layers: the device interface and the drivers carry the models'
# item types (the key and per-key light items),
# the device controller names a new device's default profile as the profile files do (one spelling), and the
# firmware library shares the program's translator, the update program the program's log file handler and
# the update protocol.
declare -A allowed_files=(
  [hid]="profiles/ProfileNames.h models/device/FKeyLightModelItem.h models/keys/KKeyModelItem.h"
  [devices]="models/device/FKeyLightModelItem.h models/keys/KKeyModelItem.h"
  [lib/fwupdate]="app/Trans.h"
  [tools/fwupdate]="app/LogHandler.h update/UpdateProtocol.h"
)

# Single files a layer may not include though their layer is open to it: the drivers never reach the running
# application's services (tips, warnings, the window's objects); they hand back values, and the device
# controller and the key model tell the user (KBaseDevice::openWarning, the key model's results).
declare -A refused_files=(
  [devices]="common/AppServices.h"
)

# The layer of a path below the root, in $REPLY: src/hid/khid and the firmware library and tool by their
# two-level folder, every other source folder by its first level under src/. Builtins only: the check runs
# over every include of the tree, and a fork per include made it take minutes.
layer_of() {
  case "$1" in
    src/hid/khid/*) REPLY="hid/khid" ;;
    src/*/*) REPLY="${1#src/}"; REPLY="${REPLY%%/*}" ;;
    lib/fwupdate/*) REPLY="lib/fwupdate" ;;
    tools/fwupdate/*) REPLY="tools/fwupdate" ;;
    *) REPLY="" ;;
  esac
}

# A path with its "." and ".." steps taken, in $REPLY: "src/common/../app/X.h" is src/app/X.h, of the app
# layer, not of common. A path that climbs above the root keeps its leading "..", which no layer matches.
normalise() {
  local part
  local -a parts=() kept=()
  IFS=/ read -r -a parts <<<"$1"
  for part in "${parts[@]}"; do
    case "$part" in
      "" | .) ;;
      ..) if [ ${#kept[@]} -gt 0 ] && [ "${kept[-1]}" != ".." ]; then unset 'kept[-1]'; else kept+=(..); fi ;;
      *) kept+=("$part") ;;
    esac
  done
  local IFS=/
  REPLY="${kept[*]}"
}

# The file an include names, as a normalised path below the root, in $REPLY; empty when it is none of ours
# (Qt, system).
resolve() {
  local from_dir="$1" name="$2" base
  for base in "$from_dir" src lib/fwupdate; do
    if [ -f "$base/$name" ]; then normalise "$base/$name"; return; fi
  done
  REPLY=""
  case "$name" in */*) if [ -d "src/${name%%/*}" ]; then normalise "src/$name"; fi ;; esac
  return 0
}

failures=0

# Every source file's folder must have an entry.
while IFS= read -r file; do
  layer_of "$file"
  if [ -n "$REPLY" ] && [ -z "${allowed[$REPLY]+set}" ]; then
    echo "check-layers: $file: the folder '$REPLY' has no entry in scripts/check-layers.sh"
    failures=$((failures + 1))
  fi
done < <(find src lib tools -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | LC_ALL=C sort)

# Every quoted include, read in one pass: "file:line:text", in file and line order.
include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)"'
while IFS=: read -r file line text; do
  layer_of "$file"
  from="$REPLY"
  [ -n "$from" ] && [ -n "${allowed[$from]+set}" ] || continue
  [ "${allowed[$from]}" = "*" ] && continue
  [[ "$text" =~ $include_re ]] || continue
  name="${BASH_REMATCH[1]}"
  resolve "${file%/*}" "$name"
  target="$REPLY"
  [ -n "$target" ] || continue
  layer_of "$target"
  to="$REPLY"
  case " ${refused_files[$from]:-} " in
    *" ${target#src/} "*)
      echo "check-layers: $file:$line: $from may not include $name; $from may not include: ${refused_files[$from]}"
      failures=$((failures + 1))
      continue
      ;;
  esac
  [ -n "$to" ] && [ "$to" != "$from" ] || continue
  case " ${allowed[$from]} " in *" $to "*) continue ;; esac
  case " ${allowed_files[$from]:-} " in *" ${target#src/} "*) continue ;; esac
  echo "check-layers: $file:$line: $from may not include $name ($to); $from may include: ${allowed[$from]:-nothing of ours}"
  failures=$((failures + 1))
done < <(find src lib tools -type f \( -name '*.h' -o -name '*.cpp' \) -print0 2>/dev/null |
         xargs -0 -r grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
         LC_ALL=C sort -t: -k1,1 -k2,2n)

if [ "$failures" -gt 0 ]; then
  echo "check-layers: $failures forbidden include(s)"
  exit 1
fi
echo "check-layers: every include points down"
