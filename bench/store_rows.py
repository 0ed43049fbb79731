#!/usr/bin/env python3
"""Runs the local store's benchmark rows and prints their table.

  store_rows.py SETTINGS.json [--runs N]

SETTINGS (written by bench/store-bench) names mailreader-cli, the floor
client, the port of the slow link (latency proxy), the server's folder, the
two users and how many messages arrive between the two listings. Every row
is one whole process (start-up, connect and login included), measured as
bench/run_rows.py measures its rows (wall time, CPU, peak RSS of GNU time),
each output checked against the generator's manifest. A pass runs, in order:

  1. `list` with an empty store (every header fetched), and its floor: UIDL
     and LIST in one write, then TOP n 0 for every message, pipelined;
  2. `list` again after NEW messages arrived (held back from the server's
     maildir during 1), and its floor: UIDL, LIST and NEW TOPs;
  3. `--offline list` of what the store holds (no floor: no network);
  4. `sync` of the second user's mailbox into an empty store, and its floor:
     UIDL, LIST and every RETR, pipelined, nothing stored.

Pass 0 is a warm-up (the server indexes the maildirs, the page cache fills)
and not counted; after messages are held back or delivered, one login that
is not measured lets the server notice them; the floor goes first in odd passes, mailreader in even ones.
Times are medians of the timed passes, RSS the largest peak.
"""
import argparse
import glob
import json
import os
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_rows import PYTHON, check_list, run_once, sha256_of  # noqa: E402

# The floor keeps as many command bytes in flight as the reader's listing
# does at its largest (TIdListingOptions::kMaxWindowBytes).
FLOOR_WINDOW = 32768


class Row:
    def __init__(self, task, command, check):
        self.task, self.command, self.check = task, command, check
        self.walls, self.cpus, self.rss, self.results = [], [], 0.0, []

    def run(self, out, counted):
        measured = run_once(self, out, timeout=1800)
        self.results.append(self.check(out) if measured else "failed (see %s.log)" % out)
        if counted and measured:
            wall, cpu, rss = measured
            self.walls.append(wall)
            self.cpus.append(cpu)
            self.rss = max(self.rss, rss)

    # run_once reads these
    is_dir = False


class Mailbox:
    """A user's maildir on the server, whose last messages can be held back."""

    def __init__(self, server, user):
        self.cur = os.path.join(server, "mail", user, "cur")
        self.held = os.path.join(server, "held", user)
        os.makedirs(self.held, exist_ok=True)
        with open(os.path.join(server, user + ".manifest.json")) as f:
            self.manifest = json.load(f)

    def _names(self, folder):
        # The generator's names start with a fixed time plus the message's
        # number: the same length for all, so name order is message order.
        return sorted(os.listdir(folder))

    def hold_back(self, count):
        for name in self._names(self.cur)[len(self._names(self.cur)) - count:]:
            os.rename(os.path.join(self.cur, name), os.path.join(self.held, name))

    def deliver_held(self):
        for name in self._names(self.held):
            os.rename(os.path.join(self.held, name), os.path.join(self.cur, name))


def check_stored(store, manifest):
    """Every message of the manifest, byte for byte, in the store's Maildir."""
    files = glob.glob(os.path.join(store, "*", "Maildir", "cur", "*"))
    if len(files) != len(manifest):
        return "%d files for %d messages" % (len(files), len(manifest))
    wrong = len({e["sha256"] for e in manifest} - {sha256_of(path) for path in files})
    return "%d messages differ" % wrong if wrong else "ok"


def empty(folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)


