#!/usr/bin/env python3
"""Writes net-counts.tsv: for each shared capture, what the net/transport layer must
count, as tshark display filters select it. NetCaptureTest.cpp replays the captures
through a real engine and compares its counters with this table.

Run by hand when a capture changes (Debian's tshark: apt-get install -y tshark); the
tests read only the committed table.

Meaning, as the filters below spell it out:
- Every count is of frames by their outer IPv4 header (layer #1): the header an ICMP
  error quotes, and any TCP/UDP/ICMP header inside it, does not count.
- Protocols, flags, ICMP types and codes are read with fragments decoded one by one
  (no reassembly): a datagram's TCP flags or ICMP type are in its first fragment.
- Checksum verdicts (status 0 = bad) are tshark's with reassembly on, so a
  fragmented datagram's TCP or UDP checksum is judged once, whole.
- Bytes are frame lengths with the 4-byte check sequence the captures do not store.
- reassembled: frame number and payload length of each datagram tshark rebuilds.
"""

import glob
import os
import subprocess
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
CAPTURES = os.path.normpath(os.path.join(HERE, "../../../../../shared/captures"))
OUTPUT = os.path.join(HERE, "net-counts.tsv")

COUNTS = [
    ("ip_packets", "ip"),
    ("tcp", "ip.proto#1 == 6"),
    ("udp", "ip.proto#1 == 17"),
    ("icmp", "ip.proto#1 == 1"),
    ("other", "ip and not (ip.proto#1 == 1 or ip.proto#1 == 6 or ip.proto#1 == 17)"),
    ("syn", "ip.proto#1 == 6 and tcp.flags.syn#1 == 1"),
    ("fin", "ip.proto#1 == 6 and tcp.flags.fin#1 == 1"),
    ("rst", "ip.proto#1 == 6 and tcp.flags.reset#1 == 1"),
    ("broadcast", "ip.dst#1 == 255.255.255.255"),
    ("multicast", "ip.dst#1 == 224.0.0.0/4"),
    ("fragments", "ip.flags.mf#1 == 1 or ip.frag_offset#1 > 0"),
]

# Checksum verdicts, with reassembly and checking on.
CHECKSUMS = [
    ("bad_ip", "ip.checksum.status#1 == 0"),
    ("bad_tcp", "ip.proto#1 == 6 and tcp.checksum.status#1 == 0"),
    ("bad_udp", "ip.proto#1 == 17 and udp.checksum.status#1 == 0"),
]

# ICMP counter id, type, code (None: any code).
ICMP = [(11, 0, None), (12, 3, None)] + [(13 + c, 3, c) for c in range(16)] + [
    (29, 4, None), (30, 5, None)] + [(31 + c, 5, c) for c in range(4)] + [
    (35, 8, None), (36, 9, None), (37, 10, None), (38, 11, None), (39, 11, 0), (40, 11, 1),
    (41, 12, None), (42, 12, 0), (43, 12, 1), (44, 13, None), (45, 14, None), (46, 15, None),
    (47, 16, None), (48, 17, None), (49, 18, None)]

BASE = ["tshark", "-n", "-o", "tcp.desegment_tcp_streams:FALSE", "-o", "ip.check_checksum:TRUE",
        "-o", "tcp.check_checksum:TRUE", "-o", "udp.check_checksum:TRUE"]


def fields(capture, display_filter, columns, defragment):
    command = BASE + ["-r", capture, "-o", "ip.defragment:" + ("TRUE" if defragment else "FALSE"),
                      "-Y", display_filter, "-T", "fields"]
    for column in columns:
        command += ["-e", column]
    result = subprocess.run(command, check=True, capture_output=True, text=True)
    return [line.split("\t") for line in result.stdout.splitlines()]


def count(capture, display_filter, defragment=False):
    return len(fields(capture, display_filter, ["frame.number"], defragment))


def version():
    result = subprocess.run(["tshark", "--version"], check=True, capture_output=True, text=True)
    return result.stdout.splitlines()[0]


def row_of(capture):
    row = [os.path.basename(capture)]
    row += [str(count(capture, f)) for _, f in COUNTS]
    row.append(str(sum(int(r[0]) + 4 for r in fields(capture, "ip", ["frame.len"], False))))
    row += [str(count(capture, f, defragment=True)) for _, f in CHECKSUMS]
    icmp = []
    for counter, type_, code in ICMP:
        f = "ip.proto#1 == 1 and icmp.type#1 == %d" % type_
        if code is not None:
            f += " and icmp.code#1 == %d" % code
        n = count(capture, f)
        if n:
            icmp.append("%d:%d" % (counter, n))
    row.append(",".join(icmp))
    datagrams = fields(capture, "ip.reassembled.length", ["frame.number", "ip.reassembled.length"], True)
    row.append(",".join("%s:%s" % (r[0], r[1]) for r in datagrams))
    return "\t".join(row)


def main():
    names = [c for c, _ in COUNTS] + ["ip_bytes"] + [c for c, _ in CHECKSUMS] + ["icmp_counters", "reassembled"]
    lines = ["# made by make_net_counts.py with " + version(), "\t".join(["capture"] + names)]
    captures = sorted(glob.glob(os.path.join(CAPTURES, "*.pcap")) + glob.glob(os.path.join(CAPTURES, "*.enc")))
    with ThreadPoolExecutor(max_workers=4) as pool:
        lines += list(pool.map(row_of, captures))
    with open(OUTPUT, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
