#!/usr/bin/python3
"""Loopback HTTP(S) server for the transport tests.

Listens on 127.0.0.1 on a port the system picks and prints that port as the first line of its
standard output. Ends with its parent process. Routes under /v1:
  echo   answers JSON describing the request (method, path, headers in order, body as hex, SNI)
  reply  answers ?status= with ?type= as content type, ?body= (text) or ?hex= (bytes),
         ?retry= as the very first header and ?location= as a Location header
  stall  sends the header at once, then its body one byte every 100 ms
  silent keeps the connection without answering
  big    answers ?bytes= bytes of an image
  files/ serves the file at the rest of the path under --root; a "<file>.length" beside it
         holds the Content-Length to announce instead, and the connection closes after the
         file (an answer cut short when that length is larger)
"""
import argparse
import http.server
import json
import os
import time
import urllib.parse

import loopback


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        url = urllib.parse.urlsplit(self.path)
        query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        length = int(self.headers.get("Content-Length", 0))
        body = self.rfile.read(length) if length else b""
        route = ROUTES.get(url.path)
        if route is None and url.path.startswith(FILES) and ROOT:
            route = files
        if route is None:
            self.answer(404, "application/json", b'{"error":"no_route"}')
        else:
            route(self, query, body)

    do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = handle_any

    def answer(self, status, content_type, body, first=(), extra=()):
        self.send_response_only(status)
        for name, value in first:
            self.send_header(name, value)
        if content_type:
            self.send_header("Content-Type", content_type)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def echo(h, query, body):
    described = {
        "method": h.command,
        "path": h.path,
        "headers": [[name, value] for name, value in h.headers.items()],
        "body": body.hex(),
        "sni": loopback.last_sni,
    }
    h.answer(200, "application/json", json.dumps(described).encode())


def reply(h, query, body):
    first = [("Retry-After", query["retry"])] if "retry" in query else []
    extra = [("Location", query["location"])] if "location" in query else []
    data = bytes.fromhex(query["hex"]) if "hex" in query else query.get("body", "").encode()
    h.answer(int(query.get("status", "200")), query.get("type"), data, first, extra)


def stall(h, query, body):
    h.send_response_only(200)
    h.send_header("Content-Type", "application/json")
    h.send_header("Content-Length", "1000")
    h.end_headers()
    for _ in range(1000):
        h.wfile.write(b" ")
        h.wfile.flush()
        time.sleep(0.1)


def silent(h, query, body):
    time.sleep(60)


def big(h, query, body):
    size = int(query["bytes"])
    h.send_response_only(200)
    h.send_header("Content-Type", "image/png")
    h.send_header("Content-Length", str(size))
    h.end_headers()
    chunk = b" " * (1 << 20)
    while size > 0:
        h.wfile.write(chunk[:size])
        size -= len(chunk)


def files(h, query, body):
    root = os.path.realpath(ROOT)
    path = os.path.realpath(os.path.join(root, urllib.parse.unquote(urllib.parse.urlsplit(h.path).path[len(FILES):])))
    if not path.startswith(root + os.sep) or not os.path.isfile(path):
        h.answer(404, "text/plain", b"")
        return
    with open(path, "rb") as f:
        data = f.read()
    length = len(data)
    if os.path.isfile(path + ".length"):
        with open(path + ".length") as f:
            length = int(f.read())
        h.close_connection = True
    h.send_response_only(200)
    h.send_header("Content-Type", "application/octet-stream")
    h.send_header("Content-Length", str(length))
    h.end_headers()
    h.wfile.write(data)


FILES = "/v1/files/"
ROOT = None
ROUTES = {"/v1/echo": echo, "/v1/reply": reply, "/v1/stall": stall, "/v1/silent": silent, "/v1/big": big}


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that give up or refuse the certificate are part of the tests


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--root")
    args = parser.parse_args()
    global ROOT
    ROOT = args.root

    server = Server(("127.0.0.1", 0), Handler)
    if args.cert:
        context = loopback.tls_context(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)

    loopback.end_with_parent()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
