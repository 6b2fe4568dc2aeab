#!/usr/bin/env python3
"""Builds the fuzz seed corpora from the reference captures and the test fixtures.

usage: make_seeds.py <captures dir> <tests dir> <output dir>
Writes <output>/tracefile (whole files), <output>/dissect (each frame of the
libpcap captures behind the two-byte prefix DissectTarget reads) and
<output>/textparser (UDP and TCP payloads), <output>/config (the configuration
fixtures and the shipped default files, and the written settings files at the edges
of the guard in front of the archives: long names, document types, UTF-16) and <output>/datafile (the same, the shipped
name data files and the head of the vendor table) and <output>/nametable (the name
table fixtures).
"""
import os
import shutil
import struct
import sys

captures, tests, out = sys.argv[1:4]
for sub in ("tracefile", "dissect", "textparser", "config", "datafile", "nametable"):
    os.makedirs(os.path.join(out, sub), exist_ok=True)


def frames(path):
    with open(path, "rb") as f:
        data = f.read()
    magic = data[:4]
    if magic in (b"\xd4\xc3\xb2\xa1", b"\x4d\x3c\xb2\xa1"):
        endian = "<"
    elif magic in (b"\xa1\xb2\xc3\xd4", b"\xa1\xb2\x3c\x4d"):
        endian = ">"
    else:
        return
    pos = 24
    while pos + 16 <= len(data):
        _, _, incl, _ = struct.unpack(endian + "IIII", data[pos:pos + 16])
        pos += 16
        if pos + incl > len(data):
            return
        yield data[pos:pos + incl]
        pos += incl


def payload(frame):
    """The UDP or TCP payload of an untagged or tagged IPv4 frame, or None."""
    off = 12
    etype = struct.unpack(">H", frame[off:off + 2])[0] if len(frame) >= 14 else 0
    while etype == 0x8100 and len(frame) >= off + 6:
        off += 4
        etype = struct.unpack(">H", frame[off:off + 2])[0]
    off += 2
    if etype != 0x0800 or len(frame) < off + 20:
        return None
    ihl = (frame[off] & 0x0F) * 4
    proto = frame[off + 9]
    off += ihl
    if proto == 17:
        return frame[off + 8:]
    if proto == 6 and len(frame) >= off + 13:
        return frame[off + (frame[off + 12] >> 4) * 4:]
    return None


count = 0
for name in sorted(os.listdir(captures)):
    path = os.path.join(captures, name)
    if not (name.endswith(".pcap") or name.endswith(".enc")):
        continue
    shutil.copy(path, os.path.join(out, "tracefile", name))
    for i, frame in enumerate(frames(path)):
        with open(os.path.join(out, "dissect", f"{name}-{i}"), "wb") as f:
            f.write(b"\x00\x00" + frame)
        body = payload(frame)
        if body:
            with open(os.path.join(out, "textparser", f"{name}-{i}"), "wb") as f:
                f.write(body)
        count += 1

fixtures = os.path.join(tests, "dissect", "files")
if os.path.isdir(fixtures):
    for name in sorted(os.listdir(fixtures)):
        path = os.path.join(fixtures, name)
        if os.path.isfile(path) and os.path.getsize(path) < 1 << 20:
            shutil.copy(path, os.path.join(out, "tracefile", name))
repo = os.path.dirname(os.path.abspath(tests))
for folder in (os.path.join(tests, "probecore", "config", "files"), os.path.join(repo, "probecore", "config", "data")):
    if os.path.isdir(folder):
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if (name.endswith(".xml") or name.endswith(".dft")) and os.path.getsize(path) < 1 << 16:
                shutil.copy(path, os.path.join(out, "config", name))
                shutil.copy(path, os.path.join(out, "datafile", name))


def edges(xml):
    """The settings file xml at the edges of the guard in front of the archives: its
    first closing element name lengthened to the bound of 128 characters, one past it
    and to what an input holds; its document type with a lone quote and brackets, then
    thousands of levels; UTF-16 and byte order marks."""
    close = xml.find(b"</", xml.find(b"<boost_serialization"))
    end = xml.find(b">", close)
    name = xml[close + 2:end]
    start = xml.find(b"<" + name + b">")
    for length in (128, 129, 60000):
        longer = name + b"x" * (length - len(name))
        yield f"name-{length}", xml[:close + 2] + longer + xml[end:]
        if start >= 0:
            both = xml[:start + 1] + longer + xml[start + 1 + len(name):close + 2] + longer + xml[end:]
            yield f"both-names-{length}", both
    doctype = b"<!DOCTYPE boost_serialization>"
    root = xml.find(b">", xml.find(b"<boost_serialization")) + 1
    deep = b"<a>" * 9000 + b"</a>" * 9000
    for i, other in enumerate((b"<!DOCTYPE boost_serialization'>", b"<!DOCTYPE boost_serialization\">",
                               b"<!DOCTYPE boost_serialization [ ]>", b"<!DOCTYPE boost_serialization]>")):
        yield f"doctype-{i}", xml.replace(doctype, other)
        yield f"doctype-{i}-deep", (xml[:root] + deep + xml[root:]).replace(doctype, other)
    text = xml.decode("utf-8")
    yield "utf8-bom", b"\xef\xbb\xbf" + xml
    yield "utf16le-bom", b"\xff\xfe" + text.encode("utf-16-le")
    yield "utf16be-bom", b"\xfe\xff" + text.encode("utf-16-be")
    yield "utf16le", text.encode("utf-16-le")
    yield "declared-utf16", xml.replace(b'encoding="UTF-8"', b'encoding="UTF-16"')


files = os.path.join(tests, "probecore", "config", "files")
if os.path.isdir(files):
    for name in sorted(os.listdir(files)):
        if name.endswith("-golden.xml"):
            with open(os.path.join(files, name), "rb") as f:
                xml = f.read()
            for edge, data in edges(xml):
                if data is not None and len(data) <= 1 << 16:
                    with open(os.path.join(out, "config", f"{name}-{edge}"), "wb") as f:
                        f.write(data)
# The name table's differential target reads each fixture as it is, and as a spelling
# of a table Save wrote that its bytes choose.
if os.path.isdir(files):
    for name in sorted(os.listdir(files)):
        if name.startswith("nametable-") and os.path.getsize(os.path.join(files, name)) < 1 << 16:
            shutil.copy(os.path.join(files, name), os.path.join(out, "nametable", name))
# The vendor table is too large for one input: its first entries, closed.
vendors = os.path.join(repo, "probecore", "config", "data", "vendorcode.xml")
if os.path.isfile(vendors):
    with open(vendors, "rb") as f:
        head = f.read().split(b"\n")[:200]
    with open(os.path.join(out, "datafile", "vendorcode-head.xml"), "wb") as f:
        f.write(b"\n".join(head) + b"\n</vendorcode>\n")
print(f"seeds: {count} frames")