def make_rows(s, listed, synced):
    cli = "%s --host 127.0.0.1 --port %s --user %%s --store %%s" % (s["cli"], s["proxy_port"])
    floor = "%s %s %s %%s --with-uidl --window %d" % (PYTHON, s["floor"], s["proxy_port"], FLOOR_WINDOW)
    lu, su, new = s["list_user"], s["sync_user"], s["new"]
    count, before = len(listed.manifest), listed.manifest[:len(listed.manifest) - new]
    list_store, sync_store = os.path.join(s["work"], "list-store"), os.path.join(s["work"], "sync-store")
    first = "1. first list, %d messages, empty store" % len(before)
    second = "2. second list, %d new of %d" % (new, count)
    return list_store, sync_store, {
        "first": Row(first, "%s list --tsv > {out}" % (cli % (lu, list_store)),
                     lambda o: check_list(o, before)),
        "first floor": Row(first, "%s > {out}" % (floor % lu),
                           lambda o: check_list(o, before, sizes_only=True)),
        "second": Row(second, "%s list --tsv > {out}" % (cli % (lu, list_store)),
                      lambda o: check_list(o, listed.manifest)),
        "second floor": Row(second, "%s --last %d > {out}" % (floor % lu, new),
                            lambda o: check_list(o, listed.manifest, sizes_only=True)),
        "offline": Row("   --offline list, %d stored" % count,
                       "%s --offline list --tsv > {out}" % (cli % (lu, list_store)),
                       lambda o: check_list(o, listed.manifest)),
        "sync": Row("3. sync, %d messages, empty store" % len(synced.manifest),
                    "%s sync > {out}" % (cli % (su, sync_store)),
                    lambda o: check_stored(sync_store, synced.manifest)),
        "sync floor": Row("3. sync", "%s --retr > {out}" % (floor % su),
                          lambda o: check_list(o, synced.manifest, sizes_only=True)),
    }


def settle(s):
    """One login that is not measured, after the maildir changed: the server
    notices the files that came or went then, not in the next measured row."""
    subprocess.run("%s %s %s %s --no-top > /dev/null" % (PYTHON, s["floor"], s["proxy_port"], s["list_user"]),
                   shell=True, check=True)


def run_pass(rows, listed, new, list_store, sync_store, out, counted, floor_first, settle):
    def pair(ours, floor):
        for key in ((floor, ours) if floor_first else (ours, floor)):
            rows[key].run(os.path.join(out, key.replace(" ", "-")), counted)

    empty(list_store)
    empty(sync_store)
    listed.hold_back(new)
    try:
        settle()
        pair("first", "first floor")
    finally:
        listed.deliver_held()
    settle()
    pair("second", "second floor")
    rows["offline"].run(os.path.join(out, "offline"), counted)
    pair("sync", "sync floor")


def worst(results):
    bad = [r for r in results if not (r.startswith("ok") or r == "sizes only")]
    return bad[0] if bad else "ok"


def print_table(rows):
    def median(row):
        return statistics.median(row.walls) if row.walls else None

    def seconds(value):
        return "-" if value is None else "%.3f" % value

    print("| task | mailreader s | floor s | ratio | mailreader cpu s | peak RSS MiB | output |")
    print("|---|---:|---:|---:|---:|---:|---|")
    for ours, floor in (("first", "first floor"), ("second", "second floor"), ("offline", None),
                        ("sync", "sync floor")):
        row, floor_row = rows[ours], rows[floor] if floor else None
        wall, floor_wall = median(row), median(floor_row) if floor_row else None
        ratio = "%.2fx" % (wall / floor_wall) if wall and floor_wall else "-"
        output = worst(row.results + (floor_row.results if floor_row else []))
        print("| %s | **%s** | %s | %s | %s | %.1f | %s |"
              % (row.task, seconds(wall), seconds(floor_wall), ratio,
                 seconds(statistics.median(row.cpus) if row.cpus else None), row.rss, output))
    first, second = median(rows["first"]), median(rows["second"])
    if first and second:
        print()
        print("The second list took %.1fx less time than the first." % (first / second))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("settings")
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    with open(args.settings) as f:
        s = json.load(f)
    listed = Mailbox(s["server"], s["list_user"])
    synced = Mailbox(s["server"], s["sync_user"])
    list_store, sync_store, rows = make_rows(s, listed, synced)
    out = os.path.join(s["work"], "out")
    os.makedirs(out, exist_ok=True)
    for run in range(args.runs + 1):
        print("pass %d of %d%s" % (run, args.runs, " (warm-up)" if run == 0 else ""), file=sys.stderr, flush=True)
        run_pass(rows, listed, s["new"], list_store, sync_store, out, run > 0, run % 2 == 1,
                 lambda: settle(s))
    print_table(rows)


if __name__ == "__main__":
    sys.exit(main())
