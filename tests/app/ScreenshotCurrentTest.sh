#!/usr/bin/env bash
# The README's picture of the window is current: starts the demo mailbox,
# drives the real window on a virtual X display (scripts/screenshot --check)
# and compares it with docs/screenshot.png.
# Usage: ScreenshotCurrentTest.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
root=$1
build=$2
state=$(mktemp -d /tmp/mailreader-screenshot.XXXXXX)
# Dovecot's own processes (users dovecot, mail) read the server files in it.
chmod 755 "$state"
cleanup() {
  "$root/scripts/demo-mailbox" stop "$state" >/dev/null 2>&1 || true
  rm -rf "$state"
}
trap cleanup EXIT
"$root/scripts/demo-mailbox" start "$state"
set -a
# shellcheck disable=SC1091
source "$state/demo.env"
set +a
# The window keeps what it reads in a store of its own here, never the user's.
export MAILREADER_STORE_DIR="$state/store"
MAILREADER_BIN="$build/app/mailreader" timeout 300 "$root/scripts/screenshot" --check
