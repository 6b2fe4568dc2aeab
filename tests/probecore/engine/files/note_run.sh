#!/bin/sh
# Test program of the execute action: notes its second argument in <folder>/runs,
# then takes a third of a second, as a slow program does. The folder is the first
# argument.
echo "$2" >> "$1/runs"
sleep 0.3
