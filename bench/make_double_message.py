#!/usr/bin/env python3
"""Writes a message like the measuring tool's large-b64 one, with an attachment
twice as large (100 MiB of deterministic random bytes, Base64 in 76-character
lines), for bench/compare's memory check:
  ROOT/maildirs/large-b64x2/cur/...   (LF line ends, as a maildir keeps them)
  ROOT/raw/large-b64x2.1.eml          (CRLF, as RETR delivers it)
Does nothing when both exist. Usage: make_double_message.py ROOT"""
import base64
import os
import random
import sys

ATTACHMENT_BYTES = 100 * 1024 * 1024
NAME = "large-b64x2"


def message_lines():
    yield "From: Bench <bench@example.org>"
    yield "To: reader@example.org"
    yield "Subject: Twice the attachment"
    yield "Date: Wed, 16 Dec 2026 08:00:00 +0000"
    yield "MIME-Version: 1.0"
    yield 'Content-Type: multipart/mixed; boundary="=_double"'
    yield ""
    yield "--=_double"
    yield "Content-Type: text/plain; charset=us-ascii"
    yield ""
    yield "The attachment is twice as large."
    yield "--=_double"
    yield 'Content-Type: application/octet-stream; name="double.bin"'
    yield "Content-Transfer-Encoding: base64"
    yield 'Content-Disposition: attachment; filename="double.bin"'
    yield ""
    data = random.Random(2).randbytes(ATTACHMENT_BYTES)
    step = 57 * 1024  # whole 76-character lines per chunk
    for at in range(0, len(data), step):
        text = base64.b64encode(data[at:at + step]).decode()
        for line in range(0, len(text), 76):
            yield text[line:line + 76]
    yield "--=_double--"


def main():
    root = sys.argv[1]
    maildir = os.path.join(root, "maildirs", NAME)
    raw = os.path.join(root, "raw", NAME + ".1.eml")
    if os.path.isdir(os.path.join(maildir, "cur")) and os.listdir(os.path.join(maildir, "cur")) and os.path.exists(raw):
        return
    for sub in ("cur", "new", "tmp"):
        os.makedirs(os.path.join(maildir, sub), exist_ok=True)
    os.makedirs(os.path.dirname(raw), exist_ok=True)
    lines = list(message_lines())
    lf = ("\n".join(lines) + "\n").encode()
    crlf = ("\r\n".join(lines) + "\r\n").encode()
    # S= and W= spare the server a read of the whole file to count line ends.
    name = "1000000000.M1P1.bench,S=%d,W=%d:2," % (len(lf), len(crlf))
    with open(os.path.join(maildir, "cur", name), "wb") as f:
        f.write(lf)
    with open(raw, "wb") as f:
        f.write(crlf)


if __name__ == "__main__":
    main()
