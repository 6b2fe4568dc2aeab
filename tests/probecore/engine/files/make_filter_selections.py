#!/usr/bin/env python3
"""Writes filter-selections.tsv: for each filter case and each shared capture, the
frames that a tshark display filter of the same meaning selects. FilterTest.cpp
builds the same cases from rule descriptions and must select exactly these frames.

Run by hand when a case or a capture changes (Debian's tshark: apt-get install -y
tshark); the tests read only the committed table.

Meaning of the compiled rules, as the tshark filters below spell it out:
- IP and transport fields are those of the outer IPv4 header (layer #1): an ICMP
  error's quoted header does not count, nor does any TCP/UDP header inside it.
- Fragments are decoded one by one (no reassembly): ports and transport payload exist
  only in a datagram's first fragment.
- Frame lengths count the 4-byte check sequence the captures do not store.
"""

import glob
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CAPTURES = os.path.normpath(os.path.join(HERE, "../../../../../shared/captures"))
OUTPUT = os.path.join(HERE, "filter-selections.tsv")

# Outside ICMP errors, whose quoted headers tshark also reports as tcp/udp fields.
TRANSPORT = "not icmp and "

CASES = [
    # The shipped default filters (filter.dft).
    ("HTTP", TRANSPORT + "(tcp.port in {80, 8080} or udp.port in {80, 8080})"),
    ("DNS", TRANSPORT + "(tcp.port == 53 or udp.port == 53)"),
    ("Mail", TRANSPORT + "(tcp.port in {25, 109, 110} or udp.port in {25, 109, 110})"),
    ("ARP", "eth.type == 0x0806 or vlan.etype == 0x0806"),
    ("ICMP", "ip.proto#1 == 1"),
    ("TCP", "ip.proto#1 == 6"),
    ("UDP", "ip.proto#1 == 17"),
    ("Broadcast", "eth.dst == ff:ff:ff:ff:ff:ff"),
    # Addresses and directions.
    ("mac-from-client", "eth.src == 00:0c:29:3a:51:10"),
    ("ip-pair-either-way",
     "(ip.src#1 == 10.99.1.10 and ip.dst#1 == 10.99.1.20) or "
     "(ip.src#1 == 10.99.1.20 and ip.dst#1 == 10.99.1.10)"),
    ("ip-to-server", "ip.dst#1 == 10.99.1.20"),
    ("ip-either-end", "ip.addr#1 == 10.99.100.21"),
    # Ports: a range typed high-low, a pair with a direction.
    ("source-port-range",
     TRANSPORT + "((tcp.srcport >= 80 and tcp.srcport <= 1024) or (udp.srcport >= 80 and udp.srcport <= 1024))"),
    ("server-80-to-high-port",
     TRANSPORT + "((tcp.srcport == 80 and tcp.dstport >= 30000) or (udp.srcport == 80 and udp.dstport >= 30000))"),
    # A negated node with children: not TCP, and DNS or ARP.
    ("not-tcp-but-dns-or-arp",
     "not ip.proto#1 == 6 and ((" + TRANSPORT + "(tcp.port == 53 or udp.port == 53)) or "
     "eth.type == 0x0806 or vlan.etype == 0x0806)"),
    # Three levels: the client's port-80 traffic holding "GET ".
    ("client-http-get",
     TRANSPORT + "(ip.addr#1 == 10.99.1.10) and (tcp.port == 80 or udp.port == 80) and frame contains \"GET \""),
    # Patterns.
    ("frame-host-any-case", "frame matches \"(?i)host:\""),
    ("frame-crlfcrlf", "frame contains 0d:0a:0d:0a"),
    ("payload-starts-get", TRANSPORT + "(tcp.payload[0:4] == \"GET \" or udp.payload[0:4] == \"GET \")"),
    ("payload-alive-any-case",
     TRANSPORT + "(udp.payload matches \"(?i)ssdp:alive\" or tcp.payload matches \"(?i)ssdp:alive\")"),
    ("payload-window-2-to-6", TRANSPORT + "(udp.payload[2:4] == \"TIFY\" or tcp.payload[2:4] == \"TIFY\")"),
    ("transport-byte-13-is-12", TRANSPORT + "(tcp[13] == 12 or udp.payload[5] == 12)"),
    # Values.
    ("value-ethertype-ipv4", "frame[12:2] == 08:00"),
    ("value-ethertype-little-endian", "frame[12:2] == 08:00"),
    ("value-ttl-at-most-64", "ip.ttl#1 <= 64"),
    ("value-ip-id-negative-signed", "ip.id#1 >= 0x8000"),
    ("value-source-subnet", "ip.src#1 == 10.99.100.0/24"),
    # Lengths: 64 to 100 bytes with the check sequence.
    ("length-64-to-100", "frame.len >= 60 and frame.len <= 96"),
]


def frames(capture, display_filter):
    result = subprocess.run(
        ["tshark", "-r", capture, "-n",
         "-o", "ip.defragment:FALSE", "-o", "tcp.desegment_tcp_streams:FALSE",
         "-Y", display_filter, "-T", "fields", "-e", "frame.number"],
        check=True, capture_output=True, text=True)
    return [line for line in result.stdout.split("\n") if line]


def main():
    captures = sorted(glob.glob(os.path.join(CAPTURES, "*.pcap")) + glob.glob(os.path.join(CAPTURES, "*.enc")))
    if not captures:
        sys.exit("no captures in " + CAPTURES)
    version = subprocess.run(["tshark", "-v"], check=True, capture_output=True, text=True).stdout.split("\n")[0]
    with open(OUTPUT, "w") as out:
        out.write("# made by make_filter_selections.py with " + version + "\n")
        out.write("case\tcapture\tcount\tframes\n")
        for name, display_filter in CASES:
            for capture in captures:
                selected = frames(capture, display_filter)
                out.write("%s\t%s\t%d\t%s\n" % (name, os.path.basename(capture), len(selected), ",".join(selected)))


if __name__ == "__main__":
    main()
