#!/usr/bin/env python3
"""The Python peers of bench/compare: the standard library's poplib and email
doing the jobs the reader does. The password comes from MAILREADER_PASSWORD.

  python_peers.py retr PORT USER N OUT [--tls-ca FILE]   RETR N into OUT (CR LF)
  python_peers.py retr-decode PORT USER N DIR            RETR N, parts decoded into DIR
  python_peers.py decode-file FILE DIR                   a message file, parts decoded into DIR
  python_peers.py list PORT USER OUT [--compat32]        TOP n 0 and LIST n for every n,
      one row per message: n, size, date epoch, from name, from address, subject
      (tab-separated, as mailreader-cli list --tsv writes them)
"""
import argparse
import os
import poplib
import ssl
import sys


def connect(port, user, ca_file=None):
    if ca_file:
        context = ssl.create_default_context(cafile=ca_file)
        pop = poplib.POP3_SSL("127.0.0.1", port, context=context, timeout=60)
    else:
        pop = poplib.POP3("127.0.0.1", port, timeout=60)
    pop.user(user)
    pop.pass_(os.environ["MAILREADER_PASSWORD"])
    return pop


def save_parts(message, folder):
    for count, part in enumerate(message.walk(), 1):
        if part.is_multipart():
            continue
        name = part.get_filename()
        if not name or "/" in name or name in (".", ".."):
            name = "part-%d" % count
        with open(os.path.join(folder, name), "wb") as f:
            f.write(part.get_payload(decode=True) or b"")


def retr(args):
    pop = connect(args.port, args.user, args.tls_ca)
    _, lines, _ = pop.retr(args.n)
    pop.quit()
    with open(args.out, "wb") as f:
        f.write(b"".join(line + b"\r\n" for line in lines))


def retr_decode(args):
    import email
    import email.policy
    pop = connect(args.port, args.user)
    _, lines, _ = pop.retr(args.n)
    pop.quit()
    save_parts(email.message_from_bytes(b"\r\n".join(lines) + b"\r\n", policy=email.policy.default), args.dir)


def decode_file(args):
    import email
    import email.policy
    with open(args.file, "rb") as f:
        save_parts(email.message_from_binary_file(f, policy=email.policy.default), args.dir)


def flat(text):
    return "".join(" " if c in "\t\r\n" else c for c in text)


def row_modern(number, size, header):
    import email
    import email.policy
    message = email.message_from_bytes(header, policy=email.policy.default)
    name = addr = subject = ""
    epoch = ""
    try:
        subject = str(message["subject"] or "")
        if message["from"] is not None and message["from"].addresses:
            name = message["from"].addresses[0].display_name
            addr = message["from"].addresses[0].addr_spec
        if message["date"] is not None and message["date"].datetime is not None:
            epoch = str(int(message["date"].datetime.timestamp()))
    except (ValueError, TypeError, IndexError):
        pass
    return "%d\t%d\t%s\t%s\t%s\t%s\n" % (number, size, epoch, flat(name), flat(addr), flat(subject))


def row_compat32(number, size, header):
    import email
    import email.header
    import email.utils
    message = email.message_from_bytes(header)

    def decoded(value):
        try:
            return str(email.header.make_header(email.header.decode_header(value or "")))
        except (UnicodeDecodeError, LookupError, email.errors.HeaderParseError):
            return value or ""

    name, addr = email.utils.parseaddr(message.get("from", ""))
    parsed = email.utils.parsedate_tz(message.get("date", ""))
    epoch = str(email.utils.mktime_tz(parsed)) if parsed else ""
    subject = decoded(message.get("subject"))
    return "%d\t%d\t%s\t%s\t%s\t%s\n" % (number, size, epoch, flat(decoded(name)), flat(addr), flat(subject))


def list_rows(args):
    import email.errors  # noqa: F401  (row_compat32 names it)
    row = row_compat32 if args.compat32 else row_modern
    pop = connect(args.port, args.user)
    count, _ = pop.stat()
    rows = []
    for number in range(1, count + 1):
        _, lines, _ = pop.top(number, 0)
        size = int(pop.list(number).split()[2])
        rows.append(row(number, size, b"\r\n".join(lines) + b"\r\n"))
    pop.quit()
    with open(args.out, "w", encoding="utf-8") as f:
        f.writelines(rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    jobs = parser.add_subparsers(dest="job", required=True)
    p = jobs.add_parser("retr")
    p.add_argument("port", type=int), p.add_argument("user"), p.add_argument("n", type=int), p.add_argument("out")
    p.add_argument("--tls-ca")
    p.set_defaults(run=retr)
    p = jobs.add_parser("retr-decode")
    p.add_argument("port", type=int), p.add_argument("user"), p.add_argument("n", type=int), p.add_argument("dir")
    p.set_defaults(run=retr_decode)
    p = jobs.add_parser("decode-file")
    p.add_argument("file"), p.add_argument("dir")
    p.set_defaults(run=decode_file)
    p = jobs.add_parser("list")
    p.add_argument("port", type=int), p.add_argument("user"), p.add_argument("out")
    p.add_argument("--compat32", action="store_true")
    p.set_defaults(run=list_rows)
    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    sys.exit(main())
