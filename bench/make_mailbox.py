#!/usr/bin/env python3
"""Writes a deterministic mailbox into a maildir, as Dovecot serves it, and a
manifest of what a reader must find in it.

  make_mailbox.py KIND MAILDIR [--count N] [--raw FILE] [--manifest FILE] [--owner USER]

KIND:
  mixed        N small messages (default 2000), 3 KB on average: ASCII, Big5,
               Latin-1 and UTF-8 encoded-word subjects, quoted names, dates in
               many forms, quoted-printable and Base64 bodies, small
               attachments, lines starting with "." or "From "
  large-b64    one message of 71.7 MB: a text part and a 50 MiB random
               attachment in Base64 lines of 76 characters
  large-b64x2  the same with an attachment of 100 MiB
  large-qp     one message of 21.3 MB: a UTF-8 text of 20 MiB in
               quoted-printable lines of at most 76 characters

The messages are stored with LF line ends (the maildir convention) under names
carrying S= and W= (the file size and the size with CR LF ends), so the server
need not read a file to tell its size. --raw also writes message 1 as a POP3
RETR delivers it (CR LF ends), the input of the file-decoding rows.

The manifest (JSON) lists per message: n, size (what LIST says), sha256 of the
CR LF bytes and of the LF bytes, the header fields a listing must show (subject, from_name,
from_addr, date_epoch; null where a reader may show either) and the decoded
parts (name, size, sha256; text parts with LF ends).

Writing into a maildir replaces what it held (the server's index files too).
--owner chowns the maildir to the user the server reads mail as.
"""
import argparse
import base64
import binascii
import calendar
import hashlib
import json
import os
import random
import shutil
import sys

FIXED_TIME = 1765000000  # file names and mtimes: the same bytes every time


# ----------------------------------------------------------------- messages

class Message:
    """One message: its lines (no line ends) and what a reader must find."""

    def __init__(self):
        self.lines = []
        self.expect = {}
        self.parts = []

    def header(self, name, value):
        self.lines.append("%s: %s" % (name, value))

    def body(self, text):
        self.lines.extend(text.split("\n"))

    def part(self, name, data):
        self.parts.append({"name": name, "size": len(data), "sha256": hashlib.sha256(data).hexdigest()})

    def text_part(self, name, text):
        self.part(name, text.encode("utf-8"))


def encoded_word(charset, kind, data):
    if kind == "B":
        return "=?%s?B?%s?=" % (charset, base64.b64encode(data).decode())
    quoted = binascii.b2a_qp(data, header=True).decode().replace("=\n", "").replace("?", "=3F")
    return "=?%s?Q?%s?=" % (charset, quoted)


def big5_words(text):
    """Big5 subject in B words split on character boundaries, folded."""
    words, chunk = [], ""
    for ch in text:
        if len((chunk + ch).encode("big5")) > 30:
            words.append(encoded_word("big5", "B", chunk.encode("big5")))
            chunk = ""
        chunk += ch
    words.append(encoded_word("big5", "B", chunk.encode("big5")))
    return "\n ".join(words)


ASCII_WORDS = ("report meeting budget quarterly review notes invoice travel plans server update "
               "release draft minutes agenda lunch project status holiday schedule").split()
