#!/usr/bin/env bash
# Runs a command inside a virtual machine that boots Debian's own kernel under qemu's software emulation, with
# this machine's root shared read-only, udev running, and the kernel's uhid module loaded: the simulated devices
# become real HID devices there, with real hidraw nodes and udev events.
#
#   tests/kernel/vm.sh [--timeout SECONDS] [--module NAME[,NAME...]] [--qemu ARGUMENT]... [--wait-for PATH]
#                      [--] COMMAND [ARGUMENT...]
#
# --module loads more of the kernel's modules (their dependencies first), --qemu gives qemu one more argument
# (repeat it: "--qemu -device --qemu qemu-xhci"), and CORVANE_VM_QEMU_ARGS more of them, blank separated: the
# devices a test needs besides uhid. Two of qemu's USB serial adapters, for instance:
#
#   tests/kernel/vm.sh --module xhci_pci,ftdi_sio --wait-for /sys/class/tty/ttyUSB1 \
#     --qemu -device --qemu qemu-xhci \
#     --qemu -chardev --qemu null,id=s1 --qemu -device --qemu usb-serial,always-plugged=on,chardev=s1 \
#     --qemu -chardev --qemu null,id=s2 --qemu -device --qemu usb-serial,always-plugged=on,chardev=s2 -- COMMAND
#
# The command runs once udev has handled what the kernel found at boot ("udevadm settle") and, with --wait-for,
# once PATH exists in the machine (a device the kernel finds a little after the boot; 120 s at most, then the
# command runs all the same and meets its absence).
#
# COMMAND runs as root inside the machine, in the folder this was started from, with HOME and the temporary
# folder on the machine's own memory, and with the environment variables named in CORVANE_VM_ENV (blank
# separated) passed through. Its output comes back on standard output; the exit status is its exit status.
# Anything that keeps the machine from starting (no qemu, no kernel package, a module missing) is said and
# gives 2; a machine that does not end within the time-out (1800 s by default) is stopped and gives 124.
#
# The kernel: CORVANE_VM_KERNEL may name a folder holding an unpacked Debian kernel package (boot/vmlinuz-* and
# lib/modules/*). Otherwise the package Debian's linux-image-amd64 depends on is taken from
# /opt/corvane-tools/kernel/<package> when it is unpacked there, or downloaded once with apt-get download and
# unpacked with dpkg -x into the cache folder, ${CORVANE_VM_CACHE:-~/.cache/corvane-vm}: it is never installed on
# this machine.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
timeout_s="${CORVANE_VM_TIMEOUT:-1800}"
extra_modules=()
wait_for=
qemu_extra=()
# shellcheck disable=SC2206
[ -n "${CORVANE_VM_QEMU_ARGS:-}" ] && qemu_extra=(${CORVANE_VM_QEMU_ARGS})
while [ $# -gt 0 ]; do
  case "$1" in
    --timeout) timeout_s="$2"; shift 2 ;;
    --module) IFS=, read -r -a more <<< "$2"; extra_modules+=("${more[@]}"); shift 2 ;;
    --qemu) qemu_extra+=("$2"); shift 2 ;;
    --wait-for) wait_for="$2"; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
