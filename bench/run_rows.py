#!/usr/bin/env python3
"""Runs the rows of bench/compare side by side and prints their table.

  run_rows.py SETTINGS.json [--runs N] [--only REGEX] [--wan | --memory]

SETTINGS (written by bench/compare) names the programs, the server's port and
users, the message files and their manifests. Every row is one whole process
(start-up, connect and login included), started through the shell. A pass
runs every row once; the passes are interleaved (row order turns by one each
pass) so that a busier moment of the machine falls on all rows alike. Pass 0
is a warm-up and not counted. Wall time is the median of the timed passes,
CPU time (user + system, children included) likewise; RSS is the largest peak
of any pass (of the largest process of the row, as GNU time tells it). The output of every pass is checked against the manifest; the
table shows the worst check.
"""
import argparse
import hashlib
import json
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import time

# ------------------------------------------------------------------- checks


def sha256_of(path, lf=False):
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        if not lf:
            for block in iter(lambda: f.read(1 << 20), b""):
                digest.update(block)
            return digest.hexdigest()
        data = f.read()
    return hashlib.sha256(data.replace(b"\r\n", b"\n")).hexdigest()


def check_raw(out, entry):
    if not os.path.isfile(out):
        return "no output"
    if sha256_of(out) == entry["sha256"]:
        return "ok"
    if os.path.getsize(out) < entry["size"] and sha256_of(out) == entry["sha256_lf"]:
        return "ok (LF ends)"
    return "wrong bytes"


def check_raw_in_maildir(out, entry):
    """The one message a delivery wrote into the maildir out."""
    found = [os.path.join(out, "new", name) for name in os.listdir(os.path.join(out, "new"))] \
        if os.path.isdir(os.path.join(out, "new")) else []
    return check_raw(found[0], entry) if len(found) == 1 else "%d messages delivered" % len(found)


def check_parts(out, entry):
    """Every decoded part of the message is some file in out: an attachment
    byte for byte, a text part with either line end."""
    if not os.path.isdir(out):
        return "no output"
    files = [os.path.join(folder, name) for folder, _, names in os.walk(out) for name in names]
    raw = {sha256_of(path) for path in files}
    has_text = any(part["name"] == "text" for part in entry["parts"])
    lf = {sha256_of(path, lf=True) for path in files if has_text and os.path.getsize(path) < (64 << 20)}
    missing = [part["name"] for part in entry["parts"] if part["sha256"] not in raw | lf]
    return "wrong: %s" % ", ".join(missing) if missing else "ok"


LIST_FIELDS = ["n", "size", "date_epoch", "from_name", "from_addr", "subject"]


def check_list(out, manifest, sizes_only=False):
    if not os.path.isfile(out):
        return "no output"
    with open(out, encoding="utf-8", errors="replace") as f:
        rows = [line.rstrip("\n").split("\t" if not sizes_only else " ") for line in f]
    if len(rows) != len(manifest):
        return "%d rows for %d messages" % (len(rows), len(manifest))
    differ = {}
    for row, entry in zip(rows, manifest):
        fields = LIST_FIELDS[:2] if sizes_only else LIST_FIELDS
        if len(row) != len(fields):
            differ["row shape"] = differ.get("row shape", 0) + 1
            continue
        for field, value in zip(fields, row):
            expected = entry[field]
            if expected is None:
                continue  # readers may differ here
            if str(expected) != value:
                differ[field] = differ.get(field, 0) + 1
    if not differ:
        return "sizes only" if sizes_only else "ok"
    return ", ".join("%d %s differ" % (count, field) for field, count in sorted(differ.items()))


# ------------------------------------------------------------------- rows

# The interpreter running this script, by its real path: "python3" may be a
# version manager's shim that takes a second to start on a busy machine, time
# that would be counted in every Python row.
PYTHON = shlex.quote(os.path.realpath(sys.executable))


