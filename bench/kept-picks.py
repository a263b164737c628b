#!/usr/bin/env python3
"""Whether every pick an engine console acknowledged is written while its
writes fail for a while: another process taking the user database between
picks, a full file system, a folder that may not be written, a process out
of descriptors as another lets go of the installation lock. Needs root (a
small tmpfs and a read-only bind mount stand for the full and the read-only
home) and the sqlite3 shell and prlimit.

    bench/kept-picks.py [BUILD] flapping [--processes 1,8] [--picks N] [--trials T]
    bench/kept-picks.py [BUILD] full | read-only | descriptors

flapping: each console (py26) types nihaozhongguo and picks the learned
sentence N times (default 200) while a sqlite3 shell takes the database with
BEGIN EXCLUSIVE for 1.5 s, lets go for 0.5 s, and again; prints the picks
acknowledged, the rise of the sentence's count, and the lines said.

full, read-only: a console picks the sentence once, the shell holds the
database while it picks 44 times more (kept), the user folder is filled up
(or made read-only), the shell lets go, a pick (the kept ones fail), room is
made (or the folder writable), and one pick more. Prints the rise of the
count (of 46) and the lines said.

descriptors: another process holds the installation lock while a console
(py9) picks 你好 10 times; the console's descriptors are lowered to 3 as the
lock is let go, it picks once, the limit goes back and it picks once more.
Prints how many of the 12 the dictionaries counted, and the lines said.
"""
import argparse
import fcntl
import os
import shutil
import sqlite3
import subprocess
import tempfile
import threading
import time

from picking import answer, database, hold, let_go, phrase_counts, phrase_uses

CODE = "nihaozhongguo"
WORD = "你好中国"


class Console:
    def __init__(self, build, home, method):
        env = dict(os.environ, TAVRINI_HOME=home, TAVRINI_BUNDLE=os.path.join(build, "bundle"))
        self.process = subprocess.Popen([os.path.join(build, "tools", "engine", "tavrini-engine"), "--method",
                                         method], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, bufsize=1)
        self.ask("method " + method)

    def ask(self, command):
        return answer(self.process, command)

    def pick_sentence(self):
        shown = self.ask("type " + CODE)[0].split("\t")[1:]
        return any(l.startswith("commit\t" + WORD) for l in self.ask("pick %d" % shown.index(WORD)))

    def close(self):
        self.process.stdin.close()
        self.process.wait()
        return self.process.stderr.read()


def uses(home):
    return phrase_uses(home, WORD, timeout=30)


def fresh_home(build, work, name):
    home = os.path.join(work, name)
    Console(build, home, "py26").close()
    return home


def report(what, stored, of, said):
    lines = said.splitlines()
    # What a console said it lost as it ended, still held: "N picks kept for it are lost".
    told_lost = sum(int(l.split(": ")[-1].split()[0]) for l in lines if l.endswith(" kept for it are lost")
                    or l.endswith(" kept for it is lost"))
    print("%s: %d of %d picks stored, %d said lost at the end, %d lost unsaid; %d lines on standard error" %
          (what, stored, of, told_lost, of - stored - told_lost, len(lines)), flush=True)
    for line in sorted(set(lines)):
        print("  " + line)


def flapping(build, work, processes, picks, trials):
    for trial in range(trials):
        home = fresh_home(build, work, "flapping-%d-%d" % (processes, trial))
        first = Console(build, home, "py26")
        first.pick_sentence()
        said = first.close()
        before = uses(home)
        done = threading.Event()

        def flap():
            while not done.is_set():
                shell = hold(database(home), "BEGIN EXCLUSIVE;")
                done.wait(1.5)
                let_go(shell)
                done.wait(0.5)

        holder = threading.Thread(target=flap)
        results = [None] * processes

        def run(i):
            console = Console(build, home, "py26")
            acknowledged = sum(1 for _ in range(picks) if console.pick_sentence())
            results[i] = (acknowledged, console.close())

        workers = [threading.Thread(target=run, args=(i,)) for i in range(processes)]
        holder.start()
        for w in workers:
            w.start()
        for w in workers:
            w.join()
        done.set()
        holder.join()
        acknowledged = sum(r[0] for r in results)
        said += "".join(r[1] for r in results)
        report("flapping holder, %d consoles, trial %d" % (processes, trial + 1), uses(home) - before,
               acknowledged, said.replace(home, "HOME"))
        shutil.rmtree(home, ignore_errors=True)


def run(command):
    subprocess.run(command, check=True)


def passing(build, work, how):
    home = fresh_home(build, work, "passing-" + how)
    folder = os.path.dirname(database(home))
    mounted = None
    if how == "full":
        # The user folder on a file system of its own, a little larger than what it holds.
        saved = folder + ".saved"
        shutil.copytree(folder, saved)
        run(["mount", "-t", "tmpfs", "-o", "size=4m", "tmpfs", folder])
        mounted = folder
        for name in os.listdir(saved):
            shutil.copy2(os.path.join(saved, name), folder)
    console = Console(build, home, "py26")
    try:
        console.pick_sentence()
        before = uses(home)
        shell = hold(database(home), "BEGIN EXCLUSIVE;")
        for _ in range(44):
            console.pick_sentence()
        if how == "full":
            filler = os.path.join(folder, "filler")
            subprocess.run(["dd", "if=/dev/zero", "of=" + filler, "bs=64k"], stderr=subprocess.DEVNULL)
        else:
            run(["mount", "--bind", folder, folder])
            mounted = folder
            run(["mount", "-o", "remount,ro,bind", folder])
        let_go(shell)
        console.pick_sentence()
        if how == "full":
            os.remove(filler)
        else:
            run(["umount", folder])
            mounted = None
        console.pick_sentence()
        stored = uses(home) - before
        said = console.close()
        console = None
        report("%s, then freed" % how, stored, 46, said.replace(home, "HOME"))
    finally:
        if console is not None:
            console.close()
        if mounted is not None:
            run(["umount", "-l", mounted])
        shutil.rmtree(home, ignore_errors=True)


def descriptors(build, work):
    home = fresh_home(build, work, "descriptors")
    tree = os.path.join(home, "assets", "dict", "py.u.v1.idx")
    before = phrase_counts(tree)
    console = Console(build, home, "py9")
    holder = os.open(home, os.O_RDONLY | os.O_DIRECTORY)
    fcntl.flock(holder, fcntl.LOCK_EX)
    for _ in range(10):
        console.ask("type 64426")
        console.ask("pick 0")
    console.ask("type 64426")
    run(["prlimit", "--pid", str(console.process.pid), "--nofile=3:"])
    os.close(holder)
    console.ask("pick 0")
    run(["prlimit", "--pid", str(console.process.pid), "--nofile=1024:"])
    console.ask("type 64426")
    console.ask("pick 0")
    counted = phrase_counts(tree) - before
    said = console.close()
    report("descriptors lowered as the installation lock is let go", counted, 12, said.replace(home, "HOME"))
    shutil.rmtree(home, ignore_errors=True)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(root, "build", "release"))
    parser.add_argument("scenario", choices=["flapping", "full", "read-only", "descriptors"])
    parser.add_argument("--processes", default="1,8")
    parser.add_argument("--picks", type=int, default=200)
    parser.add_argument("--trials", type=int, default=3)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="tavrini-kept-")
    try:
        if args.scenario == "flapping":
            for processes in [int(p) for p in args.processes.split(",")]:
                flapping(args.build, work, processes, args.picks, args.trials)
        elif args.scenario == "descriptors":
            descriptors(args.build, work)
        else:
            passing(args.build, work, args.scenario)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
