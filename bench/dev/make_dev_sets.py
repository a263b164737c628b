#!/usr/bin/env python3
"""Makes the development sets that tavrini-engine-bench reads.

  manpages  runs of Chinese text taken from the manual pages of manpages-zh
            (/usr/share/man/zh_CN), keyed with the pinyin of their words.
  pinyin    prints the pinyin proposed for each line of Chinese on standard
            input (how the keys of the everyday set were first written; they
            were checked by hand before going into bench/sentences.txt).

The pinyin of a run comes from the phrase table and the character list of the
installed Debian data (the same sources the dictionaries are built from): the
run is cut into the fewest known words, heavier words first, and each word
takes its most frequent reading. Translation catalogues (.mo files) are never
read: a held-back set is drawn from them.

Usage: make_dev_sets.py manpages OUT_FILE [--count N] [--seed S]
       make_dev_sets.py pinyin < lines
Needs python3, opencc (the command), rime-data-luna-pinyin,
rime-data-pinyin-simp and manpages-zh.
"""

import argparse
import glob
import gzip
import random
import re
import subprocess
import sys

PHRASE_TABLE = "/usr/share/rime-data/build/luna_pinyin.table.txt"
CHAR_LIST = "/usr/share/rime-data/pinyin_simp.dict.yaml"
MAN_PAGES = "/usr/share/man/zh_CN/man*/*"
MAX_WORD = 8
RARE_WORD = 50
HAN = re.compile(r"[\u4e00-\u9fff]+")
# A few pages hold lines that went through a wrong conversion: their
# undecodable bytes stand as "?" among the characters.
GARBLED = re.compile(r"[\u4e00-\u9fff]\?|[\ufffd]")


def to_simplified(lines):
    result = subprocess.run(["opencc", "-c", "t2s.json"], input="\n".join(lines) + "\n",
                            capture_output=True, text=True, check=True)
    return result.stdout.split("\n")[:len(lines)]


def normalise(pinyin):
    return " ".join({"lve": "lue", "nve": "nue"}.get(s, s) for s in pinyin.split())


def load_words():
    """word -> (weight, pinyin) of its heaviest reading."""
    words = {}

    char_counts = {}

    def familiar(word, pinyin):
        # How usual the word's reading is, character by character: breaks
        # ties between readings of equal weight ("fa hang" / "fa xing").
        return sum(char_counts.get((c, s), 0) for c, s in zip(word, pinyin.split()))

    def offer(word, pinyin, weight):
        pinyin = normalise(pinyin)
        if len(pinyin.split()) != len(word):
            return
        key = (weight, familiar(word, pinyin))
        if word not in words or key > (words[word][0], familiar(word, words[word][1])):
            words[word] = (weight, pinyin)

    with open(CHAR_LIST, encoding="utf-8") as f:
        body = False
        for line in f:
            line = line.rstrip("\n")
            if not body:
                body = line == "..."
                continue
            fields = line.split("\t")
            if len(fields) >= 3 and fields[0] and not fields[0].startswith("#"):
                key = (fields[0], normalise(fields[1]))
                char_counts[key] = max(char_counts.get(key, 0), float(fields[2]))
                offer(fields[0], fields[1], float(fields[2]))
    rows = []
    with open(PHRASE_TABLE, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 3 and not line.startswith("#") and len(fields[0]) >= 2:
                rows.append(fields)
    simplified = to_simplified([row[0] for row in rows])
    merged = {}
    for (word, pinyin, weight), simple in zip(rows, simplified):
        if len(simple) == len(word):
            key = (simple, normalise(pinyin))
            merged[key] = merged.get(key, 0.0) + float(weight)
    for (word, pinyin), weight in merged.items():
        offer(word, pinyin, weight)
    return words


def annotate(text, words):
    """The pinyin of `text`, or None when a character has no reading."""
    # best[i]: (words used, -total weight, pinyin) for text[:i]
    best = [None] * (len(text) + 1)
    best[0] = (0, 0.0, [])
    for i in range(len(text)):
        if best[i] is None:
            continue
        for j in range(i + 1, min(len(text), i + MAX_WORD) + 1):
            entry = words.get(text[i:j])
            if entry is None:
                continue
            # Fewest words, but a long word the table barely knows counts
            # for more than one: its reading is often a guess.
            cost = 1 if j - i == 1 or entry[0] >= RARE_WORD else 2.5
            candidate = (best[i][0] + cost, best[i][1] - entry[0], best[i][2] + [entry[1]])
            if best[j] is None or candidate[:2] < best[j][:2]:
                best[j] = candidate
    return None if best[-1] is None else " ".join(best[-1][2])


def man_page_runs():
    runs = []
    for path in sorted(glob.glob(MAN_PAGES)):
        opener = gzip.open if path.endswith(".gz") else open
        try:
            with opener(path, "rt", encoding="utf-8") as f:
                text = f.read()
        except (OSError, UnicodeDecodeError):
            continue
        for line in text.split("\n"):
            if line.startswith(".\\\"") or line.startswith("'\\\""):
                continue  # roff comments
            if GARBLED.search(line):
                continue
            runs.extend(HAN.findall(line))
    return runs


def make_manpages(out, count, seed):
    words = load_words()
    seen = set()
    pool = []
    for run in man_page_runs():
        if 2 <= len(run) <= 8 and run not in seen:
            seen.add(run)
            pinyin = annotate(run, words)
            if pinyin:
                pool.append((pinyin.replace(" ", "'"), run))
    picked = random.Random(seed).sample(pool, count)
    with open(out, "w", encoding="utf-8") as f:
        f.write("# Runs of technical text from the Chinese manual pages (manpages-zh),\n")
        f.write(f"# {count} of {len(pool)} distinct runs of 2-8 characters, seed {seed}; made by\n")
        f.write("# bench/dev/make_dev_sets.py. pinyin<TAB>expected first candidate.\n")
        for pinyin, run in picked:
            f.write(f"{pinyin}\t{run}\n")
    print(f"wrote {count} runs of {len(pool)} to {out}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("what", choices=["manpages", "pinyin"])
    parser.add_argument("out", nargs="?")
    parser.add_argument("--count", type=int, default=400)
    parser.add_argument("--seed", type=int, default=19)
    args = parser.parse_args()
    if args.what == "manpages":
        if not args.out:
            parser.error("manpages needs OUT_FILE")
        make_manpages(args.out, args.count, args.seed)
    else:
        words = load_words()
        for line in sys.stdin:
            text = line.strip()
            if text:
                pinyin = annotate(text, words)
                print(f"{(pinyin or '?').replace(' ', '')}\t{text}")


if __name__ == "__main__":
    main()
