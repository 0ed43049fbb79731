#!/usr/bin/env python3
"""A POP3 server of a very large mailbox made up on the fly: message n is one
header template (From, To, Subject with n, Date, Message-ID) and a short
body, so a mailbox of a million messages costs the server no disk and
hardly any memory. For measuring what a reader's listing costs as the
mailbox grows; nothing here is a real server's behaviour beyond RFC 1939's
commands a reader lists and reads with.

  big_mailbox_server.py --messages N [--port P] [--ready FILE] [--seconds S]

Listens on 127.0.0.1 (port 0: any free port), writes the port to FILE once
it listens, serves one connection at a time, and ends after S seconds
(default 3600) or on SIGTERM. Any user and password log in. CAPA announces
PIPELINING, TOP, UIDL and USER; STAT, LIST [n], UIDL [n], TOP n k, RETR n,
NOOP and QUIT answer; commands are read and answered in batches, as fast as
the client sends them. Unique ids are 24 characters, as long as those of
common servers ("mbx" and the number in hex, zero-padded).
"""
import argparse
import signal
import socket
import sys

HEADER = (
    "Return-Path: <sender{n}@example.org>\r\n"
    "Received: from mail.example.org by pop.example.net; Thu, 17 Dec 2026 08:00:00 +0000\r\n"
    "From: \"Sender {n}\" <sender{n}@example.org>\r\n"
    "To: reader@example.net\r\n"
    "Subject: Message number {n} of the large mailbox\r\n"
    "Date: Thu, 17 Dec 2026 08:{minute:02d}:00 +0000\r\n"
    "Message-ID: <{n}.large@example.org>\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: text/plain; charset=us-ascii\r\n"
    "\r\n"
)
BODY = "This is message {n}.\r\nIt has two lines.\r\n"


def header(n):
    return HEADER.format(n=n, minute=n % 60)


def message(n):
    return header(n) + BODY.format(n=n)


def unique_id(n):
    return "mbx%021x" % n


class Session:
    def __init__(self, sock, count):
        self.sock, self.count = sock, count
        self.out = []

    def say(self, text):
        self.out.append(text.encode("ascii"))

    def multiline(self, lines):
        self.out.append(b"+OK\r\n")
        self.out.append("".join(lines).encode("ascii"))
        self.out.append(b".\r\n")

    def number(self, text):
        n = int(text) if text.isdigit() else 0
        return n if 1 <= n <= self.count else 0

    def answer(self, line):
        words = line.split()
        verb = words[0].upper() if words else ""
        args = words[1:]
        if verb in ("USER", "PASS", "NOOP"):
            self.say("+OK\r\n")
        elif verb == "CAPA":
            self.multiline(["PIPELINING\r\n", "TOP\r\n", "UIDL\r\n", "USER\r\n"])
        elif verb == "STAT":
            self.say("+OK %d %d\r\n" % (self.count, self.count * len(message(1))))
        elif verb in ("LIST", "UIDL") and not args:
            value = (lambda n: len(message(n))) if verb == "LIST" else unique_id
            self.multiline_large(lambda n: "%d %s\r\n" % (n, value(n)))
        elif verb in ("LIST", "UIDL") and self.number(args[0]):
            n = self.number(args[0])
            self.say("+OK %d %s\r\n" % (n, len(message(n)) if verb == "LIST" else unique_id(n)))
        elif verb == "TOP" and len(args) == 2 and self.number(args[0]):
            self.multiline([header(self.number(args[0]))])
        elif verb == "RETR" and args and self.number(args[0]):
            self.multiline([message(self.number(args[0]))])
        elif verb == "QUIT":
            self.say("+OK bye\r\n")
            return False
        else:
            self.say("-ERR no such message or command\r\n")
        return True

    def multiline_large(self, line_of):
        # Sent in slices, so the answer is never held whole.
        self.say("+OK\r\n")
        for first in range(1, self.count + 1, 4096):
            last = min(first + 4095, self.count)
            self.out.append("".join(line_of(n) for n in range(first, last + 1)).encode("ascii"))
            self.flush()
        self.say(".\r\n")

    def flush(self):
        if self.out:
            self.sock.sendall(b"".join(self.out))
            self.out = []

    def run(self):
        self.say("+OK ready\r\n")
        self.flush()
        pending = b""
        while True:
            data = self.sock.recv(1 << 16)
            if not data:
                return
            pending += data
            *lines, pending = pending.split(b"\r\n")
            for line in lines:
                if not self.answer(line.decode("latin-1")):
                    self.flush()
                    return
            self.flush()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--messages", type=int, required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--ready")
    parser.add_argument("--seconds", type=int, default=3600)
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    signal.signal(signal.SIGALRM, lambda *_: sys.exit(0))
    signal.alarm(args.seconds)
    listener = socket.create_server(("127.0.0.1", args.port))
    port = listener.getsockname()[1]
    if args.ready:
        with open(args.ready, "w") as ready:
            ready.write("%d\n" % port)
    print(port, flush=True)
    while True:
        sock, _ = listener.accept()
        with sock:
            try:
                Session(sock, args.messages).run()
            except (ConnectionError, OSError):
                pass


if __name__ == "__main__":
    sys.exit(main())
