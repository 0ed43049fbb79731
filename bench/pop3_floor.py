#!/usr/bin/env python3
"""The floor of a POP3 listing: what a bare socket needs to fetch every
message's size and header, with nothing parsed. It logs in with USER/PASS,
sends LIST (or UIDL), then the per-message commands all at once (the server
answers them in order, as PIPELINING allows; the answers are only split at
their terminating line), and prints one line per message.

  pop3_floor.py PORT USER [--uidl | --with-uidl] [--no-top | --last K | --retr]
                [--window BYTES]

The password comes from the environment variable MAILREADER_PASSWORD.
Output, per message: "N SIZE" after LIST, "N UID" with --uidl. With --no-top
only the one listing command is sent (a floor for a listing of sizes or
unique ids alone). --with-uidl sends UIDL and LIST in one write (what a
reader with a local store asks first) and prints the LIST lines. --last K
sends TOP n 0 only for the last K messages (those a store would lack after K
arrived); --retr sends RETR instead of TOP n 0 (the floor of fetching every
message whole, nothing stored). At most --window command bytes are in flight
(default 4096, the size a server's input buffer is sure to hold).
"""
import argparse
import os
import socket
import sys


class Connection:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=60)
        self.buffer = bytearray()
        self.at = 0

    def send(self, data):
        self.sock.sendall(data)

    def _fill(self):
        data = self.sock.recv(1 << 20)
        if not data:
            raise SystemExit("pop3_floor.py: the server closed the connection")
        self.buffer += data

    def line(self):
        while True:
            end = self.buffer.find(b"\r\n", self.at)
            if end >= 0:
                line = bytes(self.buffer[self.at:end])
                self.at = end + 2
                return line
            self._fill()

    def status(self):
        if self.at > (1 << 20):  # between answers: drop what was read
            del self.buffer[:self.at]
            self.at = 0
        line = self.line()
        if not line.startswith(b"+OK"):
            raise SystemExit("pop3_floor.py: %s" % line.decode("latin-1"))
        return line

    def multiline(self):
        """The body of a multi-line answer up to its "." line, unparsed."""
        self.status()
        start = scanned = self.at
        while True:
            if self.buffer.startswith(b".\r\n", start):
                self.at = start + 3
                return b""
            end = self.buffer.find(b"\r\n.\r\n", max(start, scanned - 4))
            if end >= 0:
                self.at = end + 5
                return bytes(self.buffer[start:end + 2])
            scanned = len(self.buffer)
            self._fill()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("port", type=int)
    parser.add_argument("user")
    parser.add_argument("--uidl", action="store_true")
    parser.add_argument("--with-uidl", action="store_true")
    parser.add_argument("--no-top", action="store_true")
    parser.add_argument("--last", type=int)
    parser.add_argument("--retr", action="store_true")
    parser.add_argument("--window", type=int, default=4096)
    args = parser.parse_args()

    c = Connection(args.port)
    c.status()
    c.send(b"USER %s\r\n" % args.user.encode())
    c.status()
    c.send(b"PASS %s\r\n" % os.environ["MAILREADER_PASSWORD"].encode())
    c.status()
    if args.with_uidl:
        c.send(b"UIDL\r\nLIST\r\n")
        c.multiline()
    else:
        c.send(b"UIDL\r\n" if args.uidl else b"LIST\r\n")
    listing = c.multiline().split(b"\r\n")[:-1]
    numbers = [entry.split(b" ", 1)[0] for entry in listing]
    if args.last is not None:
        numbers = numbers[len(numbers) - min(args.last, len(numbers)):]

    if not args.no_top:
        commands = [(b"RETR %s\r\n" if args.retr else b"TOP %s 0\r\n") % n for n in numbers]
        sent = answered = in_flight = 0
        while answered < len(commands):
            while sent < len(commands) and in_flight + len(commands[sent]) <= args.window:
                batch_end = sent
                while batch_end < len(commands) and in_flight + len(commands[batch_end]) <= args.window:
                    in_flight += len(commands[batch_end])
                    batch_end += 1
                c.send(b"".join(commands[sent:batch_end]))
                sent = batch_end
            c.multiline()
            in_flight -= len(commands[answered])
            answered += 1

    c.send(b"QUIT\r\n")
    c.status()
    out = sys.stdout.buffer
    out.write(b"".join(entry + b"\n" for entry in listing))
    out.flush()


if __name__ == "__main__":
    sys.exit(main())
