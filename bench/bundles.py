"""Bundles for the benchmarks in which other processes install newer dictionaries."""
import os
import shutil
import subprocess


def two_bundles(build, work):
    """BUILD's bundle and a second one in WORK whose archive differs from it: the same
    dictionaries with a byte changed that no reader looks at (the reserved byte of the first
    node of wb.idx), so that installing one over the other carries the learned counts into
    newly extracted files and swaps them in."""
    dictionaries = os.path.join(work, "dict")
    shutil.copytree(os.path.join(build, "dict"), dictionaries)
    with open(os.path.join(dictionaries, "wb.idx"), "r+b") as wubi:
        children = wubi.read(17)[16]
        wubi.seek(17 + 4 * children)
        wubi.write(b"\x01")
    second = os.path.join(work, "bundle2")
    os.makedirs(second)
    subprocess.run([os.path.join(build, "tools", "mkdict", "tavrini-mkdict"), "assets", dictionaries,
                    os.path.join(second, "assets.zip")], check=True, stdout=subprocess.DEVNULL)
    return [os.path.join(build, "bundle"), second]