class Row:
    def __init__(self, task, program, command, check, is_dir=False, ours=False):
        self.task, self.program, self.command, self.check = task, program, command, check
        self.is_dir, self.ours = is_dir, ours
        self.walls, self.cpus, self.rss, self.results = [], [], 0, []


def memory_rows(s, cli):
    rows = []
    for box in ("large-b64", "large-b64x2"):
        entry = s[box]["manifest"][0]
        size = "%d MiB attachment" % (entry["parts"][0]["size"] >> 20)
        rows.append(Row("save 1, " + size, "mailreader-cli save 1", "%s save 1 {out} > /dev/null" % (cli % box),
                        lambda o, e=entry: check_parts(o, e), is_dir=True, ours=True))
        rows.append(Row("extract of the file, " + size, "mailreader-cli extract",
                        "%s extract %s {out} > /dev/null" % (s["cli"], s[box]["raw"]),
                        lambda o, e=entry: check_parts(o, e), is_dir=True, ours=True))
    entry = s["large-qp"]["manifest"][0]
    rows.append(Row("decode, %d MiB quoted-printable text" % (entry["parts"][0]["size"] >> 20),
                    "mailreader (decode driver)", "%s %s {out} > /dev/null" % (s["decode"], s["large-qp"]["raw"]),
                    lambda o: check_parts(o, entry), is_dir=True, ours=True))
    return rows


