#!/bin/sh
# Fails, naming them, when the library no longer exports names of the list, one demangled name a line.
# usage: check-exported-names.sh LIBRARY LIST
set -eu
exported=$(mktemp)
trap 'rm -f "$exported"' EXIT
nm -DC --defined-only "$1" | cut -d' ' -f3- >"$exported"
missing=$(grep -v -e '^#' -e '^$' "$2" | grep -Fxv -f "$exported" || true)
if [ -n "$missing" ]; then
    printf 'The library no longer exports:\n%s\n' "$missing" >&2
    exit 1
fi
