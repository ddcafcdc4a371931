#!/usr/bin/env python3
"""Where the long turns of the GUI thread went, from the stack samples bench/stallhook.c takes (STALL_STACKS).

Usage: stacks.py FILE.stacks...  For each turn in each file: when it ran (and in which step of the walk, when a
FILE.steps of bench/benchwalk.cpp lies beside it), its length and CPU time, then the functions most often on the
stack (each counted once a sample: the time spent in it and in what it called) and those most often innermost
(the time spent in them alone), as shares of the turn's samples. Frames of modules that export no name for them
(the program's own code) are named by addr2line; C++ names are demangled; a frame far beyond the nearest name a
library exports (an internal function of the library) is named as lying after it.
"""

import collections
import os
import subprocess
import sys

TOP = int(os.environ.get("STACKS_TOP", "12"))
# Bytes from the nearest exported symbol beyond which a frame is named as lying after it.
FAR = 0x1000


def read_steps(path):
    steps = []
    try:
        with open(path) as steps_file:
            for line in steps_file:
                fields = line.split()
                if len(fields) >= 4 and fields[0] == "step":
                    steps.append((fields[1], int(fields[2]), int(fields[3])))
    except OSError:
        pass
    return steps


def read_turns(path):
    turns = []
    with open(path, errors="replace") as stacks_file:
        for line in stacks_file:
            line = line.rstrip("\n")
            if line.startswith("turn "):
                _, wall, length, cpu, _count = line.split()
                turns.append({"wall": int(wall), "length": int(length), "cpu": int(cpu), "samples": []})
            elif turns and line:
                frames = []
                for frame in line.split(" | "):
                    parts = frame.rsplit(" ", 3)
                    if len(parts) == 4:
                        frames.append(tuple(parts))
                turns[-1]["samples"].append(frames)
    return turns


class Names:
    """Names frames: the exported symbol where there is one, else addr2line on the module."""

    def __init__(self):
        self.cache = {}

    def resolve(self, turns):
        wanted = collections.defaultdict(set)
        for turn in turns:
            for sample in turn["samples"]:
                for module, offset, symbol, _ in sample:
                    if symbol == "-" and module != "?":
                        wanted[module].add(offset)
        for module, offsets in wanted.items():
            offsets = sorted(offsets)
            try:
                output = subprocess.run(["addr2line", "-f", "-C", "-e", module] + offsets, capture_output=True,
                                        text=True, check=False).stdout.splitlines()
            except OSError:
                output = []
            for index, offset in enumerate(offsets):
                name = output[2 * index] if 2 * index < len(output) else "??"
                self.cache[(module, offset)] = name if name != "??" else os.path.basename(module) + "+" + offset
        mangled = sorted({symbol for turn in turns for sample in turn["samples"] for _, _, symbol, _ in sample
                          if symbol.startswith("_Z")})
        if mangled:
            try:
                output = subprocess.run(["c++filt"], input="\n".join(mangled), capture_output=True, text=True,
                                        check=False).stdout.splitlines()
            except OSError:
                output = mangled
            for symbol, plain in zip(mangled, output):
                self.cache[("", symbol)] = plain

    def name(self, module, offset, symbol, distance):
        if symbol == "-":
            return self.cache.get((module, offset), os.path.basename(module) + "+" + offset)
        name = self.cache.get(("", symbol), symbol)
        # Far from the nearest exported name, the frame is more likely an internal function after it.
        if int(distance, 16) > FAR:
            name = "%s: after %s" % (os.path.basename(module), name)
        return name


def short(name, width=150):
    return name if len(name) <= width else name[:width - 3] + "..."


def main(paths):
    names = Names()
    files = [(path, read_turns(path)) for path in paths]
    names.resolve([turn for _, turns in files for turn in turns])
    for path, turns in files:
        steps = read_steps(path[: -len(".stacks")] + ".steps")
        for turn in turns:
            end = turn["wall"] + turn["length"]
            step = next((name for name, begin, finish in steps if begin <= end <= finish + 1000), "?")
            if not steps:
                step = "-"
            samples = turn["samples"]
            print("%s, step %s: a turn of %.1f ms, %.1f ms of CPU time, %d samples"
                  % (os.path.basename(path)[: -len(".stacks")], step, turn["length"] / 1000, turn["cpu"] / 1000,
                     len(samples)))
            if not samples:
                continue
            inclusive = collections.Counter()
            innermost = collections.Counter()
            outermost = []
            for sample in samples:
                named = [names.name(*frame) for frame in sample]
                for name in set(named):
                    inclusive[name] += 1
                if named:
                    innermost[named[0]] += 1
                if not outermost:
                    outermost = named
            # The frames every sample shares (the event loop down to where the turn's work divides) are named once:
            # the deepest of them.
            shared = [name for name in reversed(outermost) if inclusive[name] == len(samples)]
            if shared:
                print("  all below: %s" % short(shared[-1]))
            print("  on the stack:")
            listed = 0
            for name, count in inclusive.most_common():
                if name in shared:
                    continue
                print("    %3.0f%%  %s" % (100.0 * count / len(samples), short(name)))
                listed += 1
                if listed >= TOP:
                    break
            print("  innermost:")
            for name, count in innermost.most_common(max(4, TOP // 2)):
                print("    %3.0f%%  %s" % (100.0 * count / len(samples), short(name)))


if __name__ == "__main__":
    main(sys.argv[1:])
