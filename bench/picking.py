"""What the benchmarks that pick through the engine console share: its answers, the user
database (where it is, a phrase's uses, held as an outside SQLite shell holds it) and the
use counts in a phrase tree file."""
import os
import sqlite3
import struct
import subprocess


def answer(process, command):
    """The lines of the console's answer to `command`; a bad command after it marks its end."""
    process.stdin.write(command + "\nend-of-answer\n")
    process.stdin.flush()
    lines = []
    while True:
        line = process.stdout.readline()
        if not line or line.startswith('error\tunknown command "end-of-answer"'):
            return lines
        lines.append(line.rstrip("\n"))


def database(home):
    return os.path.join(home, "assets", "user", "MB", "UserData.db")


def phrase_uses(home, word, timeout):
    """The uses of `word` as the list shows them (a phrase never picked since it was learned
    counts 1), 0 for none; waits up to `timeout` seconds for a writer."""
    db = sqlite3.connect("file:%s?mode=ro" % database(home), uri=True, timeout=timeout)
    try:
        row = db.execute("select max(max(ifnull(Freq, 0), 1)) from PinYinUserPhraseV2 where Word = ?",
                         (word,)).fetchone()
        return row[0] or 0
    finally:
        db.close()


def hold(path, statement):
    """An sqlite3 shell that has run `statement` (such as "BEGIN EXCLUSIVE;") on the database at
    `path` and holds it until let_go."""
    shell = subprocess.Popen(["sqlite3", path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    shell.stdin.write(".bail on\n.timeout 10000\n%s\nselect 'held';\n" % statement)
    shell.stdin.flush()
    while shell.stdout.readline().strip() != "held":  # the answer of a select that holds it
        pass
    return shell


def let_go(shell):
    shell.stdin.write("ROLLBACK;\n.quit\n")
    shell.stdin.close()
    shell.wait()


def phrase_counts(path):
    """The sum of the use counts of every entry of a phrase tree file."""
    data = open(path, "rb").read()[16:]
    total = 0

    def children(at, limit):
        count = data[at]
        start = at + 1 + 4 * count
        for k in range(count):
            size = struct.unpack_from("<I", data, at + 1 + 4 * k)[0]
            yield start, start + size
            start += size

    stack = list(children(0, len(data)))
    while stack:
        begin, end = stack.pop()
        entries = struct.unpack_from("<H", data, begin + 2)[0]
        at = begin + 4
        for _ in range(entries):
            n = data[at]
            total += struct.unpack_from("<H", data, at + 3)[0]
            at += 13 + 2 * n
        stack.extend(children(at, end))
    return total