def make_rows(s, wan, memory):
    """The rows; {out} in a command is this pass's output path."""
    cli = "%s --host 127.0.0.1 --port %s --user %%s --no-store" % (s["cli"], s["port"])
    cli_at = "%s --host 127.0.0.1 --port %%s --user %%s --no-store" % s["cli"]
    py = "%s %s" % (PYTHON, s["python_peers"])
    curl = "curl -s --netrc-file %s" % s["netrc"]
    if memory:
        return memory_rows(s, cli)
    b64, qp, mixed, wan_box = s["large-b64"], s["large-qp"], s["mixed"], s["wan"]
    entry_b64, entry_qp = b64["manifest"][0], qp["manifest"][0]
    raw_task = "RETR 1 raw, %.1f MB" % (entry_b64["size"] / 1e6)
    decode_task = "RETR 1 + 50 MiB Base64 attachment decoded"
    list_task = "TOP n 0 + LIST n, %d messages, parsed" % len(mixed["manifest"])
    file_b64 = "decode the %.1f MB file (Base64)" % (entry_b64["size"] / 1e6)
    file_qp = "decode the %.1f MB file (quoted-printable text)" % (entry_qp["size"] / 1e6)
    mpop = ("mkdir {out}/cur {out}/new {out}/tmp && mpop --host=127.0.0.1 --port=%s --user=large-b64 --auth=user "
            "--tls=off --keep=on --only-new=off --received-header=off --passwordeval='echo $MAILREADER_PASSWORD' "
            "--deliver=maildir,{out} -q" % s["port"])
    decoders = [("GMime", "%s %%s {out}" % s["gmime_save"]),
                ("Python email", "%s decode-file %%s {out}" % py),
                ("munpack", "cd {out} && munpack -q -t -C {out} %s >/dev/null"),
                ("ripmime", "ripmime -i %s -d {out} --no-nameless")]
    if wan:
        port = s["proxy_port"]
        wan_list = "LIST-WAN, %d messages, %s ms round trip" % (len(wan_box["manifest"]), s["rtt_ms"])
        return [
            Row("CPU-REF", "sha256sum of 70 MB", "sha256sum %s > {out}" % b64["raw"], lambda o: "-"),
            Row(wan_list, "Python poplib + compat32", "%s list %s wan {out} --compat32" % (py, port),
                lambda o: check_list(o, wan_box["manifest"])),
            Row(wan_list, "LIST and every TOP sent at once, nothing parsed (floor)",
                "%s %s %s wan > {out}" % (PYTHON, s["floor"], port),
                lambda o: check_list(o, wan_box["manifest"], sizes_only=True)),
            Row(wan_list, "mailreader-cli list --tsv",
                "%s list --tsv > {out}" % (cli_at % (port, "wan")),
                lambda o: check_list(o, wan_box["manifest"]), ours=True),
        ]
    rows = [
        Row("CPU-REF", "sha256sum of 70 MB", "sha256sum %s > {out}" % b64["raw"], lambda o: "-"),
        Row(raw_task, "curl", "%s pop3://127.0.0.1:%s/1 -o {out}" % (curl, s["port"]),
            lambda o: check_raw(o, entry_b64)),
        Row(raw_task, "curl over TLS", "%s --cacert %s pop3s://127.0.0.1:%s/1 -o {out}"
            % (curl, s["ca"], s["tls_port"]), lambda o: check_raw(o, entry_b64)),
        Row(raw_task, "mpop", mpop, lambda o: check_raw_in_maildir(o, entry_b64), is_dir=True),
        Row(raw_task, "Python poplib", "%s retr %s large-b64 1 {out}" % (py, s["port"]),
            lambda o: check_raw(o, entry_b64)),
        Row(raw_task, "mailreader-cli raw 1", "%s raw 1 > {out}" % (cli % "large-b64"),
            lambda o: check_raw(o, entry_b64), ours=True),
        Row(raw_task, "mailreader-cli raw 1 over TLS", "%s --tls implicit --ca-file %s raw 1 > {out}"
            % (cli_at % (s["tls_port"], "large-b64"), s["ca"]), lambda o: check_raw(o, entry_b64), ours=True),
        Row(decode_task, "Python poplib + email", "%s retr-decode %s large-b64 1 {out}" % (py, s["port"]),
            lambda o: check_parts(o, entry_b64), is_dir=True),
        Row(decode_task, "curl \\| GMime", "%s pop3://127.0.0.1:%s/1 | %s - {out}" % (curl, s["port"], s["gmime_save"]),
            lambda o: check_parts(o, entry_b64), is_dir=True),
        Row(decode_task, "curl \\| munpack", "cd {out} && %s pop3://127.0.0.1:%s/1 | munpack -q -t >/dev/null"
            % (curl, s["port"]), lambda o: check_parts(o, entry_b64), is_dir=True),
        Row(decode_task, "curl \\| ripmime", "%s pop3://127.0.0.1:%s/1 | ripmime -i - -d {out} --no-nameless"
            % (curl, s["port"]), lambda o: check_parts(o, entry_b64), is_dir=True),
        Row(decode_task, "mailreader-cli save 1", "%s save 1 {out} > /dev/null" % (cli % "large-b64"),
            lambda o: check_parts(o, entry_b64), is_dir=True, ours=True),
        Row(list_task, "Python poplib + email", "%s list %s mixed {out}" % (py, s["port"]),
            lambda o: check_list(o, mixed["manifest"])),
        Row(list_task, "Python poplib + compat32", "%s list %s mixed {out} --compat32" % (py, s["port"]),
            lambda o: check_list(o, mixed["manifest"])),
        Row(list_task, "bare socket, pipelined, nothing parsed (floor)",
            "%s %s %s mixed > {out}" % (PYTHON, s["floor"], s["port"]),
            lambda o: check_list(o, mixed["manifest"], sizes_only=True)),
        Row(list_task, "mailreader-cli list --tsv", "%s list --tsv > {out}" % (cli % "mixed"),
            lambda o: check_list(o, mixed["manifest"]), ours=True),
    ]
    for task, message, entry in ((file_b64, b64, entry_b64), (file_qp, qp, entry_qp)):
        for program, command in decoders:
            rows.append(Row(task, program, command % message["raw"], lambda o, e=entry: check_parts(o, e),
                            is_dir=True))
        rows.append(Row(task, "mailreader (decode driver)", "%s %s {out} > /dev/null" % (s["decode"], message["raw"]),
                        lambda o, e=entry: check_parts(o, e), is_dir=True, ours=True))
    return rows


