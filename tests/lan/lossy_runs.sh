#!/usr/bin/env bash
# Scans a LAN whose hosts drop a fifth of the ARP requests they receive, several times, each
# run with an emptied neighbour table: every run must list only the LAN's systems, complete
# (the test program checks that), and on average all but a fraction of one. Without a second
# look the runs lose about a fifth of the hosts; with only the repeat, one in twenty-five.
#   lossy_runs.sh RUNS LAN_TESTS_PROGRAM      (as root; DISPLAY set)
set -euo pipefail
runs=$1 program=$2
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
# ARP alone is measured here: no UPnP devices on this LAN.
# Namespaces vtx-*, or <VTL_PREFIX>x-*: beside another LAN of the same machine.
export VTL_PREFIX=${VTL_PREFIX:-vt}x VTL_HOSTS=12 VTL_LOSS=20 VTL_UPNP=

trap '"$tools/virtual-lan.sh" down >/dev/null 2>&1 || true' EXIT
"$tools/virtual-lan.sh" up
eval "$("$tools/virtual-lan.sh" info)"
systems=$((LAN_HOST_COUNT + 1))

found=()
for ((run = 1; run <= runs; run++)); do
    ip netns exec "$LAN_NS_SCANNER" ip neigh flush all
    output=$("$tools/virtual-lan.sh" exec "$tools/lan-env.sh" "$tools/wine-run.sh" "$program" \
        --gtest_filter=LanHostProbe.OnALinkThatLosesRequestsARunListsOnlyTheLansSystems) || {
        printf '%s\n' "$output"
        echo "run $run failed"
        exit 1
    }
    line=$(grep -o 'LOSSY_RUN [0-9]* of [0-9]* systems in [0-9]* ms' <<<"$output") || {
        printf '%s\n' "$output"
        echo "run $run printed no count"
        exit 1
    }
    echo "run $run: ${line#LOSSY_RUN }"
    read -r _ count _ <<<"$line"
    found+=("$count")
done

total=0
for count in "${found[@]}"; do total=$((total + count)); done
missed=$((runs * systems - total))
echo "found ${found[*]} of $systems systems at $VTL_LOSS % loss: $missed missed in $runs runs"
# A host is lost only when all three of the system's requests are (0.8 % at 20 % loss), or
# both the first two and no other host answered only the repeat: well under one a run.
if ((missed > runs)); then
    echo "more than one system missed a run on average"
    exit 1
fi
