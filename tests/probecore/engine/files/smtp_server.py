#!/usr/bin/python3
"""A real SMTP server for the mail tests (aiosmtpd).

Usage: smtp_server.py PORT FOLDER [ACCOUNT PASSWORD]

Listens on 127.0.0.1:PORT. With ACCOUNT and PASSWORD it offers
AUTH LOGIN without TLS and requires it. Each mail received is written whole to
FOLDER/mail-N.txt: the greeting, the login, the envelope, the subject and body as a
mail reader decodes them, a line "RAW:", then the message as sent. FOLDER/ready appears once the server answers. Ends on SIGTERM.
"""
import email
import email.policy
import logging
import os
import signal
import sys
import warnings

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def write_whole(path, data):
    with open(path + ".part", "wb") as out:
        out.write(data)
    os.rename(path + ".part", path)


class Keeper:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        login = session.auth_data.login.decode() if session.authenticated else ""
        head = ["HELLO: %s %s" % ("EHLO" if session.extended_smtp else "HELO", session.host_name),
                "LOGIN: %s" % login,
                "MAIL FROM: %s" % envelope.mail_from]
        head += ["RCPT TO: %s" % to for to in envelope.rcpt_tos]
        parsed = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        head += ["SUBJECT: %s" % parsed["subject"], "BODY:", parsed.get_content(), "RAW:"]
        data = "\n".join(head).encode() + b"\n" + envelope.original_content
        write_whole(os.path.join(self.folder, "mail-%d.txt" % self.count), data)
        return "250 OK"


def main():
    port, folder = int(sys.argv[1]), sys.argv[2]
    account = sys.argv[3].encode() if len(sys.argv) > 4 else None
    password = sys.argv[4].encode() if len(sys.argv) > 4 else None

    def authenticate(server, session, envelope, mechanism, auth_data):
        good = isinstance(auth_data, LoginPassword) and \
            auth_data.login == account and auth_data.password == password
        return AuthResult(success=good, handled=False, auth_data=auth_data)

    options = {}
    if account is not None:
        options = dict(authenticator=authenticate, auth_required=True, auth_require_tls=False)
    controller = Controller(Keeper(folder), hostname="127.0.0.1", port=port, **options)
    controller.start()
    write_whole(os.path.join(folder, "ready"), b"%d" % port)
    signal.sigwait([signal.SIGTERM, signal.SIGINT])
    controller.stop()


if __name__ == "__main__":
    # Login without TLS is what the tests want: no warnings about it.
    warnings.simplefilter("ignore")
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGTERM, signal.SIGINT])
    main()
