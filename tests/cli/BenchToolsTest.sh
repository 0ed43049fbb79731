#!/usr/bin/env bash
# The tools of bench/compare on a mailbox of a few messages: the generated
# mailbox served by a private test Dovecot, listed through the latency proxy
# by the pipelined floor client (LIST, UIDL, UIDL with LIST, the last TOPs
# only, RETR) and by mailreader-cli, each output checked against the
# generator's manifest.
# Usage: BenchToolsTest.sh REPO MAILREADER_CLI WORK_DIR
set -euo pipefail
repo=$1 cli=$2 dir=$3
server=$dir/dovecot
mkdir -p "$dir"
"$repo/scripts/test-dovecot" start "$server" >/dev/null
proxy=""
cleanup() {
  [ -n "$proxy" ] && kill "$proxy" 2>/dev/null || true
  "$repo/scripts/test-dovecot" stop "$server" >/dev/null 2>&1 || true
}
trap cleanup EXIT

MAILBOX_PASSWORD=$(openssl rand -hex 12) "$repo/bench/add-mailbox" "$server" smoke mixed --count 5
. "$server/smoke.env"
export MAILREADER_PASSWORD=$MAILBOX_PASSWORD
rm -f "$dir/proxy.port"
python3 "$repo/bench/latency_proxy.py" 0 "$POP3_PORT" 4 --ready "$dir/proxy.port" --seconds 60 >/dev/null &
proxy=$!
for _ in $(seq 100); do [ -s "$dir/proxy.port" ] && break; sleep 0.1; done
port=$(cat "$dir/proxy.port")

timeout 30 python3 "$repo/bench/pop3_floor.py" "$port" smoke >"$dir/floor.txt"
timeout 30 python3 "$repo/bench/pop3_floor.py" "$port" smoke --uidl --no-top >"$dir/uidl.txt"
timeout 30 python3 "$repo/bench/pop3_floor.py" "$port" smoke --with-uidl --last 2 >"$dir/last.txt"
timeout 30 python3 "$repo/bench/pop3_floor.py" "$port" smoke --with-uidl --retr >"$dir/retr.txt"
timeout 30 "$cli" --host 127.0.0.1 --port "$port" --user smoke --no-store list --tsv >"$dir/list.tsv"

python3 - "$repo/bench" "$server/smoke.manifest.json" "$dir" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[1])
from run_rows import check_list
manifest, out = json.load(open(sys.argv[2])), sys.argv[3]
results = [check_list(out + "/" + name, manifest, sizes_only=True) for name in ("floor.txt", "last.txt", "retr.txt")]
results.append(check_list(out + "/list.tsv", manifest))
uids = [line.split() for line in open(out + "/uidl.txt")]
results.append("ok" if [u[0] for u in uids] == ["1", "2", "3", "4", "5"] and len({u[1] for u in uids}) == 5
               else "uidl: %r" % uids)
print(results)
sys.exit(0 if results == ["sizes only"] * 3 + ["ok", "ok"] else 1)
PY
