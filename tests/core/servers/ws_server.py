#!/usr/bin/python3
"""Loopback WebSocket (ws or wss) server for the transport tests.

Listens on 127.0.0.1 on a port the system picks and prints that port as the first line of its
standard output. Ends with its parent process. A handshake on a path starting with /v1/refuse
is answered with HTTP 403. Every text message is answered; a JSON object with "cmd" is a command:
  send       sends each text of "frames" as it is, then {"sent": count}
  close      closes with "code" and the reason "bye"
  drop       ends the TCP connection without a close frame
  headers    answers {"path": ..., "headers": [[name, value], ...]} of the opening handshake
  lastclose  answers {"code": ..., "reason": ...} of the latest connection that ended
  sni        answers {"sni": ...}, the server name the client asked for
  deaf       answers {"deaf": true}, then reads nothing more (a close frame goes unanswered)
Anything else is answered with {"echo": <the message text>}.
"""
import argparse
import asyncio
import http
import json

import websockets

import loopback

last_close = None
ended = None


async def command(ws, text):
    try:
        message = json.loads(text)
    except ValueError:
        message = None
    cmd = message.get("cmd") if isinstance(message, dict) else None

    if cmd == "send":
        for frame in message["frames"]:
            await ws.send(frame)
        await ws.send(json.dumps({"sent": len(message["frames"])}))
    elif cmd == "close":
        await ws.close(code=message["code"], reason="bye")
    elif cmd == "drop":
        ws.transport.abort()
    elif cmd == "headers":
        await ws.send(json.dumps({"path": ws.path, "headers": [[k, v] for k, v in ws.request_headers.raw_items()]}))
    elif cmd == "lastclose":
        await asyncio.wait_for(ended.wait(), 5)
        await ws.send(json.dumps(last_close))
    elif cmd == "deaf":
        await ws.send(json.dumps({"deaf": True}))
        ws.transport.pause_reading()
    elif cmd == "sni":
        await ws.send(json.dumps({"sni": loopback.last_sni}))
    else:
        await ws.send(json.dumps({"echo": text}))


async def handler(ws, path=None):
    global last_close
    try:
        async for text in ws:
            await command(ws, text)
    except websockets.ConnectionClosed:
        pass
    finally:
        await ws.wait_closed()
        last_close = {"code": ws.close_code, "reason": ws.close_reason}
        ended.set()


async def refuse(path, headers):
    if path.startswith("/v1/refuse"):
        return http.HTTPStatus.FORBIDDEN, [], b"refused\n"
    return None


async def main(args):
    global ended
    ended = asyncio.Event()
    context = loopback.tls_context(args.cert, args.key) if args.cert else None
    async with websockets.serve(handler, "127.0.0.1", 0, process_request=refuse, ssl=context) as server:
        print(server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Future()


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    loopback.end_with_parent()
    asyncio.run(main(parser.parse_args()))
