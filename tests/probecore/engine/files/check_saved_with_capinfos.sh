#!/usr/bin/env bash
# The filtered lists the end-to-end test saves, read back by capinfos (Debian's
# wireshark tools; not needed by the test run itself). Each file is named
# <capture>.<filter>.<packets>.pcap by the test; capinfos must count the same.
# Usage: check_saved_with_capinfos.sh <build dir>
set -euo pipefail
build=${1:?build dir}
keep=$(mktemp -d)
trap 'rm -rf "$keep"' EXIT
TARVINE_KEEP_SAVED="$keep" "$build/bin/test_probecore_engine" \
    --gtest_filter='TraceFileEndToEndTest.*' > /dev/null
status=0
count=0
for file in "$keep"/*.pcap; do
    expected=${file%.pcap}
    expected=${expected##*.}
    actual=$(capinfos -M -c "$file" | sed -n 's/^Number of packets: *//p')
    count=$((count + 1))
    if [ "$actual" != "$expected" ]; then
        echo "$(basename "$file"): capinfos counts $actual packets, $expected were saved"
        status=1
    fi
done
echo "$count saved files read back by capinfos"
exit $status
