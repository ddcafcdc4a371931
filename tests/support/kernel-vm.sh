#!/usr/bin/env bash
# Runs one command as root on a Linux kernel of its own, so that a test meets what a kernel does with devices
# this machine does not have (a USB serial adapter, say): Debian's kernel under qemu (software emulation where
# there is no KVM), with this machine's root file system shared read-only over 9p, booted from a small
# initramfs of busybox and the modules asked for.
#
#   kernel-vm.sh <folder> <modules> <wait-for> [qemu arguments ...] -- <command> [arguments ...]
#
#   folder     an empty folder of the caller's, shared read-write with the guest, where it is /tmp/vm; the
#              command's output is written to <folder>/output, its exit status to <folder>/status and the
#              kernel's console to <folder>/console
#   modules    kernel modules to load besides those of the file share, comma separated ("xhci_pci,ftdi_sio");
#              their dependencies are loaded first
#   wait-for   a path that must exist in the guest (under /sys) before the command runs: the device the command
#              needs, which the kernel finds a little after the boot; "-" for none
#   qemu arguments   the devices of the machine ("-device qemu-xhci -device usb-serial,...")
#
# The command runs in the guest with HOME and TMPDIR in memory, the working folder it was given here if the
# guest can reach it. The script ends with the command's exit status, or 125 with the reason on stderr when the
# machine could not be booted or the command not run.
#
# The kernel: CORVANE_VM_KERNEL names a folder holding an unpacked Debian kernel package (boot/vmlinuz-* and
# lib/modules/*); by default /opt/corvane-tools/kernel/current, which scripts/install-deps.sh downloads and
# unpacks (never installs). CORVANE_VM_TIMEOUT bounds the whole run in seconds (default 900).
set -euo pipefail

fail() {
  echo "kernel-vm.sh: $*" >&2
  exit 125
}

[ $# -ge 4 ] || fail "usage: kernel-vm.sh <folder> <modules> <wait-for> [qemu arguments] -- <command>"
folder="$(cd "$1" && pwd)" || fail "no folder '$1'"
modules="$2"
wait_for="$3"
shift 3
qemu_args=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  qemu_args+=("$1")
  shift
done
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || fail "no command to run"

kernel_dir="${CORVANE_VM_KERNEL:-/opt/corvane-tools/kernel/current}"
command -v qemu-system-x86_64 >/dev/null || fail "qemu-system-x86_64 is missing (scripts/install-deps.sh installs it)"
command -v modinfo >/dev/null || fail "modinfo is missing (kmod; scripts/install-deps.sh installs it)"
command -v cpio >/dev/null || fail "cpio is missing (scripts/install-deps.sh installs it)"
busybox=/bin/busybox
# Static: the initramfs holds no libraries.
if ! "$busybox" --list >/dev/null 2>&1 || ldd "$busybox" >/dev/null 2>&1; then
  fail "a static busybox is missing at $busybox (busybox-static; scripts/install-deps.sh installs it)"
fi
vmlinuz="$(ls "$kernel_dir"/boot/vmlinuz-* 2>/dev/null | head -n 1)"
[ -n "$vmlinuz" ] || fail "no kernel in $kernel_dir (scripts/install-deps.sh unpacks Debian's; CORVANE_VM_KERNEL names another)"
release="${vmlinuz##*/vmlinuz-}"
module_root="$kernel_dir/lib/modules/$release"
[ -d "$module_root" ] || fail "no modules of kernel $release in $kernel_dir"

# The initramfs: busybox, the modules in the order their dependencies need, and the init below.
initrd_root="$(mktemp -d)"
trap 'rm -rf "$initrd_root"' EXIT
mkdir -p "$initrd_root/bin" "$initrd_root/modules"
cp "$busybox" "$initrd_root/bin/busybox"
declare -A loaded=()
count=10
add_module() {
  local name="${1//-/_}"
  [ -n "${loaded[$name]:-}" ] && return 0
  local file
  file="$(find "$module_root/kernel" \( -name "$name.ko" -o -name "${name//_/-}.ko" \) -print -quit)"
  [ -n "$file" ] || fail "kernel $release has no module $name"
  loaded[$name]=1
  local dependency
  for dependency in $(modinfo -F depends "$file" | tr ',' ' '); do
    add_module "$dependency"
  done
  cp "$file" "$initrd_root/modules/$count-$name.ko"
  count=$((count + 1))
}
for module in virtio_pci 9pnet_virtio 9p ${modules//,/ }; do
  add_module "$module"
done

# The command, as the guest runs it: in the folder it was started from, output and status into the share.
{
  echo "export HOME=/tmp/home TMPDIR=/tmp"
  echo "mkdir -p /tmp/home"
  printf 'cd %q 2>/dev/null || cd /\n' "$PWD"
  printf '%q ' "$@"
  echo
} > "$folder/command"

cat > "$initrd_root/init" <<EOF
#!/bin/busybox sh
/bin/busybox --install -s /bin
mkdir -p /proc /sys /dev /root
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for module in /modules/*.ko; do
  insmod "\$module" || echo "kernel-vm: the module \$module did not load"
done
if mount -t 9p -o trans=virtio,version=9p2000.L,ro,cache=loose hostroot /root; then
  mount -t proc proc /root/proc
  mount -t sysfs sys /root/sys
  mount -o bind /dev /root/dev
  mount -t tmpfs tmp /root/tmp
  mount -t tmpfs run /root/run
  mkdir -p /root/tmp/vm
  mount -t 9p -o trans=virtio,version=9p2000.L work /root/tmp/vm
  waited=0
  while [ "$wait_for" != "-" ] && [ ! -e "$wait_for" ] && [ \$waited -lt 1200 ]; do
    sleep 0.1
    waited=\$((waited + 1))
  done
  [ "$wait_for" = "-" ] || [ -e "$wait_for" ] || echo "kernel-vm: $wait_for did not appear" > /root/tmp/vm/output
  chroot /root /bin/sh /tmp/vm/command >> /root/tmp/vm/output 2>&1
  echo \$? > /root/tmp/vm/status
  sync
else
  echo "kernel-vm: the root file system could not be mounted"
fi
poweroff -f
EOF
chmod +x "$initrd_root/init"
(cd "$initrd_root" && find . | cpio -o -H newc --quiet | gzip -1) > "$folder/initrd.gz"
rm -f "$folder/output" "$folder/status"

accel=tcg
if [ -w /dev/kvm ]; then accel=kvm:tcg; fi
timeout "${CORVANE_VM_TIMEOUT:-900}" qemu-system-x86_64 -machine accel=$accel -m 1024 -smp 2 \
  -nographic -no-reboot -net none \
  -kernel "$vmlinuz" -initrd "$folder/initrd.gz" -append "console=ttyS0 loglevel=4 panic=-1" \
  -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
  -virtfs "local,path=$folder,mount_tag=work,security_model=none" \
  "${qemu_args[@]}" > "$folder/console" 2>&1 < /dev/null || true
[ -f "$folder/status" ] || fail "the machine ended without running the command (its console: $folder/console)"
exit "$(cat "$folder/status")"
