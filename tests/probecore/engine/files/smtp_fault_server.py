#!/usr/bin/python3
"""A misbehaving SMTP server for the mail client's fault tests.

Usage: smtp_fault_server.py MODE FOLDER [PORT [ADDRESS]]

Serves one connection after another on ADDRESS:PORT (default 127.0.0.1 and any free
port) with
an ordinary dialogue, except where MODE changes it:
  split      every reply goes out a few bytes at a time, lines cut in the middle
  merge      a "120" notice and the greeting in one write; multi-line replies in one
  greet554   the greeting is "554"
  ehlo500    EHLO is not understood ("500"): the client must fall back to HELO
  auth535    the password is refused with "535"
  rcpt550    RCPT TO is refused with "550"
  data554    DATA is refused with "554"
  reject550  the message itself is refused with "550" after its data
  silent     never says anything
  close      hangs up (reset) as soon as the client greets it
Each connection's received lines are appended to FOLDER/transcript.txt, one per
line, and "---" after it. FOLDER/ready holds the port once the server listens.
Ends on SIGTERM.
"""
import os
import socket
import sys
import time

NORMAL = {
    "greeting": ["220 fault.test ESMTP\r\n"],
    "EHLO": ["250-fault.test\r\n", "250-SIZE 1000000\r\n", "250 AUTH LOGIN\r\n"],
    "HELO": ["250 fault.test\r\n"],
    "AUTH": ["334 VXNlcm5hbWU6\r\n"],
    "account": ["334 UGFzc3dvcmQ6\r\n"],
    "password": ["235 2.7.0 Authentication successful\r\n"],
    "MAIL": ["250 2.1.0 OK\r\n"],
    "RCPT": ["250 2.1.5 OK\r\n"],
    "DATA": ["354 End data with <CR><LF>.<CR><LF>\r\n"],
    "message": ["250 2.0.0 queued\r\n"],
    "QUIT": ["221 2.0.0 bye\r\n"],
}

CHANGES = {
    "greet554": {"greeting": ["554 5.3.2 no service here\r\n"]},
    "ehlo500": {"EHLO": ["500 5.5.1 what?\r\n"]},
    "auth535": {"password": ["535 5.7.8 Authentication credentials invalid\r\n"]},
    "rcpt550": {"RCPT": ["550 5.1.1 no such user\r\n"]},
    "data554": {"DATA": ["554 5.5.1 no valid recipients\r\n"]},
    "reject550": {"message": ["550 5.7.1 message refused\r\n"]},
}


def replies(mode, key):
    chunks = CHANGES.get(mode, {}).get(key, NORMAL[key])
    if mode == "merge":
        merged = "".join(chunks)
        return [("120 wait a moment\r\n" + merged) if key == "greeting" else merged]
    if mode == "split":
        whole = "".join(chunks)
        return [whole[i:i + 3] for i in range(0, len(whole), 3)]
    return chunks


def say(connection, mode, key):
    for chunk in replies(mode, key):
        connection.sendall(chunk.encode())
        if mode == "split":
            time.sleep(0.005)


def lines(connection):
    pending = b""
    while True:
        data = connection.recv(4096)
        if not data:
            return
        pending += data
        while b"\r\n" in pending:
            line, pending = pending.split(b"\r\n", 1)
            yield line.decode("utf-8", "replace")


def serve(connection, mode, transcript):
    if mode == "silent":
        while connection.recv(4096):
            pass
        return
    say(connection, mode, "greeting")
    expect = None  # "account", "password" or "message" for the lines that follow
    for line in lines(connection):
        transcript.write(line + "\n")
        transcript.flush()
        if expect == "message":
            if line == ".":
                expect = None
                say(connection, mode, "message")
            continue
        if expect in ("account", "password"):
            key, expect = expect, ("password" if expect == "account" else None)
            say(connection, mode, key)
            continue
        verb = line.split(" ")[0].split(":")[0].upper()
        if mode == "close" and verb in ("EHLO", "HELO"):
            connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
            return
        if verb == "AUTH":
            expect = "account"
        say(connection, mode, verb if verb in NORMAL else "QUIT")
        if verb == "DATA" and mode != "data554":
            expect = "message"
        if verb == "QUIT":
            return


def main():
    mode, folder = sys.argv[1], sys.argv[2]
    port = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    address = sys.argv[4] if len(sys.argv) > 4 else "127.0.0.1"
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((address, port))
    listener.listen(4)
    with open(os.path.join(folder, "ready.part"), "w") as out:
        out.write(str(listener.getsockname()[1]))
    os.rename(os.path.join(folder, "ready.part"), os.path.join(folder, "ready"))
    with open(os.path.join(folder, "transcript.txt"), "a") as transcript:
        while True:
            connection, _ = listener.accept()
            with connection:
                try:
                    serve(connection, mode, transcript)
                except OSError:
                    pass
            transcript.write("---\n")
            transcript.flush()


if __name__ == "__main__":
    main()
