#!/usr/bin/env python3
"""Cost per command of one long run of the keyboard simulator.

    bench/simulator-long-run.py [BUILD] [COMMANDS] [CYCLE_FILE]

Feeds COMMANDS (default 1,000,000) commands to BUILD/tools/keyboard/tavrini-keyboard
(BUILD: build/release) on its standard input, repeating the taps of CYCLE_FILE (one
command a line; by default: type "nihao" on the nine-key pad, pick the first candidate,
then the first association word, and delete both words), and prints the time per
command of each tenth of the run, in wall-clock time and in the simulator's processor
time (steadier on a busy machine). A "wait 0" after each tenth marks its end (the
cycle itself must not use "wait 0"). The run uses a fresh home in a temporary
folder, with the build's bundle.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from bundles import bench_arguments, require_dictionaries

DEFAULT_CYCLE = ["key 6", "key 4", "key 4", "key 2", "key 6", "cand 0", "cand 0",
                 "key ⌫", "key ⌫", "key ⌫", "key ⌫"]


def main():
    args = bench_arguments(__doc__, ("COMMANDS", int, 1_000_000), ("CYCLE_FILE", str, None))
    build, total = args.build, args.commands
    require_dictionaries(build)
    cycle = DEFAULT_CYCLE
    if args.cycle_file is not None:
        with open(args.cycle_file, encoding="utf-8") as f:
            cycle = [l.strip() for l in f if l.strip() and not l.startswith("#")]
    home = tempfile.mkdtemp()
    env = dict(os.environ, TAVRINI_HOME=home, TAVRINI_BUNDLE=os.path.join(build, "bundle"))
    simulator = subprocess.Popen([os.path.join(build, "tools", "keyboard", "tavrini-keyboard")],
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env)

    tenth = max(1, total // 10)

    def feed():
        # Written in blocks: one write a command would cost more than the commands.
        block = []
        for sent in range(total):
            block.append(cycle[sent % len(cycle)])
            if (sent + 1) % tenth == 0:
                block.append("wait 0")
            if len(block) >= 4096:
                simulator.stdin.write(("\n".join(block) + "\n").encode())
                block = []
        simulator.stdin.write(("\n".join(block) + "\n").encode())
        simulator.stdin.close()

    # The first answer marks the start: the keyboard's start-up is not a command.
    threading.Thread(target=feed, daemon=True).start()
    errors, longest_host = 0, 0
    ticks = os.sysconf("SC_CLK_TCK")

    def cpu():
        with open(f"/proc/{simulator.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / ticks

    start = None
    marks = []
    for line in simulator.stdout:
        if start is None:
            start = (time.perf_counter(), cpu())
        if line.startswith(b"host\t"):
            longest_host = max(longest_host, len(line))
        elif line == b"waited\t0\n":
            marks.append((time.perf_counter(), cpu()))
        elif line.startswith(b"error\t"):
            errors += 1
    simulator.wait()
    shutil.rmtree(home, ignore_errors=True)
    previous = start
    for i, mark in enumerate(marks):
        wall = (mark[0] - previous[0]) / tenth * 1000
        processor = (mark[1] - previous[1]) / tenth * 1000
        print(f"tenth {i + 1}: {wall:.3f} ms a command, {processor:.3f} ms of processor time")
        previous = mark
    print(f"commands: {total}  errors: {errors}  longest host line: {longest_host} bytes")
    return 0 if errors == 0 and len(marks) == total // tenth else 1


if __name__ == "__main__":
    sys.exit(main())