if [ $# -eq 0 ]; then
  echo "usage: $0 [--timeout SECONDS] [--module NAME[,NAME...]] [--qemu ARGUMENT]... [--] COMMAND [ARGUMENT...]" >&2
  exit 2
fi

fail() {
  echo "kernel stage: $*" >&2
  exit 2
}

# --- what the machine needs on this one ---------------------------------------------------------------------
qemu="$(command -v qemu-system-x86_64 || true)"
[ -n "$qemu" ] || fail "qemu-system-x86_64 is not installed (scripts/install-deps.sh installs qemu-system-x86)"
busybox=/bin/busybox
# Static: the initial file system holds no libraries (ldd fails on a static program).
if [ ! -x "$busybox" ] || ! "$busybox" --list >/dev/null 2>&1 || LC_ALL=C ldd "$busybox" >/dev/null 2>&1; then
  fail "a statically linked busybox is needed at /bin/busybox (scripts/install-deps.sh installs busybox-static)"
fi
for tool in cpio modprobe depmod apt-get dpkg gzip; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
[ -x /lib/systemd/systemd-udevd ] || fail "systemd-udevd is missing (scripts/install-deps.sh installs udev)"

# --- the kernel package ----------------------------------------------------------------------------------
cache="${CORVANE_VM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/corvane-vm}"
mkdir -p "$cache"
kernel_package() {
  apt-cache depends linux-image-amd64 2>/dev/null | sed -n 's/^ *Depends: \(linux-image-[^ ]*-amd64\)$/\1/p' | head -n1
}
package="$(kernel_package)"
if [ -z "$package" ]; then
  # A machine whose package lists were never fetched.
  apt-get update -qq >/dev/null 2>&1 || true
  package="$(kernel_package)"
fi
[ -n "$package" ] || fail "Debian's package list names no kernel package (apt-cache depends linux-image-amd64)"
if [ -n "${CORVANE_VM_KERNEL:-}" ]; then
  kroot="$CORVANE_VM_KERNEL"
  ls "$kroot"/boot/vmlinuz-* >/dev/null 2>&1 || fail "no kernel in $kroot (CORVANE_VM_KERNEL)"
elif ls "/opt/corvane-tools/kernel/$package"/boot/vmlinuz-* >/dev/null 2>&1; then
  kroot="/opt/corvane-tools/kernel/$package"
else
  kroot="$cache/$package"
fi
if ! ls "$kroot"/boot/vmlinuz-* >/dev/null 2>&1; then
  echo "kernel stage: fetching $package" >&2
  rm -rf "$kroot" "$cache/download"
  mkdir -p "$cache/download"
  (cd "$cache/download" && apt-get download -o APT::Sandbox::User=root "$package" >/dev/null) \
    || fail "$package could not be downloaded from Debian's registry"
  deb="$(ls "$cache/download"/*.deb 2>/dev/null | head -n1)"
  [ -n "$deb" ] || fail "the download of $package left no package file"
  mkdir -p "$kroot.part"
  dpkg -x "$deb" "$kroot.part" || fail "$deb could not be unpacked"
  rm -rf "$cache/download"
  mv "$kroot.part" "$kroot"
fi
vmlinuz="$(ls "$kroot"/boot/vmlinuz-* | head -n1)"
kversion="${vmlinuz##*/vmlinuz-}"
[ -d "$kroot/lib/modules/$kversion" ] || fail "$package holds no modules for $kversion"
[ -f "$kroot/lib/modules/$kversion/modules.dep" ] || depmod -b "$kroot" "$kversion" \
  || fail "the module list of $kversion could not be made"

# --- the initial file system: busybox, the modules in their order, our init -----------------------------------
modules=(hid uhid hid-generic virtio_pci 9pnet_virtio 9p "${extra_modules[@]}")
initrd="$cache/initrd-$kversion-$( (cat "$here/init" "$0"; echo "$kroot ${modules[*]}") | sha1sum | cut -c1-12).cpio.gz"
if [ ! -f "$initrd" ]; then
  stage="$(mktemp -d)"
  trap 'rm -rf "$stage"' EXIT
  mkdir -p "$stage"/{bin,dev,proc,sys,modules,newroot}
  cp "$busybox" "$stage/bin/busybox"
  : > "$stage/modules/order"
  for m in "${modules[@]}"; do
    deps="$(modprobe -d "$kroot" -S "$kversion" --show-depends "$m" 2>/dev/null)" \
      || fail "the kernel package has no module $m"
    while read -r verb path _; do
      [ "$verb" = insmod ] || continue
      name="$(basename "$path")"
      grep -qx "$name" "$stage/modules/order" && continue
      cp "$path" "$stage/modules/$name"
      echo "$name" >> "$stage/modules/order"
    done <<< "$deps"
  done
  cp "$here/init" "$stage/init"
  chmod +x "$stage/init"
  (cd "$stage" && find . | cpio -o -H newc --quiet | gzip -1) > "$initrd.part"
  mv "$initrd.part" "$initrd"
  rm -rf "$stage"
  trap - EXIT
fi

# --- the run ---------------------------------------------------------------------------------------------------
work="$(mktemp -d "${TMPDIR:-/tmp}/corvane-vm.XXXXXX")"
cleanup() { rm -rf "$work"; }
trap cleanup EXIT
{
  echo "cd $(printf '%q' "$PWD")"
  for name in ${CORVANE_VM_ENV:-}; do
    if [ -n "${!name+set}" ]; then echo "export $name=$(printf '%q' "${!name}")"; fi
  done
  printf '%q ' "$@"
  echo
} > "$work/command"
printf '%s' "$wait_for" > "$work/wait-for"
# The machine keeps /tmp, /var/tmp, /run and /dev/shm in its own memory, so a checkout or build under one of them (a
# clone in /tmp) would not be there: the folder holding it, the first below that one, is shared too, read-only, and
# mounted at its own path over the machine's own.
hidden=()
if [[ "$PWD" =~ ^(/tmp|/var/tmp|/run|/dev/shm)/[^/]+ ]]; then
  hidden=(-virtfs "local,path=${BASH_REMATCH[0]},mount_tag=hidden,security_model=none,readonly=on,multidevs=remap")
  printf '%s' "${BASH_REMATCH[0]}" > "$work/hidden-path"
fi
cp "$here/guest.sh" "$work/guest.sh"
# The checkout's own device rule, which udev inside uses in place of any installed one.
cp "$here/../../packaging/udev/70-corvane.rules" "$work/70-corvane.rules"

set +e
# SeaBIOS keeps off the serial line (etc/sercon-port 0); the console's line ends lose their carriage returns.
timeout --foreground -k 10 "$timeout_s" "$qemu" \
  -machine q35,accel=tcg -cpu max -smp 2 -m 2048 \
  -nographic -no-reboot -monitor none -serial stdio -nic none -vga none \
  -fw_cfg name=etc/sercon-port,string=0 \
  -kernel "$vmlinuz" -initrd "$initrd" \
  -append "console=ttyS0 panic=-1 quiet loglevel=4" \
  -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
  -virtfs "local,path=$work,mount_tag=work,security_model=none,multidevs=remap" \
  "${hidden[@]}" "${qemu_extra[@]}" \
  </dev/null 2> >(grep -v 'fw_cfg item names' >&2) | sed -u -e 's/\r$//' -e '/reboot: Power down$/d'
qemu_status=${PIPESTATUS[0]}
set -e
if [ "$qemu_status" -eq 124 ]; then
  echo "kernel stage: the machine did not end within ${timeout_s} s" >&2
  exit 124
fi
if [ ! -f "$work/status" ]; then
  echo "kernel stage: the machine ended without running the command (qemu's status $qemu_status)" >&2
  [ -f "$work/boot-error" ] && cat "$work/boot-error" >&2
  exit 2
fi
exit "$(cat "$work/status")"
