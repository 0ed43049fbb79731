#!/usr/bin/env python3
"""A relay on 127.0.0.1 that makes a local server look far away: every chunk
read from either side is held half the round trip before it is passed on, in
order, so a request and its answer take one round trip more than directly.
Bandwidth is not limited; only delay is added.

  latency_proxy.py LISTEN_PORT SERVER_PORT RTT_MS [--seconds S] [--ready FILE]

LISTEN_PORT 0 picks a free port. The port listened on is printed on the first
line of standard output (and written to FILE with --ready) once it accepts
connections. The relay ends after S seconds (default 3600) or on SIGTERM.
Each connection is relayed to 127.0.0.1:SERVER_PORT.
"""
import argparse
import asyncio
import signal
import sys

CHUNK = 65536


async def pipe(reader, writer, delay):
    """Copies reader to writer, each chunk delay seconds after it arrived."""
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue()

    async def receive():
        while True:
            data = await reader.read(CHUNK)
            await queue.put((loop.time() + delay, data))
            if not data:
                return

    async def send():
        while True:
            due, data = await queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if not data:
                if writer.can_write_eof():
                    writer.write_eof()
                return
            writer.write(data)
            await writer.drain()

    try:
        await asyncio.gather(receive(), send())
    except (OSError, asyncio.CancelledError):  # the peer went away
        pass


async def relay(client_reader, client_writer, server_port, delay):
    try:
        server_reader, server_writer = await asyncio.open_connection("127.0.0.1", server_port)
    except OSError:
        client_writer.close()
        return
    try:
        await asyncio.gather(pipe(client_reader, server_writer, delay), pipe(server_reader, client_writer, delay))
    except asyncio.CancelledError:
        pass  # the relay is ending
    finally:
        for writer in (client_writer, server_writer):
            writer.close()


async def serve(args):
    delay = args.rtt_ms / 2000.0
    server = await asyncio.start_server(lambda r, w: relay(r, w, args.server_port, delay),
                                        "127.0.0.1", args.listen_port)
    port = server.sockets[0].getsockname()[1]
    if args.ready:
        with open(args.ready, "w") as f:
            f.write("%d\n" % port)
    print(port, flush=True)
    stop = asyncio.Event()
    asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, stop.set)
    try:
        await asyncio.wait_for(stop.wait(), args.seconds)
    except asyncio.TimeoutError:
        pass
    server.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("listen_port", type=int)
    parser.add_argument("server_port", type=int)
    parser.add_argument("rtt_ms", type=float)
    parser.add_argument("--seconds", type=float, default=3600)
    parser.add_argument("--ready")
    asyncio.run(serve(parser.parse_args()))


if __name__ == "__main__":
    sys.exit(main())