# ------------------------------------------------------------------- running

def run_once(row, out, timeout):
    if os.path.isdir(out):
        shutil.rmtree(out)
    elif os.path.exists(out):
        os.remove(out)
    if row.is_dir:
        os.makedirs(out)
    command = row.command.replace("{out}", out)
    # GNU time reports the peak RSS: a child forked from this Python process
    # would report the parent's as its own.
    peak_file = out.rstrip("/") + ".rss"
    log_path = out + ".log" if not row.is_dir else os.path.join(os.path.dirname(out), "run.log")
    with open(log_path, "w") as log:
        start = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak_file, "bash", "-c", command],
                                 stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        deadline = start + timeout
        while True:
            pid, status, usage = os.wait4(child.pid, os.WNOHANG)
            if pid:
                break
            if time.perf_counter() > deadline:
                child.kill()
                os.wait4(child.pid, 0)
                return None
            time.sleep(0.002)
        wall = time.perf_counter() - start
    child.returncode = 0  # reaped above
    if os.waitstatus_to_exitcode(status) != 0:
        return None
    with open(peak_file) as f:
        peak_kib = int(f.read().split()[-1])
    return wall, usage.ru_utime + usage.ru_stime, peak_kib / 1024.0


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("settings")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--only", default="")
    parser.add_argument("--wan", action="store_true", help="the listing over the latency proxy")
    parser.add_argument("--memory", action="store_true", help="peak memory of saving attachments")
    parser.add_argument("--timeout", type=float, default=300)
    args = parser.parse_args()
    with open(args.settings) as f:
        settings = json.load(f)
    for box in ("large-b64", "large-b64x2", "large-qp", "mixed", "wan"):
        with open(settings[box]["manifest_file"]) as f:
            settings[box]["manifest"] = json.load(f)
    rows = [row for row in make_rows(settings, args.wan, args.memory)
            if re.search(args.only, "%s / %s" % (row.task, row.program))]
    work = settings["out"]
    os.makedirs(work, exist_ok=True)

    for run in range(args.runs + 1):
        order = rows[run % len(rows):] + rows[:run % len(rows)]
        print("pass %d of %d%s" % (run, args.runs, " (warm-up)" if run == 0 else ""), file=sys.stderr, flush=True)
        for row in order:
            index = rows.index(row)
            out = os.path.join(work, "row%02d" % index, "out")
            os.makedirs(os.path.dirname(out), exist_ok=True)
            measured = run_once(row, out, args.timeout)
            result = row.check(out) if measured else "failed (see %s.log)" % out
            row.results.append(result)
            if run == 0:
                continue
            if measured:
                wall, cpu, rss = measured
                row.walls.append(wall)
                row.cpus.append(cpu)
                row.rss = max(row.rss, rss)
    print_table(rows)


def worst(results):
    bad = [r for r in results if not (r == "-" or r.startswith("ok") or r == "sizes only")]
    return bad[0] if bad else (results[0] if results else "-")


def print_table(rows):
    print("| task | program | wall s | min-max | cpu s | max RSS MiB | output |")
    print("|---|---|---:|---:|---:|---:|---|")
    last_task = None
    for row in rows:
        task = row.task if row.task != last_task else ""
        last_task = row.task
        name = "**%s**" % row.program if row.ours else row.program
        if not row.walls:
            print("| %s | %s | - | - | - | - | %s |" % (task, name, worst(row.results)))
            continue
        wall = statistics.median(row.walls)
        wall_text = "**%.3f**" % wall if row.ours else "%.3f" % wall
        print("| %s | %s | %s | %.3f-%.3f | %.3f | %.1f | %s |"
              % (task, name, wall_text, min(row.walls), max(row.walls), statistics.median(row.cpus), row.rss,
                 worst(row.results)))


if __name__ == "__main__":
    sys.exit(main())
