#!/bin/sh
# Test program of the execute action: notes its second argument in <folder>/runs,
# and in <folder>/overlaps when another copy is running, sleeps a second, then notes
# it in <folder>/ended. The folder is the first argument.
dir="$1"
mkdir "$dir/running" 2>/dev/null || echo "$2" >> "$dir/overlaps"
echo "$2" >> "$dir/runs"
sleep 1
rmdir "$dir/running" 2>/dev/null
echo "$2" >> "$dir/ended"
