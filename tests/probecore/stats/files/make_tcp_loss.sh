#!/usr/bin/env bash
# Writes tcp-loss.pcap: one TCP connection that loses segments for real. Client,
# router and server in three network namespaces joined by veth pairs; the server
# sends 400 kB, and the router forwards it to the client through a token bucket
# (1 Mbit/s, 3000-byte queue) that drops what overflows, so the server
# retransmits. Recorded on the server's link, before the loss, with dumpcap, 96
# bytes a frame: each lost segment shows twice.
# Offloads stay off (one segment a frame) through gso_max_segs 1.
#
# Run by hand as root when the capture must change (needs iproute2, dumpcap,
# python3); the tests read only the committed capture and make_app_flows.py's table.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out="$here/tcp-loss.pcap"
a=tlossa r=tlossr b=tlossb
cleanup() { for ns in $a $r $b; do ip netns del $ns 2>/dev/null || true; done; }
trap cleanup EXIT
cleanup
for ns in $a $r $b; do ip netns add $ns; ip -n $ns link set lo up; done
ip link add tlva type veth peer name tlra
ip link add tlvb type veth peer name tlrb
ip link set tlva netns $a
ip link set tlra netns $r
ip link set tlvb netns $b
ip link set tlrb netns $r
ip -n $a addr add 10.99.2.10/24 dev tlva
ip -n $r addr add 10.99.2.1/24 dev tlra
ip -n $r addr add 10.99.3.1/24 dev tlrb
ip -n $b addr add 10.99.3.20/24 dev tlvb
for link in "$a tlva" "$r tlra" "$r tlrb" "$b tlvb"; do
    set -- $link
    ip -n "$1" link set "$2" gso_max_segs 1 up
done
ip -n $a route add default via 10.99.2.1
ip -n $b route add default via 10.99.3.1
ip netns exec $r sh -c 'echo 1 > /proc/sys/net/ipv4/ip_forward'
ip netns exec $r tc qdisc add dev tlra root tbf rate 1mbit burst 3000 limit 3000

ip netns exec $b python3 - <<'PY' &
import socket
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("10.99.3.20", 5001))
s.listen(1)
c, _ = s.accept()
c.recv(100)
c.sendall(bytes(range(256)) * 1600)
c.shutdown(socket.SHUT_WR)
c.recv(100)
c.close()
PY
server=$!
sleep 0.5
ip netns exec $b dumpcap -q -i tlvb -s 96 -P -w "$out" &
capture=$!
sleep 1.5
ip netns exec $a python3 - <<'PY'
import socket
c = socket.create_connection(("10.99.3.20", 5001))
c.sendall(b"GET\r\n")
total = 0
while True:
    data = c.recv(65536)
    if not data:
        break
    total += len(data)
c.close()
print("received", total)
PY
wait $server
sleep 0.5
kill -INT $capture
wait $capture || true
chmod 644 "$out"
echo "$out: $(tshark -r "$out" -n -Y tcp.analysis.retransmission 2>/dev/null | wc -l) retransmissions"
