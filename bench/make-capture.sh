#!/usr/bin/env bash
# Makes the large benchmark capture: about two million real packets of TCP bulk
# transfer, UDP datagrams and HTTP/1.1 keep-alive requests between two network
# namespaces this script makes, captured by tcpdump cut to 96 bytes. Every kind
# of traffic is paced over the same span so the kinds interleave as on a line.
# Nothing leaves the two namespaces; both are removed on exit.
#
#   sudo bash bench/make-capture.sh [OUT [PACKETS]]
#
# OUT defaults to /tmp/tarvine-bench-real.pcap, PACKETS (the cap tcpdump stops
# at) to 2000000. Needs root, python3, iproute2, tcpdump and ethtool (.ci/deps).
set -euo pipefail
out=${1:-/tmp/tarvine-bench-real.pcap}
packets=${2:-2000000}
if [ "$(id -u)" != 0 ]; then echo "make-capture: needs root (network namespaces)" >&2; exit 1; fi
for tool in python3 ip tcpdump ethtool; do
    command -v "$tool" >/dev/null || { echo "make-capture: $tool missing (bash .ci/deps)" >&2; exit 1; }
done

srv=tvcap-srv-$$
cli=tvcap-cli-$$
work=$(mktemp -d)
cleanup() {
    [ -n "${dump:-}" ] && kill "$dump" 2>/dev/null || true
    [ -n "${server:-}" ] && kill "$server" 2>/dev/null || true
    ip netns del "$srv" 2>/dev/null || true
    ip netns del "$cli" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$srv"
ip netns add "$cli"
ip link add tvs0 netns "$srv" type veth peer name tvc0 netns "$cli"
ip -n "$srv" addr add 10.77.0.1/24 dev tvs0
ip -n "$cli" addr add 10.77.0.2/24 dev tvc0
for ns_dev in "$srv tvs0" "$cli tvc0"; do
    set -- $ns_dev
    ip -n "$1" link set lo up
    ip -n "$1" link set "$2" up
    # Frames as an Ethernet line carries them: no segmentation or coalescing offload.
    ip netns exec "$1" ethtool -K "$2" tso off gso off gro off >/dev/null 2>&1 || true
done

cat > "$work/traffic.py" <<'PY'
import http.client, http.server, socket, socketserver, sys, threading, time

SPAN = 30.0                    # seconds every kind of traffic is spread over
BULK_BYTES = 1_500_000_000     # TCP bulk: about a million segments with the ACKs
UDP_DATAGRAMS = 400_000        # UDP: sizes from 18 to 1400 bytes
HTTP_REQUESTS = 110_000        # HTTP keep-alive: four connections, five packets a request

def paced(total, step, body):
    """Runs body(i) for i in range(0, total, step), spread evenly over SPAN."""
    start = time.monotonic()
    for i in range(0, total, step):
        ahead = start + SPAN * i / total - time.monotonic()
        if ahead > 0:
            time.sleep(ahead)
        body(i)

class Page(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True   # headers and body go out at once, as a server sends them
    def do_GET(self):
        body = b"x" * (200 + (sum(self.path.encode()) * 7 % 1800))
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass

class Sink(socketserver.BaseRequestHandler):
    def handle(self):
        while self.request.recv(1 << 20):
            pass

def serve():
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    servers = [http.server.ThreadingHTTPServer(("10.77.0.1", 8080), Page),
               socketserver.ThreadingTCPServer(("10.77.0.1", 5001), Sink)]
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.bind(("10.77.0.1", 5002))
    threads = [threading.Thread(target=s.serve_forever, daemon=True) for s in servers]
    threads.append(threading.Thread(target=lambda: [udp.recv(2048) for _ in iter(int, 1)], daemon=True))
    for t in threads:
        t.start()
    print("ready", flush=True)
    threading.Event().wait()

def bulk():
    chunk = b"\0" * 65536
    with socket.create_connection(("10.77.0.1", 5001)) as s:
        paced(BULK_BYTES, len(chunk), lambda i: s.sendall(chunk))

def datagrams():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    paced(UDP_DATAGRAMS, 1, lambda i: s.sendto(b"u" * (18 + (i * 37) % 1383), ("10.77.0.1", 5002)))

def pages(n):
    c = http.client.HTTPConnection("10.77.0.1", 8080)
    c.connect()
    c.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    def get(i):
        c.request("GET", "/page/%d" % (n + i))
        c.getresponse().read()
    paced(HTTP_REQUESTS // 4, 1, get)

def generate():
    threads = [threading.Thread(target=bulk), threading.Thread(target=datagrams)]
    threads += [threading.Thread(target=pages, args=(n,)) for n in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

serve() if sys.argv[1] == "serve" else generate()
PY

ip netns exec "$srv" python3 "$work/traffic.py" serve > "$work/server.log" 2>&1 &
server=$!
for _ in $(seq 50); do grep -q ready "$work/server.log" 2>/dev/null && break; sleep 0.1; done
grep -q ready "$work/server.log" || { cat "$work/server.log" >&2; exit 1; }

rm -f "$out"
ip netns exec "$srv" tcpdump -i tvs0 -s 96 -B 131072 -c "$packets" -w "$out" 2> "$work/tcpdump.log" &
dump=$!
sleep 1   # tcpdump opens the adapter
ip netns exec "$cli" python3 "$work/traffic.py" generate
# tcpdump stops by itself at the cap; otherwise the traffic ran out first.
kill -INT "$dump" 2>/dev/null || true
wait "$dump" || true
dump=
grep -E "captured|dropped" "$work/tcpdump.log" >&2 || true
echo "$out"
