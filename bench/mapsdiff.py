#!/usr/bin/env python3
"""What the resident memory grew by between two steps of a walk, mapping by mapping.

Usage: bench/mapsdiff.py BEFORE.smaps AFTER.smaps [LINES]

Reads two copies of /proc/PID/smaps (bench/walk.sh with MAPS=1 keeps one per step) and prints, for every mapped file
and for the anonymous memory (the heap, the other anonymous mappings together), the resident and anonymous KB after
the second against the first, largest change first; then the totals.
"""
import collections
import sys


def read(path):
    """Resident and anonymous KB by the name of what is mapped."""
    rss = collections.Counter()
    anon = collections.Counter()
    name = None
    with open(path, encoding="utf-8", errors="replace") as smaps:
        for line in smaps:
            fields = line.split()
            if not fields:
                continue
            if "-" in fields[0] and not fields[0].endswith(":"):
                # A mapping's first line: address range, permissions, offset, device, inode, then its name, if any.
                name = " ".join(fields[5:]) or "[anonymous]"
                if name.startswith("/memfd:"):
                    name = "[memfd]"
            elif fields[0] == "Rss:":
                rss[name] += int(fields[1])
            elif fields[0] == "Anonymous:":
                anon[name] += int(fields[1])
    return rss, anon


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    lines = int(sys.argv[3]) if len(sys.argv) > 3 else 25
    rss_a, anon_a = read(sys.argv[1])
    rss_b, anon_b = read(sys.argv[2])
    names = set(rss_a) | set(rss_b)
    changes = sorted(names, key=lambda n: -abs(rss_b[n] - rss_a[n]))
    print("%9s %9s %9s  %s" % ("RSS KB", "+RSS", "+anon", "mapping"))
    for name in changes[:lines]:
        grown = rss_b[name] - rss_a[name]
        if grown == 0:
            break
        print("%9d %+9d %+9d  %s" % (rss_b[name], grown, anon_b[name] - anon_a[name], name))
    total_a, total_b = sum(rss_a.values()), sum(rss_b.values())
    print("%9d %+9d %+9d  (all)" % (total_b, total_b - total_a, sum(anon_b.values()) - sum(anon_a.values())))
    return 0


if __name__ == "__main__":
    sys.exit(main())
