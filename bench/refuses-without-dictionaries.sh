#!/bin/sh
# Runs a bench that needs the dictionaries where there are none (an empty
# folder as the dictionary folder, the bundle and the home): it must end with
# exit status 2, one line on stderr that names it and says why, and no figures.
#   bench/refuses-without-dictionaries.sh PROGRAM [ARGUMENT...]
# A relative PROGRAM names a file from the caller's folder (the bench runs in
# the empty folder); one without a "/" is looked up in $PATH.
set -u
empty=$(mktemp -d) || exit 1
trap 'rm -rf "$empty"' EXIT
program=$1
shift
case "$program" in
  /*) ;;
  */*) program=$(pwd)/$program ;;
esac
name=$(basename "$program")
(cd "$empty" && TAVRINI_DICT_DIR="$empty" TAVRINI_BUNDLE="$empty" TAVRINI_HOME="$empty/home" "$program" "$@" \
  >"$empty/out" 2>"$empty/err")
status=$?
cat "$empty/err" >&2
if [ "$status" -ne 2 ]; then
  echo "FAIL: $name ended with status $status, not 2" >&2
  exit 1
fi
if [ "$(wc -l <"$empty/err")" -ne 1 ] || ! grep -q "^$name: no dictionaries" "$empty/err"; then
  echo "FAIL: $name did not say in one line that it has no dictionaries" >&2
  exit 1
fi
if [ -s "$empty/out" ]; then
  echo "FAIL: $name printed figures:" >&2
  cat "$empty/out" >&2
  exit 1
fi