BIG5_TEXT = "會議記錄報告預算旅行計畫伺服器更新發佈草稿午餐專案狀態假期時程功能許蓋"  # 功, 許 and 蓋 end in 0x5C
LATIN1_WORDS = ["café", "Zürich", "naïve", "façade", "Ångström", "déjà vu", "señor", "Øresund"]
UTF8_WORDS = ["Привет", "Καλημέρα", "こんにちは", "你好世界", "🎉 party", "München", "Ελλάδα"]
NAMES = ["Alice Smith", "Bob Jones", "Carol White", "Dan Brown", "Eve Black", "Frank Green"]
ZONES = {"GMT": 0, "UT": 0, "EST": -5, "EDT": -4, "CST": -6, "CDT": -5, "MST": -7, "PDT": -7, "PST": -8}
DAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def make_subject(rng, m):
    kind = rng.randrange(5)
    words = " ".join(rng.choice(ASCII_WORDS) for _ in range(rng.randint(2, 7)))
    if kind == 0:
        m.header("Subject", words)
        m.expect["subject"] = words
    elif kind == 1:
        text = "".join(rng.choice(BIG5_TEXT) for _ in range(rng.randint(4, 24)))
        m.header("Subject", big5_words(text))
        m.expect["subject"] = text
    elif kind == 2:
        word = rng.choice(LATIN1_WORDS)
        if rng.random() < 0.5:  # only the accented word encoded, between plain words
            m.header("Subject", "Re: %s %s" % (encoded_word("iso-8859-1", "Q", word.encode("latin-1")), words))
            m.expect["subject"] = "Re: %s %s" % (word, words)
        else:
            whole = "%s %s" % (word, words)
            m.header("Subject", encoded_word("ISO-8859-1", "Q", whole.encode("latin-1")))
            m.expect["subject"] = whole
    else:
        word = "%s %s" % (rng.choice(UTF8_WORDS), words)
        kind_letter = "B" if kind == 3 else "Q"
        charset = rng.choice(["utf-8", "UTF-8"])
        m.header("Subject", encoded_word(charset, kind_letter, word.encode()))
        m.expect["subject"] = word


def make_from(rng, m, n):
    addr = "user%d@example.%s" % (n % 97, rng.choice(["org", "net", "com"]))
    kind = rng.randrange(7)
    name = rng.choice(NAMES)
    if kind == 0:
        m.header("From", "%s <%s>" % (name, addr))
    elif kind == 1:
        last, first = name.split()[1], name.split()[0]
        name = "%s, %s" % (last, first)
        m.header("From", '"%s" <%s>' % (name, addr))
    elif kind == 2:
        name = 'Bob "The Builder" Jones'
        m.header("From", '"Bob \\"The Builder\\" Jones" <%s>' % addr)
    elif kind == 3:
        name = "".join(rng.choice(BIG5_TEXT) for _ in range(3))
        m.header("From", "%s <%s>" % (encoded_word("big5", "B", name.encode("big5")), addr))
    elif kind == 4:
        name = rng.choice(LATIN1_WORDS + UTF8_WORDS)
        m.header("From", "%s <%s>" % (encoded_word("utf-8", "Q", name.encode()), addr))
    elif kind == 5:
        name = None  # "addr (Comment)": readers differ on whether the comment is a name
        m.header("From", "%s (%s)" % (addr, rng.choice(NAMES)))
    else:
        name = ""
        m.header("From", addr)
    m.expect["from_name"] = name
    m.expect["from_addr"] = addr


