#!/usr/bin/env python3
"""Starts of the engine console in fresh processes, and archives of many entries.

    bench/archive-entries.py [BUILD] [RUNS] [ENTRIES...]

Times BUILD/tools/engine/tavrini-engine 'type ni' (BUILD: build/release) in a fresh
process: the first start on an empty home, which installs BUILD's bundle, a later start on
that home, and an update start, which installs a differing archive over it (the same
dictionaries with a byte changed that no reader looks at: the counts are carried into the
newly extracted files and the folders swapped); then the first start with archives that
hold the bundle's entries and ENTRIES (default 1000 2000 4000) more empty files, each
listed, as a damaged or hostile archive might. Prints the median of RUNS (default 5) runs
of each, in milliseconds of wall-clock time; the cost of the extra entries must grow with
their number. Every installation syncs its files and folders, so the figures depend on the
file system: the homes lie in BUILD, whose file system the first line names.
"""
import os
import shutil
import statistics
import subprocess
import tempfile
import time
import zipfile

from bundles import bench_arguments, require_dictionaries, two_bundles


def timed_start(console, home, bundle):
    env = dict(os.environ, TAVRINI_HOME=home, TAVRINI_BUNDLE=bundle)
    start = time.perf_counter()
    subprocess.run([console, "type ni"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return 1000 * (time.perf_counter() - start)


def with_extra_entries(source, target, count):
    with zipfile.ZipFile(source) as original, zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as out:
        listing = original.read("assets/files.lst").decode()
        for info in original.infolist():
            if info.filename != "assets/files.lst":
                out.writestr(info, original.read(info))
        for i in range(count):
            name = "assets/extra/%d" % i
            out.writestr(name, b"")
            listing += "0 %s\n" % name
        out.writestr("assets/files.lst", listing)


def main():
    args = bench_arguments(__doc__, ("RUNS", int, 5), ("ENTRIES", int, [1000, 2000, 4000], "*"))
    build, runs, counts = args.build, args.runs, args.entries
    require_dictionaries(build)
    console = os.path.join(build, "tools", "engine", "tavrini-engine")
    bundle = os.path.join(build, "bundle")
    work = tempfile.mkdtemp(dir=build)
    try:
        kind = subprocess.run(["findmnt", "-n", "-o", "FSTYPE,SOURCE", "-T", work], capture_output=True, text=True)
        print("homes in %s (%s)" % (work, kind.stdout.strip() or "file system unknown"))
        updated = two_bundles(build, work)[1]
        first, later, update = [], [], []
        for run in range(runs):
            home = os.path.join(work, "home")
            shutil.rmtree(home, ignore_errors=True)
            first.append(timed_start(console, home, bundle))
            later.append(timed_start(console, home, bundle))
            update.append(timed_start(console, home, updated))
        print("first start %.1f ms, later start %.1f ms, update start %.1f ms"
              % (statistics.median(first), statistics.median(later), statistics.median(update)), flush=True)
        for count in counts:
            extra = os.path.join(work, "bundle%d" % count)
            os.makedirs(extra)
            with_extra_entries(os.path.join(bundle, "assets.zip"), os.path.join(extra, "assets.zip"), count)
            times = []
            for run in range(runs):
                home = os.path.join(work, "home")
                shutil.rmtree(home, ignore_errors=True)
                times.append(timed_start(console, home, extra))
            print("first start with %d more entries %.1f ms" % (count, statistics.median(times)), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
