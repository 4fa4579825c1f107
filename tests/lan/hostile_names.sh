#!/usr/bin/env bash
# A LAN with one hostile host, whose own responders (hostile_responder.py) answer every name
# query with malformed packets: the probe must list it, end, and show no control character.
#   hostile_names.sh LAN_TESTS_PROGRAM      (as root; DISPLAY set)
set -euo pipefail
program=$1
here=$(cd "$(dirname "$0")" && pwd)
tools=$(cd "$here/../../tools" && pwd)
# Namespaces of its own beside the caller's LAN (vth-*, or the caller's prefix with "h").
export VTL_PREFIX=${VTL_PREFIX:-vt}h VTL_HOSTS=2 VTL_HOST_NAMES= VTL_NETBIOS_NAMES= VTL_MDNS_NAMES= VTL_UPNP=

trap '"$tools/virtual-lan.sh" down >/dev/null 2>&1 || true' EXIT
"$tools/virtual-lan.sh" up
eval "$("$tools/virtual-lan.sh" info)"
# Ended with the LAN's other processes when it goes down.
ip netns exec "$LAN_HOST_2_NS" python3 "$here/hostile_responder.py" </dev/null >/dev/null 2>&1 &
for ((tries = 0; tries < 50; tries++)); do
    listening=$(ip netns exec "$LAN_HOST_2_NS" ss -Hlun 2>/dev/null | grep -cE ':(137|5353)\b' || true)
    ((listening < 2)) || break
    sleep 0.1
done
((listening >= 2)) || { echo "the hostile responder did not start"; exit 1; }
# Skipped would pass too: the test must have run.
LAN_HOSTILE_ADDR=$LAN_HOST_2_ADDR "$here/../common/require_passed.sh" LanHostProbe.AHostileHostIsListedWithACleanName -- \
    "$tools/virtual-lan.sh" exec "$tools/lan-env.sh" "$tools/wine-run.sh" "$program" --gtest_filter='LanHostProbe.AHostileHost*'
