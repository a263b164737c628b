#!/usr/bin/env python3
"""What a running engine keeps open and mapped while other processes install newer dictionaries.

    bench/replaced-dictionaries.py [BUILD] [INSTALLS]

Starts an engine console (BUILD: build/release) on a fresh home with BUILD's bundle installed
and keeps it running on the nine-key pad. INSTALLS times (default 20), another console starts
on the home with the other of two archives that differ (the bundle's, and the same
dictionaries with a byte changed that no reader looks at), so that its start installs that
archive, replacing every dictionary file; then the running console types 64426, picks 你好
(a pick raises its count in the dictionaries, which maps the installed files first) and types
64426 again, so that the list on screen is one of the installed files. For each installation
it prints the running console's open descriptors (/proc/PID/fd) and its mappings of deleted
files (lines of /proc/PID/maps that end in "(deleted)"), once the other process installed and
again after the pick.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from bundles import bench_arguments, require_dictionaries, two_bundles


def counts(pid):
    descriptors = len(os.listdir("/proc/%d/fd" % pid))
    with open("/proc/%d/maps" % pid) as maps:
        deleted = sum(1 for line in maps if line.rstrip().endswith("(deleted)"))
    return descriptors, deleted


def run(console, commands):
    """Sends `commands` and reads the answers up to the echo of an unknown command."""
    console.stdin.write((commands + "sync\n").encode())
    console.stdin.flush()
    answers = []
    while True:
        line = console.stdout.readline().decode()
        if not line or line.startswith('error\tunknown command "sync"'):
            return answers
        answers.append(line)


def main():
    args = bench_arguments(__doc__, ("INSTALLS", int, 20))
    build, installs = args.build, args.installs
    require_dictionaries(build)
    program = os.path.join(build, "tools", "engine", "tavrini-engine")
    work = tempfile.mkdtemp()
    try:
        bundles = two_bundles(build, work)
        home = os.path.join(work, "home")
        env = [dict(os.environ, TAVRINI_HOME=home, TAVRINI_BUNDLE=b) for b in bundles]
        console = subprocess.Popen([program, "--method", "py9"], env=env[0], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        round_ = "type 64426\npick 0\ntype 64426\n"
        run(console, round_)
        print("started: %d descriptors, %d mappings of deleted files" % counts(console.pid), flush=True)
        for k in range(1, installs + 1):
            subprocess.run([program, "type ni"], env=env[k % 2], check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            installed = counts(console.pid)
            answers = run(console, round_)
            if not any(line.startswith("commit\t你好") for line in answers):
                sys.exit("the pick of 你好 was not committed: %r" % answers)
            print("installation %d: %d descriptors, %d mappings of deleted files; after the pick: %d, %d" %
                  ((k,) + installed + counts(console.pid)), flush=True)
        console.stdin.close()
        console.wait()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
