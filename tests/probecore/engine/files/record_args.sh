#!/bin/sh
# Test program of the execute action: writes each argument after the first on a
# line of its own to the file named by the first, which appears whole (renamed).
out="$1"
shift
: > "$out.part"
for argument in "$@"; do
    printf '%s\n' "$argument" >> "$out.part"
done
mv "$out.part" "$out"
