#!/usr/bin/env python3
"""Writes the small seed inputs kept beside the fuzz regressions.

usage: make_kept_seeds.py <captures dir> <tests dir>
Writes tests/fuzz/regressions/<target>/seed-* from the reference captures: a few
records of each trace-file format (tracefile), one frame of each protocol the
dissectors decode behind the two-byte prefix DissectTarget reads, one of them cut
at capture (dissect), and payloads with DNS names and text lines (textparser).
The regression test replays them, so no target replays nothing; .ci/fuzz also
starts from them. Rerun after a change to the captures and commit the result.
"""
import os
import struct
import sys

captures, tests = (os.path.abspath(path) for path in sys.argv[1:3])
out = os.path.join(tests, "fuzz", "regressions")


def write(target, name, data):
    folder = os.path.join(out, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


def read(name):
    with open(os.path.join(captures, name), "rb") as f:
        return f.read()


def records(data):
    """(record header, frame) of a little-endian microsecond libpcap file."""
    pos = 24
    while pos + 16 <= len(data):
        incl = struct.unpack("<I", data[pos + 8:pos + 12])[0]
        yield data[pos:pos + 16], data[pos + 16:pos + 16 + incl]
        pos += 16 + incl


def classify(frame):
    """A name for the frame's protocol, or None."""
    off = 12
    etype = struct.unpack(">H", frame[off:off + 2])[0]
    tagged = etype == 0x8100
    if tagged:
        off += 4
        etype = struct.unpack(">H", frame[off:off + 2])[0]
    off += 2
    if etype == 0x0806:
        return "vlan-arp" if tagged else "arp"
    if etype != 0x0800:
        return None
    ihl = (frame[off] & 0x0F) * 4
    proto = frame[off + 9]
    fragment = struct.unpack(">H", frame[off + 6:off + 8])[0] & 0x3FFF
    if fragment:
        return "ip-fragment"
    off += ihl
    if proto == 1:
        return "icmp-%d" % frame[off]
    if proto not in (6, 17):
        return None
    sport, dport = struct.unpack(">HH", frame[off:off + 4])
    ports = {sport, dport}
    name = {53: "dns", 80: "http", 25: "smtp", 110: "pop3", 1900: "ssdp", 8000: "qq"}
    for port, proto_name in name.items():
        if port in ports:
            hdr = 8 if proto == 17 else (frame[off + 12] >> 4) * 4
            return proto_name + ("-payload" if len(frame) > off + hdr else "-empty")
    return None


# tracefile: three records of a libpcap file, the same as a big-endian nanosecond
# file, and a Sniffer file cut to its first two frames and closed.
arp = read("arp-vlan.pcap")
head = arp[:24]
first = list(records(arp))[:3]
write("tracefile", "pcap-3-frames.pcap", head + b"".join(h + f for h, f in first))
big = struct.pack(">IHHiIII", 0xA1B23C4D, *struct.unpack("<HHiIII", head[4:]))
be_records = b""
for h, f in first:
    sec, usec, incl, orig = struct.unpack("<IIII", h)
    be_records += struct.pack(">IIII", sec, usec * 1000, incl, orig) + f
write("tracefile", "pcap-big-endian-nsec.pcap", big + be_records)
enc = read("dns.enc")
pos, frames = 17, 0
while pos + 6 <= len(enc) and frames < 2:
    kind, length, _ = struct.unpack("<HHH", enc[pos:pos + 6])  # type, length, length high
    pos += 6 + length
    frames += kind == 4
write("tracefile", "sniffer-2-frames.enc", enc[:pos] + b"\x03\x00\x00\x00\x00\x00")

# dissect: the first frame of each kind; the first HTTP request also cut at 96 bytes.
seen = set()
# The only QQ traffic is the hand-made fixture.
qq = os.path.join(tests, "dissect", "files", "dissect-qq.pcap")
for capture in ("arp-vlan.pcap", "dns.pcap", "http.pcap", "icmp-frag.pcap", "smtp.pcap", "pop3.pcap",
                "ssdp.pcap", qq):
    for _, frame in records(read(capture)):
        kind = classify(frame)
        if kind is None or kind in seen:
            continue
        seen.add(kind)
        write("dissect", kind, b"\x00\x00" + frame)
        if kind == "http-payload":
            cut = frame[:96]
            write("dissect", "http-cut-at-96", b"\x01" + bytes([len(frame) - 97]) + cut)

# textparser: DNS messages (a query and a response with compressed names) and the
# first HTTP request's text.
payloads = {}
for capture, port in (("dns.pcap", 53), ("http.pcap", 80)):
    for _, frame in records(read(capture)):
        kind = classify(frame)
        if kind is None or not kind.endswith("-payload"):
            continue
        ihl = (frame[14] & 0x0F) * 4
        off = 14 + ihl
        proto = frame[23]
        body = frame[off + 8:] if proto == 17 else frame[off + (frame[off + 12] >> 4) * 4:]
        response = port == 53 and body[2] & 0x80
        key = (capture, bool(response))
        if key not in payloads:
            payloads[key] = body
write("textparser", "dns-query", payloads[("dns.pcap", False)])
write("textparser", "dns-response", payloads[("dns.pcap", True)])
write("textparser", "http-request", payloads[("http.pcap", False)])
write("textparser", "port-list", b"80,8080,109-110,65535,0-3")
