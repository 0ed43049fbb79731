#!/usr/bin/env bash
# scripts/demo without a display, on the binaries of an existing build: the
# list must show the first sample's Big5 subject decoded, and the first
# message must be shown. Usage: DemoHeadlessTest.sh DEMO_SCRIPT BUILD_DIR
set -euo pipefail
out=$(DISPLAY= MAILREADER_BUILD_DIR="$2" timeout 120 "$1" --no-build)
echo "$out"
grep -q '歡迎使用郵件閱讀器' <<<"$out"
grep -q '^== mailreader-cli show 1$' <<<"$out"
grep -q '^Subject: 歡迎使用郵件閱讀器$' <<<"$out"
