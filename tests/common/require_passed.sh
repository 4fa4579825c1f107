#!/usr/bin/env bash
# Runs a GoogleTest program and fails unless each test named passed: a test that skipped, or a
# filter that matched nothing, exits 0 too and proves nothing. Prints the program's output.
#   require_passed.sh TEST [TEST...] -- COMMAND [ARGS...]
set -uo pipefail
names=()
while (($#)) && [[ $1 != -- ]]; do
    names+=("$1")
    shift
done
(($# > 1)) && ((${#names[@]})) || { echo "require_passed.sh: TEST... -- COMMAND" >&2; exit 2; }
shift
output=$("$@" 2>&1)
rc=$?
printf '%s\n' "$output"
((rc == 0)) || exit "$rc"
for name in "${names[@]}"; do
    grep -qF "[       OK ] $name " <<<"$output" || { echo "require_passed.sh: $name did not pass (skipped or not run)"; exit 1; }
done
