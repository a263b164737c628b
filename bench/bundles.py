"""The build's bundle for the benchmarks that run the tools on it: a check that it holds the
dictionaries, and a second bundle for those in which other processes install newer ones."""
import argparse
import os
import shutil
import subprocess
import sys
import zipfile

# The files the engine maps from its dictionary folder (kDictionaryFiles in engine/base/BaseTable.h).
DICTIONARY_FILES = ("py.s.dat", "py.s.idx", "py.u.v1.idx", "wb.idx", "wb.dat", "yy.idx", "yy.dat", "lx.dat")


def bench_arguments(doc, *more):
    """The arguments of a bench whose docstring DOC names them in its usage line: an optional
    BUILD (build/release of this tree by default), then the optional positionals MORE, each a
    (NAME, type, default) tuple, or (NAME, type, default, "*") for any number of them. --help
    prints DOC; anything else that starts with "-" is refused with exit status 2."""
    parser = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("build", metavar="BUILD", nargs="?", default=os.path.join(root, "build", "release"))
    for name, kind, default, *count in more:
        parser.add_argument(name.lower(), metavar=name, nargs=count[0] if count else "?", type=kind,
                            default=default)
    return parser.parse_args()


def require_dictionaries(build):
    """Ends the bench with one line and exit status 2 unless BUILD's bundle holds an archive of
    every dictionary file (and BUILD the folder it was packed from): a console or a simulator
    without them answers with empty lists, quickly and in little memory, and its figures would
    pass for real ones."""
    archive = os.path.join(build, "bundle", "assets.zip")
    try:
        with zipfile.ZipFile(archive) as packed:
            names = {os.path.basename(name) for name in packed.namelist() if not name.endswith("/")}
        missing = [name for name in DICTIONARY_FILES if name not in names]
        reason = "%s holds no %s" % (archive, ", ".join(missing)) if missing else None
    except (OSError, zipfile.BadZipFile) as error:
        reason = "cannot read %s (%s)" % (archive, getattr(error, "strerror", None) or error)
    folder = os.path.join(build, "dict")
    if reason is None and not all(os.path.isfile(os.path.join(folder, name)) for name in DICTIONARY_FILES):
        reason = "%s lacks dictionary files" % folder
    if reason is not None:
        sys.stderr.write("%s: no dictionaries: %s; build them with cmake --build %s --target dicts\n"
                         % (os.path.basename(sys.argv[0]), reason, build))
        sys.exit(2)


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
