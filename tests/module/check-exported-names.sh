#!/bin/sh
# Fails, naming them, when the library no longer exports names of the list, one demangled name a line. Names are
# compared without the standard library's inline namespaces (libstdc++'s std::__cxx11, libc++'s std::__1), so one list
# serves a build with either; any other difference, such as a parameter's type, still counts.
# usage: check-exported-names.sh LIBRARY LIST
set -eu
exported=$(mktemp)
trap 'rm -f "$exported"' EXIT
plain() {
    sed -E 's/std::(__cxx11|__1)::/std::/g'
}
nm -DC --defined-only "$1" | cut -d' ' -f3- | plain >"$exported"
missing=$(grep -v -e '^#' -e '^$' "$2" | plain | grep -Fxv -f "$exported" || true)
if [ -n "$missing" ]; then
    printf 'The library no longer exports:\n%s\n' "$missing" >&2
    exit 1
fi
