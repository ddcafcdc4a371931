#!/bin/bash
# Runs inside the test machine, in this machine's root (read-only) with /run, /tmp and /var/tmp in memory: starts
# udev with the checkout's device rule, runs the command the host wrote, and leaves its exit status for the host.
set -u
work=/run/corvane-work
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export HOME=/tmp/home
mkdir -p "$HOME"

# The rule as the checkout has it, also where an installed copy of it would take its place.
mkdir -p /run/udev/rules.d
cp "$work/70-corvane.rules" /run/udev/rules.d/70-corvane.rules
if [ -e /etc/udev/rules.d/70-corvane.rules ]; then
    mount --bind /run/udev/rules.d/70-corvane.rules /etc/udev/rules.d/70-corvane.rules
fi
if ! /lib/systemd/systemd-udevd --daemon --resolve-names=never >/dev/null 2>&1; then
    echo "systemd-udevd did not start" > "$work/boot-error"
    exit 1
fi
udevadm trigger --action=add >/dev/null 2>&1
udevadm settle --timeout=120 >/dev/null 2>&1
# A device the command needs, which the kernel may find a little after the boot (vm.sh --wait-for).
wait_for="$(cat "$work/wait-for" 2>/dev/null)"
if [ -n "$wait_for" ]; then
    for _ in $(seq 1200); do
        [ -e "$wait_for" ] && break
        sleep 0.1
    done
    [ -e "$wait_for" ] || echo "kernel stage: $wait_for did not appear" >&2
    udevadm settle --timeout=120 >/dev/null 2>&1
fi

set +e
bash "$work/command"
status=$?
set -e
echo "$status" > "$work/status.part"
mv "$work/status.part" "$work/status"
udevadm control --exit >/dev/null 2>&1
exit 0
