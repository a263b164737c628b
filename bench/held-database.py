#!/usr/bin/env python3
"""The engine console while an outside SQLite shell holds UserData.db, as a
user inspecting the file would, in each of the ways a shell holds it: a write
transaction taken at once (`BEGIN IMMEDIATE`) or by a first write (`BEGIN;
insert ...`), a read left open (`BEGIN; select ...`), and an exclusive
transaction (`BEGIN EXCLUSIVE`). How long each keystroke and each pick of
consoles that were running already take, how long a console started
meanwhile takes to show its first list, on the letter keyboard and on the
nine-key pad, and whether the picks made meanwhile are learned: the sentence
picked once before, five times while held and once after, should count 7.
Needs the sqlite3 shell (apt-get install sqlite3).

usage: held-database.py BUILD [--rounds N]
"""
import argparse
import os
import shutil
import sqlite3
import statistics
import subprocess
import tempfile
import time

from bundles import require_dictionaries
from picking import answer, hold, let_go

SENTENCE = "nihaozhongguo"
WORD = "你好中国"


def engine(build):
    return os.path.join(build, "tools/engine/tavrini-engine")


class Console:
    """A console that runs commands one at a time and says how long each took."""

    def __init__(self, build, home, method):
        self.process = subprocess.Popen([engine(build), "--method", method], stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                        env=dict(os.environ, TAVRINI_HOME=home))
        # Started (the answer comes after the start) and idle.
        self.ask("method " + method)

    def ask(self, command):
        """Seconds until the answer is complete, and its lines. A bad command
        after it marks the end of the answer."""
        start = time.monotonic()
        lines = answer(self.process, command)
        return time.monotonic() - start, lines

    def close(self):
        self.process.stdin.close()
        self.process.wait()
        return self.process.stderr.read()


def first_list(build, home, method, code):
    """Seconds from the start of a console to its first list."""
    start = time.monotonic()
    process = subprocess.Popen([engine(build), "--method", method], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                               env=dict(os.environ, TAVRINI_HOME=home))
    process.stdin.write("type %s\n" % code)
    process.stdin.flush()
    line = process.stdout.readline()
    seconds = time.monotonic() - start
    process.stdin.close()
    process.wait()
    assert line.startswith("cands\t"), line
    return seconds


WAYS = {
    "BEGIN IMMEDIATE": "BEGIN IMMEDIATE;",
    "BEGIN; insert": "BEGIN; insert into PinYinUserPhraseV2(Word) values ('held');",
    "BEGIN; select": "BEGIN; select count(*) from PinYinUserPhraseV2;",
    "BEGIN EXCLUSIVE": "BEGIN EXCLUSIVE;",
}


def uses(database):
    with sqlite3.connect(database) as db:
        row = db.execute("select Freq from PinYinUserPhraseV2 where Word = ?", (WORD,)).fetchone()
    return None if row is None else row[0]


def pick_sentence(console):
    _, answer = console.ask("type " + SENTENCE)
    return console.ask("pick %d" % answer[0].split("\t")[1:].index(WORD))[0]


def round_(build, way, times, said):
    home = tempfile.mkdtemp(prefix="tavrini-held-")
    database = os.path.join(home, "assets/user/MB/UserData.db")
    try:
        letters = Console(build, home, "py26")
        nine = Console(build, home, "py9")
        # The sentence is learned once, so that the user rows hold it.
        pick_sentence(letters)
        shell = hold(database, WAYS[way])
        for end in range(1, len(SENTENCE) + 1):
            times["keystroke py26"].append(letters.ask("type " + SENTENCE[:end])[0])
        for digit in "64426":
            times["keystroke py9"].append(nine.ask("type " + digit)[0])
        for _ in range(5):
            times["pick py26"].append(pick_sentence(letters))
            nine.ask("type 64426")
            times["pick py9"].append(nine.ask("pick 0")[0])
        times["first list py26 (type nihao)"].append(first_list(build, home, "py26", "nihao"))
        times["first list py9 (type 64426)"].append(first_list(build, home, "py9", "64426"))
        let_go(shell)
        times["pick py26 once free"].append(pick_sentence(letters))
        times["uses of the sentence (of 7)"].append(uses(database))
        for console in (letters, nine):
            lines = console.close().replace(home, "HOME").splitlines()
            times["lines on stderr"].append(len(lines))
            for line in lines:
                said.add(line)
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    require_dictionaries(args.build)
    if shutil.which("sqlite3") is None:
        raise SystemExit("held-database.py: needs the sqlite3 shell")
    for way in WAYS:
        times = {key: [] for key in ("keystroke py26", "keystroke py9", "pick py26", "pick py9",
                                     "first list py26 (type nihao)", "first list py9 (type 64426)",
                                     "pick py26 once free", "uses of the sentence (of 7)",
                                     "lines on stderr")}
        said = set()
        for _ in range(args.rounds):
            round_(args.build, way, times, said)
        print("held with %s:" % way)
        for key, values in times.items():
            if key in ("lines on stderr", "uses of the sentence (of 7)"):
                print("  %-30s %s" % (key, values))
            else:
                print("  %-30s median %.3f s, longest %.3f s (%d)" % (key, statistics.median(values),
                                                                    max(values), len(values)))
        for line in sorted(said):
            print("  said: " + line)


if __name__ == "__main__":
    main()
