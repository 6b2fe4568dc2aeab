#!/usr/bin/env python3
"""Writes dissect-qq.pcap: QQ messages over UDP port 8000, built byte by byte
from the protocol's layout (no QQ traffic exists in the reference captures).

Message layout, big-endian: header flag (2 for this family), version, command,
sequence; from the client the 4-byte QQ number; the data; the tail flag (3).
Frames shorter than 60 bytes are padded as an Ethernet card pads them.
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CLIENT = (bytes.fromhex("000c29000001"), bytes([10, 0, 0, 1]), 4000)
SERVER = (bytes.fromhex("525400000002"), bytes([10, 0, 0, 2]), 8000)


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def frame(src, dst, payload):
    udp_length = 8 + len(payload)
    pseudo = src[1] + dst[1] + struct.pack("!BBH", 0, 17, udp_length)
    udp = struct.pack("!HHHH", src[2], dst[2], udp_length, 0) + payload
    udp = udp[:6] + struct.pack("!H", checksum(pseudo + udp) or 0xFFFF) + udp[8:]
    ip = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + udp_length, 1, 0, 64, 17, 0, src[1], dst[1])
    ip = ip[:10] + struct.pack("!H", checksum(ip)) + ip[12:]
    data = dst[0] + src[0] + b"\x08\x00" + ip + udp
    return data + b"\0" * max(0, 60 - len(data))


def client(command, sequence, number, data, flag=2):
    return struct.pack("!BHHHI", flag, 0x0F15, command, sequence, number) + data + b"\x03"


def server(command, sequence, data):
    return struct.pack("!BHHH", 2, 0x0F15, command, sequence) + data + b"\x03"


# Each frame's expected list line is in DissectorQqTest.cpp, in this order.
FRAMES = [
    frame(CLIENT, SERVER, client(2, 7, 77, b"keepalive")),        # keep-alive with QQ number 77
    frame(SERVER, CLIENT, server(2, 7, b"ok")),                   # its answer: no QQ number
    frame(CLIENT, SERVER, client(6, 8, 123456789, b"")),          # 12 bytes: empty data, padded frame
    frame(CLIENT, SERVER, b"\x03" + b"\x11" * 10),                # another protocol family
    frame(SERVER, CLIENT, server(0x00FF, 9, b"")),                # unknown command, 8 bytes
    frame(CLIENT, SERVER, client(34, 10, 5, b"x" * 40)),          # log in
]


def main():
    data = struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1)
    for i, f in enumerate(FRAMES):
        data += struct.pack("<IIII", 1797070294 + i, 0, len(f), len(f)) + f
    with open(os.path.join(HERE, "dissect-qq.pcap"), "wb") as out:
        out.write(data)


if __name__ == "__main__":
    main()
