#!/usr/bin/env python3
"""How long a pick takes while other processes pick on the same home, and how
long a keystroke, a pick and a start take while another process holds the
installation lock.

    bench/picks-at-once.py [BUILD] [--processes 1,8] [--picks N] [--trials T]
    bench/picks-at-once.py [BUILD] --held [--picks N]
    bench/picks-at-once.py [BUILD] --held-files [--picks N]

BUILD is a build folder (default build/release) with its bundle. Each trial
starts from a fresh home with the bundle installed. Every engine console
(py9) then types 64426 and picks 你好 (the first candidate) N times (default
500; 10 with --held), each command sent when the answer to the one before has come: a
keystroke is "type 64426" until its "readings" line, a pick is "pick 0"
until its "assoc" line, both timed in the process that drives the console,
one such process per console, all started together. Prints, for each number
of consoles, the picks' p50, p95, p99 and longest, and how many took over
9 ms.

With --held, another process holds the installation lock of the home (an
exclusive flock on the home folder, as an installer stopped half way holds
it); with --held-files, it holds every dictionary file locked as a count
raise does. One console starts (timed until it answers its first command)
and types and picks N times; then the lock is let go and the console picks
once more. Prints the start, the longest keystroke, the first pick and the
longest of the picks after it, the pick once the lock is free, how many of
the N + 1 picks the dictionaries counted, and the lines the console printed
on standard error.
"""
import argparse
import fcntl
import multiprocessing
import os
import shutil
import subprocess
import tempfile
import time

from bundles import require_dictionaries
from picking import phrase_counts

TYPE = "type 64426\n"
PICK = "pick 0\n"


def console(build, home):
    env = dict(os.environ, TAVRINI_HOME=home, TAVRINI_BUNDLE=os.path.join(build, "bundle"))
    return subprocess.Popen([os.path.join(build, "tools", "engine", "tavrini-engine"), "--method", "py9"],
                            env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            text=True, bufsize=1)


def ask(process, command, last):
    """Sends `command` and reads its answer up to the line starting with
    `last`; returns the seconds it took."""
    begin = time.perf_counter()
    process.stdin.write(command)
    process.stdin.flush()
    while True:
        line = process.stdout.readline()
        if not line:
            raise RuntimeError("the console ended")
        if line.startswith(last):
            return time.perf_counter() - begin
        if line.startswith("error"):
            raise RuntimeError(line.strip())


def drive(build, home, picks, barrier, results):
    process = console(build, home)
    ask(process, TYPE, "readings")  # started
    barrier.wait()
    keys, chosen = [], []
    for _ in range(picks):
        keys.append(ask(process, TYPE, "readings"))
        chosen.append(ask(process, PICK, "assoc"))
    process.stdin.close()
    process.wait()
    results.put((keys, chosen))


def percentile(values, share):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(share * len(ordered)))]


def ms(seconds):
    return "%.2f" % (seconds * 1000)


def fresh_home(build, work, name):
    home = os.path.join(work, name)
    process = console(build, home)
    ask(process, TYPE, "readings")
    process.stdin.close()
    process.wait()
    return home


def at_once(build, work, processes, picks, trials):
    chosen = []
    for trial in range(trials):
        home = fresh_home(build, work, "home-%d-%d" % (processes, trial))
        barrier = multiprocessing.Barrier(processes)
        results = multiprocessing.Queue()
        workers = [multiprocessing.Process(target=drive, args=(build, home, picks, barrier, results))
                   for _ in range(processes)]
        for w in workers:
            w.start()
        for _ in workers:
            chosen.extend(results.get()[1])
        for w in workers:
            w.join()
        shutil.rmtree(home, ignore_errors=True)
    over = sum(1 for c in chosen if c > 0.009)
    print("%d consoles at once, %d picks: p50 %s ms, p95 %s ms, p99 %s ms, longest %s ms, %d over 9 ms (%.1f %%)" %
          (processes, len(chosen), ms(percentile(chosen, 0.5)), ms(percentile(chosen, 0.95)),
           ms(percentile(chosen, 0.99)), ms(max(chosen)), over, 100.0 * over / len(chosen)), flush=True)


def held(build, work, picks, files):
    home = fresh_home(build, work, "home-held")
    dictionaries = os.path.join(home, "assets", "dict")
    counted_before = phrase_counts(os.path.join(dictionaries, "py.u.v1.idx"))
    if files:
        holders = [os.open(os.path.join(dictionaries, name), os.O_RDONLY) for name in sorted(os.listdir(dictionaries))]
        what = "every dictionary file"
    else:
        holders = [os.open(home, os.O_RDONLY | os.O_DIRECTORY)]
        what = "the installation lock"
    for holder in holders:
        fcntl.flock(holder, fcntl.LOCK_EX)
    try:
        begin = time.perf_counter()
        process = console(build, home)
        start = ask(process, TYPE, "readings")
        start = time.perf_counter() - begin
        keys, chosen = [], []
        for _ in range(picks):
            keys.append(ask(process, TYPE, "readings"))
            chosen.append(ask(process, PICK, "assoc"))
    finally:
        for holder in holders:
            os.close(holder)
    ask(process, TYPE, "readings")
    free = ask(process, PICK, "assoc")
    counted = phrase_counts(os.path.join(dictionaries, "py.u.v1.idx")) - counted_before
    process.stdin.close()
    errors = process.stderr.read()
    process.wait()
    print("while another process holds %s: start %s ms, longest keystroke %s ms, "
          "first pick %s ms, longest of the picks after it %s ms (%d picks); once free, a pick %s ms, "
          "%d of %d picks counted; %d lines on standard error:" %
          (what, ms(start), ms(max(keys)), ms(chosen[0]), ms(max(chosen[1:], default=0)), picks, ms(free),
           counted, picks + 1, errors.count("\n")))
    print(errors, end="")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(root, "build", "release"))
    parser.add_argument("--processes", default="1,8")
    parser.add_argument("--picks", type=int)
    parser.add_argument("--trials", type=int, default=3)
    parser.add_argument("--held", action="store_true")
    parser.add_argument("--held-files", action="store_true")
    args = parser.parse_args()
    require_dictionaries(args.build)
    work = tempfile.mkdtemp(prefix="tavrini-picks-")
    try:
        if args.held or args.held_files:
            held(args.build, work, args.picks or 10, args.held_files)
        else:
            for processes in (int(p) for p in args.processes.split(",")):
                at_once(args.build, work, processes, args.picks or 500, args.trials)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
