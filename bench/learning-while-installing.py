#!/usr/bin/env python3
"""Picks acknowledged and picks counted while other processes install newer archives.

    bench/learning-while-installing.py [BUILD] [LEARNERS] [TRIALS] [PICKS]

Each trial starts from a fresh home with BUILD's bundle (BUILD: build/release) installed,
then runs LEARNERS (default 3) engine consoles on that home, each picking 你好 PICKS
(default 2,000) times on the nine-key pad ("type 64426", "pick 0"), while one more process
starts the console again and again on two archives that differ (the bundle's, and the same
dictionaries with a byte changed that no reader looks at), so that every start of it
carries the learned counts into the newly extracted dictionaries and swaps them in. A pick is acknowledged
when its console answers "commit\\t你好". Afterwards the use counts of every phrase of
the installed py.u.v1.idx are added up: each acknowledged pick raised one, and nothing
else raises any. Prints, per trial and in all: picks acknowledged, counted, installs.
"""
import os
import shutil
import subprocess
import tempfile
import threading

from bundles import bench_arguments, require_dictionaries, two_bundles
from picking import phrase_counts


def main():
    args = bench_arguments(__doc__, ("LEARNERS", int, 3), ("TRIALS", int, 10), ("PICKS", int, 2000))
    build, learners, trials, picks = args.build, args.learners, args.trials, args.picks
    require_dictionaries(build)
    console = os.path.join(build, "tools", "engine", "tavrini-engine")
    work = tempfile.mkdtemp()
    try:
        bundles = two_bundles(build, work)
        all_acknowledged = all_counted = all_installs = 0
        for trial in range(trials):
            home = os.path.join(work, "home%d" % trial)
            env = [dict(os.environ, TAVRINI_HOME=home, TAVRINI_BUNDLE=b) for b in bundles]
            subprocess.run([console, "type ni"], env=env[0], check=True, stdout=subprocess.DEVNULL)
            commands = ("type 64426\npick 0\n" * picks).encode()
            running = [subprocess.Popen([console, "--method", "py9"], env=env[0], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                       for _ in range(learners)]
            outputs = [None] * learners

            def learn(k):
                outputs[k] = running[k].communicate(commands)[0].decode()

            threads = [threading.Thread(target=learn, args=(k,)) for k in range(learners)]
            for t in threads:
                t.start()
            installs = 0
            while any(t.is_alive() for t in threads):
                installs += 1
                subprocess.run([console, "type ni"], env=env[installs % 2], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
            for t in threads:
                t.join()
            acknowledged = sum(o.count("commit\t你好\n") for o in outputs)
            counted = phrase_counts(os.path.join(home, "assets", "dict", "py.u.v1.idx"))
            print("trial %d: %d picks acknowledged, %d counted, %d installs" %
                  (trial + 1, acknowledged, counted, installs), flush=True)
            all_acknowledged += acknowledged
            all_counted += counted
            all_installs += installs
        print("in all: %d learners, %d trials, %d picks acknowledged, %d counted, %d installs" %
              (learners, trials, all_acknowledged, all_counted, all_installs))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
