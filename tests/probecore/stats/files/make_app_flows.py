#!/usr/bin/env python3
"""Writes app-flows.tsv: every TCP connection of the shared captures and of
tcp-loss.pcap (made by make_tcp_loss.sh) as tshark sees it: its client and server,
frames each way, its set-up time (tcp.analysis.initial_rtt, in ns) and its
resent segments: those tshark calls retransmissions, and those it calls
out-of-order, which in these captures are resends too (tcp-loss.pcap is recorded
before the loss, so nothing arrives out of order there; tshark names a resend
out-of-order when it follows the original within a round trip). AppFlowCaptureTest.cpp replays the captures
through a real engine and compares the application layer's flows with this table.

Run by hand when a capture changes (Debian's tshark: apt-get install -y tshark); the
tests read only the committed table.
"""

import glob
import os
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
CAPTURES = os.path.normpath(os.path.join(HERE, "../../../../../shared/captures"))
OUTPUT = os.path.join(HERE, "app-flows.tsv")
FIELDS = ["tcp.stream", "ip.src", "tcp.srcport", "ip.dst", "tcp.dstport",
          "tcp.analysis.initial_rtt", "tcp.analysis.retransmission", "tcp.analysis.out_of_order"]


def streams(path):
    command = ["tshark", "-r", path, "-n", "-o", "tcp.desegment_tcp_streams:FALSE", "-Y", "tcp", "-T",
               "fields", "-E", "occurrence=f"] + [arg for field in FIELDS for arg in ("-e", field)]
    rows = subprocess.run(command, check=True, capture_output=True, text=True).stdout.splitlines()
    found = {}
    for row in rows:
        stream, src, sport, dst, dport, rtt, retransmission, out_of_order = row.split("\t")
        flow = found.get(stream)
        if flow is None:
            # The first frame comes from the client: every connection here opens with its SYN.
            flow = found[stream] = {"client": (src, sport), "server": (dst, dport), "to_server": 0,
                                    "to_client": 0, "rtt": "", "retransmissions": 0}
        flow["to_server" if (src, sport) == flow["client"] else "to_client"] += 1
        if rtt and not flow["rtt"]:
            seconds, _, fraction = rtt.partition(".")
            flow["rtt"] = str(int(seconds) * 10**9 + int(fraction.ljust(9, "0")[:9]))
        if retransmission or out_of_order:
            flow["retransmissions"] += 1
    return [found[key] for key in sorted(found, key=int)]


def main():
    version = subprocess.run(["tshark", "-v"], check=True, capture_output=True, text=True).stdout.splitlines()[0]
    paths = sorted(glob.glob(os.path.join(CAPTURES, "*.pcap")) + glob.glob(os.path.join(CAPTURES, "*.enc")))
    paths.append(os.path.join(HERE, "tcp-loss.pcap"))
    lines = ["# made by make_app_flows.py with " + version,
             "capture\tclient\tclient_port\tserver\tserver_port\tto_server\tto_client\tsetup_ns\tretransmissions"]
    for path in paths:
        for flow in streams(path):
            lines.append("\t".join([os.path.basename(path), *flow["client"], *flow["server"],
                                    str(flow["to_server"]), str(flow["to_client"]), flow["rtt"],
                                    str(flow["retransmissions"])]))
    with open(OUTPUT, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
