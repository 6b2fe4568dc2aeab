#!/usr/bin/env python3
"""Remakes the trace-file fixtures in this folder and cross-checks our writers.

    make-trace-fixtures.py            rewrite the fixtures (needs editcap)
    make-trace-fixtures.py BUILD_DIR  also run BUILD_DIR/bin/test_dissect with
                                      TARVINE_KEEP_SAVED set and read what our
                                      writers saved with capinfos and tshark

Small files, one per defect or variant, are built byte by byte from the formats'
layouts; the rest comes from the shared captures through editcap. The test run
itself needs none of these tools. Install them with: apt-get install tshark
"""

import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CAPTURES = os.environ.get("TARVINE_CAPTURES", os.path.join(HERE, "..", "..", "..", "..", "shared", "captures"))
DNS = os.path.join(CAPTURES, "dns.pcap")


def out(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def read_pcap(path):
    """Packets of a little-endian microsecond pcap: (seconds, usec, wire, bytes)."""
    with open(path, "rb") as f:
        data = f.read()
    assert struct.unpack_from("<I", data)[0] == 0xA1B2C3D4
    packets, pos = [], 24
    while pos + 16 <= len(data):
        sec, usec, cap, wire = struct.unpack_from("<IIII", data, pos)
        packets.append((sec, usec, wire, data[pos + 16:pos + 16 + cap]))
        pos += 16 + cap
    return packets


PACKETS = read_pcap(DNS)[:5]


# ---- libpcap -------------------------------------------------------------

def pcap(packets, order="<", magic=0xA1B2C3D4, major=2, minor=4, nsec=False, linktype=1, lengths=None):
    """lengths(i, captured, wire) -> the two stored length fields, in file order."""
    data = bytearray(struct.pack(order + "IHHiIII", magic, major, minor, 0, 0, 262144, linktype))
    for i, (sec, usec, wire, frame) in enumerate(packets):
        third, fourth = lengths(i, len(frame), wire) if lengths else (len(frame), wire)
        fraction = usec * 1000 if nsec else usec
        data += struct.pack(order + "IIII", sec, fraction, third, fourth) + frame
    return bytes(data)


def make_pcap():
    three = PACKETS[:3]
    out("pcap-big-endian.pcap", pcap(three, order=">"))
    out("pcap-big-endian-nsec.pcap", pcap(three, order=">", magic=0xA1B23C4D, nsec=True))
    # Version 2.3 kept the lengths in either order: record 1 has them exchanged
    # (wire before captured), record 2 not.
    out("pcap-v2.3-lengths-exchanged.pcap",
        pcap(three[:2], minor=3, lengths=lambda i, cap, wire: (cap + 18, cap) if i == 0 else (cap, cap + 18)))
    # Major 543 always stores wire length first.
    out("pcap-v543-lengths-exchanged.pcap",
        pcap(three[:2], major=543, minor=0, lengths=lambda i, cap, wire: (cap + 18, cap)))
    out("pcap-wire-length-0.pcap", pcap(three[:1], lengths=lambda i, cap, wire: (cap, 0)))

    # Defects.
    out("empty-file.bin", b"")
    out("pcap-header-23-bytes.pcap", pcap([])[:23])
    out("pcap-version-2.2.pcap", pcap(three, minor=2))
    out("pcap-modified-magic.pcap", pcap(three, magic=0xA1B2CD34))
    out("pcap-modified-magic-swapped.pcap", pcap(three, order=">", magic=0xA1B2CD34))
    good = pcap(three)
    out("pcap-last-record-truncated.pcap", good[:-5])
    out("pcap-record-header-truncated.pcap", pcap(three[:2]) + pcap(three[2:])[24:24 + 9])
    # Record 3 claims one byte more than any libpcap record may hold.
    out("pcap-caplen-huge.pcap", pcap(three[:2]) + struct.pack("<IIII", 1, 0, 262145, 262145) + b"\0" * 64)
    # Record 3's fraction is a whole second: 10^6 microseconds, 10^9 nanoseconds.
    sec, _, wire, frame = three[2]
    out("pcap-usec-out-of-range.pcap", pcap(three[:2] + [(sec, 1000000, wire, frame)]))
    out("pcap-nsec-out-of-range.pcap",
        pcap(three[:2], magic=0xA1B23C4D, nsec=True) + struct.pack("<IIII", sec, 1000000000, len(frame), wire) + frame)

    with tempfile.TemporaryDirectory() as tmp:
        first4 = os.path.join(tmp, "first4.pcap")
        run("editcap", "-r", "-F", "pcap", DNS, first4, "1-4")
        # Nanosecond file with sub-microsecond digits.
        run("editcap", "-F", "nsecpcap", "-t", "0.000000123", first4, os.path.join(HERE, "pcap-nsec-subus.pcap"))
        run("editcap", "-F", "pcapng", first4, os.path.join(HERE, "pcapng-file.pcapng"))
        for name in ("tr", "fddi", "ppp", "chdlc", "rawip"):
            run("editcap", "-r", "-F", "pcap", "-T", name, DNS, os.path.join(HERE, "pcap-linktype-%s.pcap" % name), "1")


# ---- Sniffer DOS ---------------------------------------------------------

SNIFFER_SIGNATURE = b"TRSNIFF data    \x1a"
# 2026-12-12 as a DOS date; the dns capture was taken that day (UTC).
DOS_DATE = (2026 - 1980) << 9 | 12 << 5 | 12
FRAME_HEADER = {4: 14, 8: 48, 12: 34}


def sniffer_version(network=1, fmt=1, unit=1, length=18, rtype=1, date=DOS_DATE):
    body = struct.pack("<HHHHbBBBBB4s", 4, 0, 0, date, 4, network, fmt, unit, 0, 0, b"")
    return SNIFFER_SIGNATURE + struct.pack("<HHH", rtype, length, 0) + body


def sniffer_frame(frame, ticks, rtype=4, status=0, true_size=None, stored=None, length=None):
    hsize = FRAME_HEADER[rtype]
    header = struct.pack("<HHBBHBBH", ticks & 0xFFFF, ticks >> 16 & 0xFFFF, ticks >> 32 & 0xFF, 0,
                         len(frame) if stored is None else stored, status, 0,
                         len(frame) if true_size is None else true_size)
    header += b"\0" * (hsize - len(header))
    body = header + frame
    return struct.pack("<HHH", rtype, len(body) if length is None else length, 0) + body


def sniffer_end():
    return struct.pack("<HHH", 3, 0, 0)


def sniffer_ticks(index):
    """Ticks of 0.838096 us since midnight UTC of packet index."""
    sec, usec, _, _ = PACKETS[index]
    since = (sec % 86400) * 1000000 + usec
    return since * 1000000 // 838096


def make_sniffer():
    f = [p[3] for p in PACKETS]
    t = [sniffer_ticks(i) for i in range(5)]
    out("sniffer-status-0x90.enc", sniffer_version() + sniffer_frame(f[0], t[0], status=0x90) + sniffer_end())
    out("sniffer-fddi.enc", sniffer_version(network=9) + sniffer_frame(f[0], t[0]) + sniffer_end())
    out("sniffer-network-8-no-dissector.enc", sniffer_version(network=8) + sniffer_frame(f[0], t[0]) + sniffer_end())
    for unit in range(7):
        out("sniffer-time-unit-%d.enc" % unit,
            sniffer_version(unit=unit) + sniffer_frame(f[0], 1000000) + sniffer_end())
    # Types 8 and 12; the second type 8 record has time high 0x80 (read unsigned).
    out("sniffer-record-types-4-8-12.enc",
        sniffer_version() + sniffer_frame(f[0], t[0], rtype=4) + sniffer_frame(f[1], t[1], rtype=8)
        + sniffer_frame(f[2], t[2], rtype=12) + sniffer_frame(f[3], 0x80 << 32, rtype=8) + sniffer_end())
    out("sniffer-true-size-0.enc", sniffer_version() + sniffer_frame(f[0], t[0], true_size=0) + sniffer_end())
    # A type 6 record before the first frame is passed over; after it, it ends the walk.
    other = struct.pack("<HHH", 6, 4, 0) + b"abcd"
    out("sniffer-other-record-before-and-after.enc",
        sniffer_version() + other + sniffer_frame(f[0], t[0]) + sniffer_frame(f[1], t[1]) + other
        + sniffer_frame(f[2], t[2]) + sniffer_end())

    # Defects.
    out("sniffer-signature-only.enc", SNIFFER_SIGNATURE)
    out("sniffer-compressed.enc", sniffer_version(fmt=2) + sniffer_frame(f[0], t[0]) + sniffer_end())
    out("sniffer-time-unit-7.enc", sniffer_version(unit=7) + sniffer_frame(f[0], t[0]) + sniffer_end())
    out("sniffer-network-11.enc", sniffer_version(network=11) + sniffer_frame(f[0], t[0]) + sniffer_end())
    out("sniffer-first-record-not-version.enc", sniffer_version(rtype=4) + sniffer_end())
    out("sniffer-version-record-short.enc", sniffer_version()[:30])
    # Record 2 is 10 bytes long, shorter than its 14-byte frame header.
    out("sniffer-record-shorter-than-frame-header.enc",
        sniffer_version() + sniffer_frame(f[0], t[0]) + struct.pack("<HHH", 4, 10, 0) + b"\0" * 10
        + sniffer_frame(f[1], t[1]) + sniffer_end())
    # Record 2 claims more stored bytes than it holds.
    out("sniffer-stored-size-over-data.enc",
        sniffer_version() + sniffer_frame(f[0], t[0]) + sniffer_frame(f[1], t[1], stored=len(f[1]) + 1)
        + sniffer_end())
    out("sniffer-last-record-truncated.enc",
        sniffer_version() + sniffer_frame(f[0], t[0]) + sniffer_frame(f[1], t[1])[:-3])
    # Dated 2107-12-31: every frame lies after 2106-02-07, beyond the 32-bit seconds.
    out("sniffer-dated-2107.enc",
        sniffer_version(date=127 << 9 | 12 << 5 | 31) + sniffer_frame(f[0], t[0]) + sniffer_end())
    # Dates no calendar has: month 0, day 0, and 29 February of a year that is not a leap year.
    for name, date in (("month-0", 46 << 9 | 0 << 5 | 12), ("day-0", 46 << 9 | 12 << 5 | 0),
                       ("2027-02-29", 47 << 9 | 2 << 5 | 29)):
        out("sniffer-date-" + name + ".enc", sniffer_version(date=date) + sniffer_frame(f[0], t[0]) + sniffer_end())


# ---- ClearSight ------------------------------------------------------------

CS_MAGIC = b"Codai\0\0\0"
CS_BLOCK = {1: 96, 2: 96, 3: 96, 4: 724, 5: 732, 6: 732, 7: 732}
CS_RECORD = {1: 32, 2: 32, 3: 32, 4: 32, 5: 32, 6: 35, 7: 40}
# Field offsets in the header block: versions 5-7, 4, 1-3.
CS_FIELDS = {
    "recordAreaEnd": (0x00, 0x00, 0x2C, "I"),
    "recordAreaStart": (0x04, None, None, "I"),
    "recordCount": (0x0C, 0x0C, 0x04, "I"),
    "baseSeconds": (0x14, 0x14, 0x0C, "Q"),
    "crcLength": (0x24, 0x24, 0x24, "I"),
    "firstRecord": (0x28, 0x28, 0x28, "I"),
    "wrapEnd": (0x2C, 0x2C, 0x30, "I"),
    "areaLast": (0x40, None, None, "I"),
    "baseNanoseconds": (0x50, None, None, "Q"),
    "medium": (0x58, 0x50, 0x1C, "I"),
    "linkSpeed": (0x5C, 0x54, 0x20, "I"),
}
BASE_NS = PACKETS[0][0] * 1000000000 + PACKETS[0][1] * 1000


def cs_record(version, index, autoneg=0, phy=0, captured=None, empty=False, at=None):
    """at: the record's time (ns) instead of the packet's."""
    sec, usec, wire, frame = PACKETS[index]
    if empty:
        frame = b""
    # Versions 1-4 keep whole seconds of the base time: the records carry the rest.
    base = BASE_NS if version >= 5 else BASE_NS - BASE_NS % 1000000000
    offset = (sec * 1000000000 + usec * 1000 if at is None else at) - base
    header = struct.pack("<QIII", offset, phy, autoneg, len(frame) if captured is None else captured)
    header += struct.pack("<I", wire) if version < 7 else struct.pack("<II", 0, wire)
    header += b"\0" * (CS_RECORD[version] - len(header))
    return header + frame


def clearsight(version, area, fields, magic_version=None):
    """area: bytes from the record area start; fields: header values, offsets relative to the area start."""
    start = 12 + CS_BLOCK[version]
    column = 0 if version >= 5 else 1 if version == 4 else 2
    block = bytearray(CS_BLOCK[version])
    values = {"recordAreaStart": start, "firstRecord": start, "recordAreaEnd": start + len(area),
              "baseSeconds": BASE_NS // 1000000000, "baseNanoseconds": BASE_NS % 1000000000,
              "crcLength": 4, "medium": 0, "linkSpeed": 1000000}
    for key, value in fields.items():
        values[key] = value + start if key in ("firstRecord", "wrapEnd", "areaLast", "recordAreaEnd") else value
    for key, value in values.items():
        offset = CS_FIELDS[key][column]
        if offset is not None:
            struct.pack_into("<" + CS_FIELDS[key][3], block, offset, value)
    return CS_MAGIC + struct.pack("<I", version if magic_version is None else magic_version) + bytes(block) + area


def cs_plain(version, count=5, **fields):
    area = b"".join(cs_record(version, i) for i in range(count))
    fields.setdefault("recordCount", count)
    return clearsight(version, area, fields)


def cs_wrapped(version):
    """Records 3 and 4 (newest) at the area start, stale bytes, then 0..2 (oldest) at the area end."""
    newest = cs_record(version, 3) + cs_record(version, 4)
    stale = b"\xee" * 40
    oldest = b"".join(cs_record(version, i) for i in range(3))
    area = newest + stale + oldest
    fields = {"recordCount": 5, "firstRecord": len(newest) + len(stale), "wrapEnd": len(newest),
              "recordAreaEnd": len(area)}
    if version >= 5:
        fields["areaLast"] = len(area) - 1
    return clearsight(version, area, fields)


def make_clearsight():
    out("clearsight-v2.trc", cs_plain(2))
    out("clearsight-v4.trc", cs_plain(4))
    out("clearsight-v6-gigabit.trc", cs_plain(6, linkSpeed=10000000, baseNanoseconds=BASE_NS % 1000000000 + 123,
                                             crcLength=0, medium=0))
    out("clearsight-v5-wrapped.trc", cs_wrapped(5))
    out("clearsight-v3-wrapped.trc", cs_wrapped(3))
    area = cs_record(7, 0) + cs_record(7, 1, autoneg=1, phy=0x01) + cs_record(7, 2)
    out("clearsight-v7-autoneg.trc", clearsight(7, area, {"recordCount": 3}))
    area = (cs_record(6, 0, empty=True) + cs_record(6, 0) + cs_record(6, 1, empty=True) + cs_record(6, 1)
            + cs_record(6, 2))
    out("clearsight-v6-zero-length-records.trc", clearsight(6, area, {"recordCount": 5}))
    # Defects.
    out("clearsight-v8.trc", clearsight(6, b"", {}, magic_version=8))
    out("clearsight-v6-area-start-0.trc", cs_plain(6, recordAreaStart=0))
    out("clearsight-v6-area-start-10241.trc", cs_plain(6, recordAreaStart=10241))
    out("clearsight-v6-record-count-ffffffff.trc", cs_plain(6, recordCount=0xFFFFFFFF))
    # The header's count ends the walk before the last two records.
    out("clearsight-v6-record-count-3-of-5.trc", cs_plain(6, recordCount=3))
    area = cs_record(6, 0) + cs_record(6, 1, captured=0xFFFFFFF0)
    out("clearsight-v6-caplen-huge.trc", clearsight(6, area, {"recordCount": 2}))
    out("clearsight-v6-first-record-in-header.trc", cs_plain(6, firstRecord=-744))
    wrapped = bytearray(cs_wrapped(3))
    struct.pack_into("<I", wrapped, 12 + 0x28, 0)
    out("clearsight-v3-wrapped-first-record-0.trc", bytes(wrapped))
    out("clearsight-v6-header-short.trc", cs_plain(6)[:400])
    # Record 3 stamped 100 ns before 2^64 ns: a time no clock reaches.
    area = cs_record(6, 0) + cs_record(6, 1) + cs_record(6, 2, at=2**64 - 100)
    out("clearsight-v6-time-near-2-64.trc", clearsight(6, area, {"recordCount": 3}))
    # Base seconds whose nanoseconds do not fit 64 bits.
    out("clearsight-v6-base-seconds-huge.trc", cs_plain(6, count=2, baseSeconds=2**64 // 1000000000 + 1))


# ---- cross-check with tshark ---------------------------------------------

SUITES = "LibPcapTraceFileTest.*:SnifferTraceFileTest.*:ClearSightTraceFileTest.*:TraceFileFactoryTest.*"


def tshark_packets(path):
    """(time in ns, wire length, captured length, bytes as hex) of every packet, as tshark reads them."""
    fields = run("tshark", "-r", path, "-T", "fields", "-e", "frame.time_epoch", "-e", "frame.len",
                 "-e", "frame.cap_len").splitlines()
    # A packet's dump starts at offset 0000; where tshark adds reassembled data, each
    # part has a title line ("Frame (990 bytes):", "Reassembled TCP (...)"): only the frame counts.
    dumps, keep, titled = [], False, False
    for line in run("tshark", "-r", path, "-x").splitlines():
        if line.endswith("bytes):"):
            keep, titled = line.startswith("Frame ("), True
            if keep:
                dumps.append("")
        elif line.startswith("0000  ") and not titled:
            dumps.append("")
            keep = True
        if len(line) > 6 and line[4:6] == "  " and keep:
            dumps[-1] += line[6:54].replace(" ", "")
        titled = line.endswith("bytes):")
    packets = []
    for line, dump in zip(fields, dumps):
        epoch, wire, cap = line.split("\t")
        whole, _, fraction = epoch.partition(".")
        packets.append((int(whole) * 10**9 + int((fraction + "000000000")[:9]), int(wire), int(cap), dump))
    assert len(packets) == len(fields) == len(dumps), path
    return packets


def check(build_dir):
    """Reads every file our writers saved with capinfos and tshark: each packet must be one of its
    source's, unchanged but for the time (Sniffer ticks: up to 838 ns earlier); a whole copy holds
    every packet in order."""
    keep = tempfile.mkdtemp(prefix="trace-saved-")
    env = dict(os.environ, TARVINE_KEEP_SAVED=keep, TZ="UTC")
    subprocess.run([os.path.join(build_dir, "bin", "test_dissect"), "--gtest_filter=" + SUITES], check=True,
                   env=env, stdout=subprocess.DEVNULL)
    failures = 0
    for name in sorted(os.listdir(keep)):
        path = os.path.join(keep, name)
        source_name = name.split("--")[0]
        if source_name.endswith(".trc"):
            # No outside tool reads ClearSight: its packets are dns.pcap's.
            source_name = "dns.pcap"
        source = os.path.join(CAPTURES, source_name)
        if name.endswith(".trc"):
            continue
        file_type = run("capinfos", "-t", path).splitlines()[-1].split(":", 1)[1].strip()
        expected_type = "Sniffer (DOS)" if name.endswith(".enc") else "Wireshark/tcpdump/... - pcap"
        mine, theirs = tshark_packets(path), tshark_packets(source)
        # Sniffer ticks are 838.096 ns, pcap microseconds; tshark rounds to whole ns.
        tolerance = 839 if name.endswith(".enc") or source_name.endswith(".enc") else 999
        by_bytes = {}
        for packet in theirs:
            by_bytes.setdefault(packet[3], []).append(packet)
        problems = [] if file_type == expected_type else ["file type " + file_type]
        for i, (ns, wire, cap, data) in enumerate(mine):
            # A fixture's ClearSight copy may shift every time by its base nanoseconds.
            slack = tolerance + (123 if "gigabit" in name else 0)
            if not any(w == wire and c == cap and abs(t - ns) <= slack for t, w, c, _ in by_bytes.get(data, [])):
                problems.append("packet %d not in %s" % (i + 1, source_name))
        if "--all" in name and not name.startswith("clearsight"):
            if [p[1:] for p in mine] != [p[1:] for p in theirs]:
                problems.append("not every packet of %s in order" % source_name)
        print(("ok   " if not problems else "FAIL ") + "%-48s %-32s %4d packets  %s" % (
            name, file_type, len(mine), "; ".join(problems[:3])))
        failures += 1 if problems else 0
    print("%d saved files checked with capinfos and tshark, %d failed" % (len(os.listdir(keep)), failures))
    return failures == 0


if __name__ == "__main__":
    make_pcap()
    make_sniffer()
    make_clearsight()
    if len(sys.argv) > 1:
        sys.exit(0 if check(sys.argv[1]) else 1)
