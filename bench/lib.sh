# Shell functions the benchmark commands share (sourced, not run).

# Configures build-release/ (Release, no window, no tests, the bench
# programs) in $build and builds the targets named.
release_build() {
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMAILREADER_APP=OFF \
    -DMAILREADER_BENCH=ON -DMAILREADER_TESTS=OFF "${launcher[@]}" >/dev/null
  ninja -C "$build" "$@" >/dev/null
}

# Starts bench/latency_proxy.py in front of the test Dovecot under $server,
# adding $rtt ms of round trip; sets proxy_pid and proxy_port.
start_proxy() {
  rm -f "$work/proxy.port"
  python3 "$bench/latency_proxy.py" 0 "$(sed -n 's/^POP3_PORT=//p' "$server/env")" "$rtt" \
    --ready "$work/proxy.port" --seconds 3600 >/dev/null &
  proxy_pid=$!
  for _ in $(seq 100); do [ -s "$work/proxy.port" ] && break; sleep 0.1; done
  proxy_port=$(cat "$work/proxy.port")
}

# Stops the proxy and the test Dovecot under $server.
stop_serving() {
  [ -n "${proxy_pid:-}" ] && kill "$proxy_pid" 2>/dev/null || true
  "$repo/scripts/test-dovecot" stop "$server" >/dev/null 2>&1 || true
}
