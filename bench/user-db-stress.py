#!/usr/bin/env python3
"""Several engine consoles learning on one home at once, as a user's window
and consoles do: each types a learned phrase and picks it again and again.
Counts the picks the consoles acknowledged (answered "commit" for) and the
lines they printed on standard error, and compares the picks with the rise of
the phrase's count in UserData.db. With --damage, another process spoils a
page of the live database now and then (the index every keystroke reads),
waits until a console has set it aside, and counts the files set aside.

usage: user-db-stress.py BUILD [--processes N] [--picks M] [--trials T] [--damage]
"""
import argparse
import os
import random
import shutil
import sqlite3
import subprocess
import tempfile
import threading
import time

from bundles import require_dictionaries
from picking import database, phrase_uses

CODE = "nihaozhongguo"
WORD = "你好中国"


def console(build, home, commands):
    env = dict(os.environ, TAVRINI_HOME=home)
    return subprocess.run([os.path.join(build, "tools/engine/tavrini-engine")], input=commands,
                          capture_output=True, text=True, env=env)


def learn(build, home):
    """Picks the composed phrase once, so that it is a user phrase; its index in the list then."""
    shown = console(build, home, "type %s\n" % CODE).stdout.splitlines()[0].split("\t")[1:]
    console(build, home, "type %s\npick %d\n" % (CODE, shown.index(WORD)))
    shown = console(build, home, "type %s\n" % CODE).stdout.splitlines()[0].split("\t")[1:]
    return shown.index(WORD)


def spoil(path, name, rng):
    """Random bytes over the root page of `name`; the file's inode before."""
    db = sqlite3.connect("file:%s?mode=ro" % path, uri=True, timeout=10)
    try:
        root = db.execute("select rootpage from sqlite_master where name = ?", (name,)).fetchone()[0]
        size = db.execute("pragma page_size").fetchone()[0]
    finally:
        db.close()
    inode = os.stat(path).st_ino
    with open(path, "r+b") as f:
        f.seek((root - 1) * size)
        f.write(bytes(rng.getrandbits(8) for _ in range(size)))
    return inode


def trial(build, processes, picks, damage, seed):
    home = tempfile.mkdtemp(prefix="tavrini-stress-")
    try:
        index = learn(build, home)
        before = phrase_uses(home, WORD, timeout=10)
        script = ("type %s\npick %d\n" % (CODE, index)) * picks
        results = [None] * processes
        done = threading.Event()

        def run(i):
            results[i] = console(build, home, script)

        threads = [threading.Thread(target=run, args=(i,)) for i in range(processes)]
        for t in threads:
            t.start()
        events = 0
        if damage:
            rng = random.Random(seed)
            path = database(home)
            while any(t.is_alive() for t in threads):
                time.sleep(0.2)
                if not any(t.is_alive() for t in threads):
                    break
                inode = spoil(path, "LatelyUserPhraseV1_Index_Code", rng)
                events += 1
                deadline = time.time() + 30
                while os.stat(path).st_ino == inode and time.time() < deadline and any(
                        t.is_alive() for t in threads):
                    time.sleep(0.005)
                if os.stat(path).st_ino == inode:
                    # Nobody read the spoiled page before the consoles ended: no event.
                    events -= 1
                    break
        for t in threads:
            t.join()
        done.set()
        acknowledged = sum(r.stdout.count("commit\t%s\n" % WORD) for r in results)
        others = sum(r.stdout.count("commit\t") for r in results) - acknowledged
        lines = [l for r in results for l in r.stderr.splitlines()]
        set_aside = sum(1 for l in lines if ": moved aside to " in l)
        failures = [l for l in lines if ": moved aside to " not in l]
        files = len([n for n in os.listdir(os.path.dirname(database(home)))
                     if n.startswith("UserData.db.damaged-") and not n.endswith("-journal")])
        stored = phrase_uses(home, WORD, timeout=10) - before
        return dict(acknowledged=acknowledged, stored=stored, other_commits=others, events=events,
                    set_aside_lines=set_aside, set_aside_files=files, failure_lines=len(failures),
                    first_failure=failures[0] if failures else "")
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--processes", type=int, default=4)
    parser.add_argument("--picks", type=int, default=300)
    parser.add_argument("--trials", type=int, default=3)
    parser.add_argument("--damage", action="store_true")
    args = parser.parse_args()
    require_dictionaries(args.build)
    total = dict(acknowledged=0, stored=0, events=0, set_aside_files=0, failure_lines=0)
    for n in range(args.trials):
        result = trial(args.build, args.processes, args.picks, args.damage, n)
        print("trial %d: %s" % (n + 1, " ".join("%s=%s" % kv for kv in result.items())), flush=True)
        for key in total:
            total[key] += result[key]
    print("total: %d processes x %d picks x %d trials: %s" % (
        args.processes, args.picks, args.trials, " ".join("%s=%d" % kv for kv in total.items())))


if __name__ == "__main__":
    main()