def make_date(rng, m):
    epoch = 1100000000 + rng.randrange(700000000)
    kind = rng.randrange(20)
    zone_name = None
    offset = rng.choice([0, 60, -300, 330, 480, -480, 120])
    if kind == 0:
        zone_name = rng.choice(sorted(ZONES))
        offset = ZONES[zone_name] * 60
    y, mo, d, hh, mi, ss, wd = __import__("time").gmtime(epoch + offset * 60)[:7]
    zone = zone_name or "%s%02d%02d" % ("-" if offset < 0 else "+", abs(offset) // 60, abs(offset) % 60)
    year = "%d" % y
    seconds = ":%02d" % ss
    weekday = "%s, " % DAYS[wd]
    expected = epoch
    if kind == 1:
        weekday = ""
    elif kind == 2:
        seconds = ""
        expected = epoch - ss
    elif kind == 3 and 1950 <= y <= 2049:
        year = "%02d" % (y % 100)
    text = "%s%02d %s %s %02d:%02d%s %s" % (weekday, d, MONTHS[mo - 1], year, hh, mi, seconds, zone)
    if kind == 4:
        text += " (%s)" % rng.choice(["UTC", "CET", "PST"])
    if kind == 5 and rng.random() < 0.15:
        text = "%04d-%02d-%02dT%02d:%02d:%02dZ" % (y, mo, d, hh, mi, ss)  # no RFC 822 date
        expected = None
    m.header("Date", text)
    m.expect["date_epoch"] = expected


def body_text(rng, lines):
    out = []
    for _ in range(lines):
        r = rng.random()
        if r < 0.03:
            out.append(".")
        elif r < 0.08:
            out.append("." + " ".join(rng.choice(ASCII_WORDS) for _ in range(rng.randint(1, 8))))
        elif r < 0.11:
            out.append("From " + " ".join(rng.choice(ASCII_WORDS) for _ in range(rng.randint(1, 5))))
        else:
            out.append(" ".join(rng.choice(ASCII_WORDS) for _ in range(rng.randint(0, 12))))
    return "\n".join(out)


def qp_lines(data):
    """Quoted-printable of bytes with LF line ends, no line past 76 characters."""
    out = []
    for line in binascii.b2a_qp(data, istext=True).decode().split("\n"):
        while len(line) > 76:  # a trailing "=20" can push a line past 76: break it softly
            cut = 75
            while "=" in line[cut - 2:cut]:
                cut -= 1
            out.append(line[:cut] + "=")
            line = line[cut:]
        out.append(line)
    return "\n".join(out)


def make_mixed(rng, n):
    m = Message()
    m.header("Received", "from relay%d.example.net by mx.example.org; Tue, 1 Dec 2026 10:00:00 +0000" % (n % 7))
    m.header("Message-ID", "<mixed-%05d@example.org>" % n)
    make_from(rng, m, n)
    m.header("To", "reader@example.org")
    make_subject(rng, m)
    make_date(rng, m)
    m.header("X-Bench-Id", "mixed-%05d" % n)
    kind = rng.randrange(10)
    text = body_text(rng, rng.randint(10, 50))
    if kind <= 6:
        m.body("")
        m.body(text)
        m.text_part("text", text)
    elif kind <= 8:
        m.header("MIME-Version", "1.0")
        m.header("Content-Type", "text/plain; charset=utf-8")
        m.header("Content-Transfer-Encoding", "quoted-printable")
        text += "\nnaïve café = déjà vu\t\nend"
        m.body("")
        m.body(qp_lines(text.encode()))
        m.text_part("text", text)
    else:
        data = rng.randbytes(rng.randint(2000, 12000))
        m.header("MIME-Version", "1.0")
        m.header("Content-Type", 'multipart/mixed; boundary="=_b%d"' % n)
        m.body("")
        m.body("--=_b%d\nContent-Type: text/plain; charset=us-ascii\n\n%s" % (n, text))
        name = "file%d.bin" % n
        encoded = base64.encodebytes(data).decode().rstrip("\n")
        m.body("--=_b%d\nContent-Type: application/octet-stream; name=\"%s\"\n"
               "Content-Transfer-Encoding: base64\nContent-Disposition: attachment; filename=\"%s\"\n\n%s"
               % (n, name, name, encoded))
        m.body("--=_b%d--" % n)
        m.part(name, data)
    return m


def large_message(subject, *fields):
    """The header of a large kind: from Bench, the subject, then fields."""
    m = Message()
    m.header("From", "Bench <bench@example.org>")
    m.header("To", "reader@example.org")
    m.header("Subject", subject)
    m.header("Date", "Wed, 16 Dec 2026 08:00:00 +0000")
    m.header("MIME-Version", "1.0")
    for name, value in fields:
        m.header(name, value)
    m.expect.update(subject=subject, from_name="Bench", from_addr="bench@example.org",
                    date_epoch=calendar.timegm((2026, 12, 16, 8, 0, 0)))
    return m


def make_large_b64(attachment_bytes):
    m = large_message("A large attachment", ("Content-Type", 'multipart/mixed; boundary="=_large"'))
    m.body("\n--=_large\nContent-Type: text/plain; charset=us-ascii\n\nThe attachment follows.\n--=_large")
    name = "large.bin"
    m.body('Content-Type: application/octet-stream; name="%s"\nContent-Transfer-Encoding: base64\n'
           'Content-Disposition: attachment; filename="%s"\n' % (name, name))
    data = random.Random(attachment_bytes).randbytes(attachment_bytes)
    step = 57 * 4096  # whole 76-character lines per chunk
    for at in range(0, len(data), step):
        m.lines.append(base64.encodebytes(data[at:at + step]).decode().rstrip("\n"))
    m.lines.append("--=_large--")
    m.part(name, data)
    return m


def make_large_qp(text_bytes):
    rng = random.Random(text_bytes)
    specials = ["naïve café = déjà vu", "Привет мир", "你好，世界", "tab\there", "trailing space   ",
                ".", ".dot first", "From the start", "=3D looks encoded", "x" * 150]
    chunks, size = [], 0
    while size < text_bytes:
        if rng.random() < 0.1:
            line = rng.choice(specials)
        else:
            line = " ".join(rng.choice(ASCII_WORDS) for _ in range(rng.randint(0, 16)))
        chunks.append(line)
        size += len(line.encode()) + 1
    text = "\n".join(chunks) + "\n"
    m = large_message("A large text", ("Content-Type", "text/plain; charset=utf-8"),
                      ("Content-Transfer-Encoding", "quoted-printable"))
    m.lines.append("")
    m.lines.append(qp_lines(text.encode()).rstrip("\n"))
    m.text_part("text", text)
    return m


# ------------------------------------------------------------------ writing

def write_mailbox(messages, maildir, raw_path, owner):
    if os.path.isdir(maildir):
        shutil.rmtree(maildir)
    for sub in ("cur", "new", "tmp"):
        os.makedirs(os.path.join(maildir, sub))
    manifest = []
    for n, m in enumerate(messages, 1):
        lf = ("\n".join(m.lines) + "\n").encode()
        crlf = lf.replace(b"\n", b"\r\n")
        name = "%d.M%dP1.bench,S=%d,W=%d:2," % (FIXED_TIME + n, n, len(lf), len(crlf))
        path = os.path.join(maildir, "cur", name)
        with open(path, "wb") as f:
            f.write(lf)
        os.utime(path, (FIXED_TIME + n, FIXED_TIME + n))
        if n == 1 and raw_path:
            os.makedirs(os.path.dirname(os.path.abspath(raw_path)), exist_ok=True)
            with open(raw_path, "wb") as f:
                f.write(crlf)
        entry = {"n": n, "size": len(crlf), "sha256": hashlib.sha256(crlf).hexdigest(),
                 "sha256_lf": hashlib.sha256(lf).hexdigest(), "parts": m.parts}
        entry.update(m.expect)
        manifest.append(entry)
    if owner:
        shutil.chown(maildir, owner, owner)
        for folder, dirs, files in os.walk(maildir):
            for name in dirs + files:
                shutil.chown(os.path.join(folder, name), owner, owner)
    return manifest


def generate(kind, count):
    if kind == "mixed":
        rng = random.Random(20261216)
        return (make_mixed(rng, n) for n in range(1, count + 1))
    if kind == "large-b64":
        return [make_large_b64(50 * 1024 * 1024)]
    if kind == "large-b64x2":
        return [make_large_b64(100 * 1024 * 1024)]
    if kind == "large-qp":
        return [make_large_qp(20 * 1024 * 1024)]
    raise SystemExit("make_mailbox.py: unknown kind %r" % kind)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("kind", choices=["mixed", "large-b64", "large-b64x2", "large-qp"])
    parser.add_argument("maildir")
    parser.add_argument("--count", type=int, default=2000, help="messages of a mixed mailbox")
    parser.add_argument("--raw", help="also write message 1 with CR LF ends here")
    parser.add_argument("--manifest", help="write the manifest here")
    parser.add_argument("--owner", help="chown the maildir to this user")
    args = parser.parse_args()
    manifest = write_mailbox(generate(args.kind, args.count), args.maildir, args.raw, args.owner)
    if args.manifest:
        with open(args.manifest, "w") as f:
            json.dump(manifest, f, ensure_ascii=False, indent=0)
    print("%s: %d messages, %d bytes" % (args.maildir, len(manifest), sum(e["size"] for e in manifest)))


if __name__ == "__main__":
    sys.exit(main())
