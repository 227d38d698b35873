#!/usr/bin/python3
"""A jam server for the client's tests, on loopback (or the address given as its one argument),
one port for TCP and UDP.

Follows the server's rules for logins, groups and peer notices. Prints "port N" once it
listens, then one line per thing it did or got ("login ...", "join GROUP USER", "leave GROUP USER",
"gone USER", "ghost USER TOKEN PORT", "heard USER" when a ghost first gets a datagram,
"request PORT" and "ping udp PORT" per UDP message, "ping tcp USER"). Reads commands from
standard input, one per line, each answered by "ok" and the command:
  udp off | udp on     stop or resume answering UDP
  login off | login on stop or resume answering logins
  close USER           close that user's TCP connection
  ghost GROUP USER [LOCALPORT]
                       add a member that never answers over UDP and announce it to the group,
                       with that local port when given (as a forged login can claim any address)
  junk USER            send that user broken frames and malformed messages
  flood USER           send that user pings over TCP without end, until the connection breaks
  deaf USER            stop reading that user's TCP connection
  order group          a joiner gets the join's answer before the notices of the members
  order peers          a join's answer waits for "answer USER" (the members' notices go at once)
  order notices        the notices, then the answer (the start's order)
  answer USER          send the answer held for that user's join
It ends when standard input closes.
"""

import os
import selectors
import socket
import struct
import sys
import threading

END, ESC, ESC_END, ESC_ESC = 0xC0, 0xDB, 0xDC, 0xDD


def padded(text):
    data = text if isinstance(text, bytes) else text.encode()
    return data + b"\0" * (4 - len(data) % 4)


def osc(address, *arguments):
    """arguments: (tag, value) pairs with tags i, h, s (text or bytes), T, F."""
    tags, data = ",", b""
    for tag, value in arguments:
        tags += tag
        if tag == "i":
            data += struct.pack(">i", value)
        elif tag == "h":
            data += struct.pack(">q", value)
        elif tag == "s":
            data += padded(value)
    return padded(address) + padded(tags) + data


def parse(packet):
    """(address, tags, values) of an OSC message, or None when it is not one."""
    try:
        def string(pos):
            end = packet.index(b"\0", pos)
            return packet[pos:end].decode(), (end + 4) & ~3

        address, pos = string(0)
        tags, pos = string(pos)
        if not tags.startswith(","):
            return None
        values = []
        for tag in tags[1:]:
            if tag == "i":
                values.append(struct.unpack_from(">i", packet, pos)[0])
                pos += 4
            elif tag == "h":
                values.append(struct.unpack_from(">q", packet, pos)[0])
                pos += 8
            elif tag == "s":
                value, pos = string(pos)
                values.append(value)
            elif tag in "TF":
                values.append(tag == "T")
            else:
                return None
        return address, tags[1:], values
    except (ValueError, struct.error, UnicodeDecodeError):
        return None


def slip(packet):
    body = packet.replace(bytes([ESC]), bytes([ESC, ESC_ESC])).replace(bytes([END]), bytes([ESC, ESC_END]))
    return bytes([END]) + body + bytes([END])


def say(line):
    print(line, flush=True)


class Member:
    def __init__(self, name, public_ip, public_port, local_ip, local_port, token, connection=None):
        self.name, self.token, self.connection = name, token, connection
        self.public_ip, self.public_port = public_ip, public_port
        self.local_ip, self.local_port = local_ip, local_port
        self.groups = set()

    def notice(self, group):
        return osc("/aoo/client/peer/join", ("s", group), ("s", self.name), ("s", self.public_ip),
                   ("i", self.public_port), ("s", self.local_ip), ("i", self.local_port), ("h", self.token))


class Connection:
    def __init__(self, sock):
        self.sock, self.frame, self.escaped, self.member = sock, bytearray(), False, None

    def send(self, message):
        try:
            self.sock.sendall(slip(message))
        except OSError:
            pass


class Server:
    def __init__(self, address):
        self.selector = selectors.DefaultSelector()
        self.tcp, self.udp = self.bind(address)
        self.port = self.tcp.getsockname()[1]
        self.users = {}      # name -> Member
        self.groups = {}     # name -> {"password": hash, "members": {name: Member}}
        self.answer_udp = True
        self.answer_login = True
        self.connections = {}  # socket -> Connection
        self.ghosts = []
        self.order = "notices"
        self.held_answers = {}  # user name -> (connection, answer) under "order peers"
        self.pending_input = b""
        self.selector.register(self.tcp, selectors.EVENT_READ, self.accept)
        self.selector.register(self.udp, selectors.EVENT_READ, self.datagram)
        self.selector.register(sys.stdin.fileno(), selectors.EVENT_READ, self.command)

    @staticmethod
    def bind(address):
        for _ in range(100):
            tcp = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            tcp.bind((address, 0))
            udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            try:
                udp.bind((address, tcp.getsockname()[1]))
            except OSError:
                tcp.close()
                udp.close()
                continue
            tcp.listen(16)
            return tcp, udp
        raise SystemExit("no port free for both TCP and UDP")

    def run(self):
        say(f"port {self.port}")
        while True:
            for key, _ in self.selector.select():
                if key.data(key.fileobj) is False:
                    return

    # UDP ---------------------------------------------------------------------
    def datagram(self, sock):
        data, sender = sock.recvfrom(4096)
        message = parse(data)
        if message is None:
            return
        if message[0] == "/aoo/server/request":
            say(f"request {sender[1]}")
        elif message[0] == "/aoo/server/ping":
            say(f"ping udp {sender[1]}")
        if not self.answer_udp:
            return
        if message[0] == "/aoo/server/request":
            sock.sendto(osc("/aoo/client/reply", ("s", sender[0]), ("i", sender[1])), sender)
        elif message[0] == "/aoo/server/ping":
            sock.sendto(osc("/aoo/client/ping"), sender)

    # TCP ---------------------------------------------------------------------
    def accept(self, sock):
        accepted, _ = sock.accept()
        self.selector.register(accepted, selectors.EVENT_READ, self.receive)
        self.connections[accepted] = Connection(accepted)

    def receive(self, sock):
        connection = self.connections[sock]
        try:
            data = sock.recv(65536)
        except OSError:
            data = b""
        if not data:
            self.drop(connection)
            return
        for byte in data:
            if byte == END:
                if connection.frame:
                    self.handle(connection, parse(bytes(connection.frame)))
                connection.frame.clear()
            elif connection.escaped:
                connection.frame.append(END if byte == ESC_END else ESC)
                connection.escaped = False
            elif byte == ESC:
                connection.escaped = True
            else:
                connection.frame.append(byte)

    def drop(self, connection):
        self.selector.unregister(connection.sock)
        connection.sock.close()
        del self.connections[connection.sock]
        member = connection.member
        if member is not None:
            for group in list(member.groups):
                self.remove_from_group(group, member)
            del self.users[member.name]
        # Only a closed connection removes the groups that nobody connected is left in.
        for name in [name for name, entry in self.groups.items() if not self.connected_members(entry)]:
            del self.groups[name]
        if member is not None:
            say(f"gone {member.name}")

    def handle(self, connection, message):
        if message is None:
            return
        address, tags, values = message
        member = connection.member
        if address == "/aoo/server/login" and tags == "sssisih":
            if self.answer_login:
                self.login(connection, *values)
        elif address == "/aoo/server/ping":
            say(f"ping tcp {member.name if member else '-'}")
            connection.send(osc("/aoo/client/ping"))
        elif address == "/aoo/server/group/join" and tags in ("ssF", "ssT"):
            group, password = values[0], values[1]
            result, error = self.check_join(member, group, password)
            answer = osc("/aoo/client/group/join", ("s", group), ("i", result), ("s", error))
            if self.order == "group" or not result:
                connection.send(answer)
            elif self.order == "peers":
                self.held_answers[member.name] = (connection, answer)
            if result:
                self.join(member, group, password)
            if result and self.order == "notices":
                connection.send(answer)
        elif address == "/aoo/server/group/leave" and tags == "s":
            group = values[0]
            if member is None:
                result, error = 0, "not logged in"
            elif group not in self.groups:
                result, error = 0, "couldn't find group"
            elif group not in member.groups:
                result, error = 0, "not a group member"
            else:
                self.remove_from_group(group, member)
                result, error = 1, ""
            connection.send(osc("/aoo/client/group/leave", ("s", group), ("i", result), ("s", error)))

    def login(self, connection, name, password, public_ip, public_port, local_ip, local_port, token):
        if connection.member is not None or name in self.users:
            connection.send(osc("/aoo/client/login", ("i", 0), ("s", "access denied")))
            say(f"refused {name}")
            return
        member = Member(name, public_ip, public_port, local_ip, local_port, token, connection)
        connection.member = self.users[name] = member
        connection.send(osc("/aoo/client/login", ("i", 1), ("s", "")))
        say(f"login {name} {password} {public_ip} {public_port} {local_ip} {local_port} {token}")

    def check_join(self, member, group, password):
        if member is None:
            return 0, "not logged in"
        entry = self.groups.get(group)
        if entry is not None and entry["password"] != password:
            return 0, "wrong password"
        if group in member.groups:
            return 0, "already a group member"
        return 1, ""

    def join(self, member, group, password):
        entry = self.groups.setdefault(group, {"password": password, "members": {}})
        for other in entry["members"].values():
            member.connection.send(other.notice(group))
            if other.connection is not None:
                other.connection.send(member.notice(group))
        entry["members"][member.name] = member
        member.groups.add(group)
        say(f"join {group} {member.name}")

    def remove_from_group(self, group, member):
        entry = self.groups[group]
        del entry["members"][member.name]
        member.groups.discard(group)
        for other in entry["members"].values():
            if other.connection is not None:
                other.connection.send(osc("/aoo/client/peer/leave", ("s", group), ("s", member.name)))
        say(f"leave {group} {member.name}")

    @staticmethod
    def connected_members(entry):
        return [m for m in entry["members"].values() if m.connection is not None]

    # Commands ----------------------------------------------------------------
    def command(self, fd):
        data = os.read(fd, 4096)
        if not data:
            return False
        self.pending_input += data
        while b"\n" in self.pending_input:
            line, self.pending_input = self.pending_input.split(b"\n", 1)
            self.execute(line.decode())
        return True

    def execute(self, line):
        words = line.split()
        if len(words) == 2 and words[0] in ("udp", "login") and words[1] in ("on", "off"):
            setattr(self, "answer_" + words[0], words[1] == "on")
        elif len(words) == 2 and words[0] == "close" and words[1] in self.users:
            self.drop(self.users[words[1]].connection)
        elif len(words) == 2 and words[0] == "junk" and words[1] in self.users:
            self.junk(self.users[words[1]].connection)
        elif len(words) == 2 and words[0] == "flood" and words[1] in self.users:
            self.flood(self.users[words[1]].connection)
        elif len(words) == 2 and words[0] == "deaf" and words[1] in self.users:
            self.selector.unregister(self.users[words[1]].connection.sock)
        elif len(words) == 2 and words[0] == "order" and words[1] in ("group", "peers", "notices"):
            self.order = words[1]
        elif len(words) == 2 and words[0] == "answer" and words[1] in self.held_answers:
            connection, answer = self.held_answers.pop(words[1])
            connection.send(answer)
        elif (len(words) in (3, 4) and words[0] == "ghost" and words[1] in self.groups
              and all(word.isdigit() for word in words[3:])):
            self.ghost(words[1], words[2], int(words[3]) if len(words) == 4 else None)
        else:
            say(f"unknown {line.strip()}")
            return
        say(f"ok {line.strip()}")

    def ghost(self, group, name, local_port):
        silent = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        silent.bind(("127.0.0.1", 0))
        heard = []

        def hear(sock):
            sock.recvfrom(4096)
            if not heard:
                heard.append(True)
                say(f"heard {name}")

        self.selector.register(silent, selectors.EVENT_READ, hear)
        port = silent.getsockname()[1]
        ghost = Member(name, "127.0.0.1", port, "127.0.0.1", local_port or port, 0x6A616D0000 + port)
        self.ghosts.append(silent)
        entry = self.groups[group]
        for other in entry["members"].values():
            if other.connection is not None:
                other.connection.send(ghost.notice(group))
        entry["members"][name] = ghost
        ghost.groups.add(group)
        say(f"ghost {name} {ghost.token} {port}")

    @staticmethod
    def flood(connection):
        """Writes from a thread of its own, so the server goes on answering meanwhile."""
        chunk = slip(osc("/aoo/client/ping")) * 4096

        def write():
            try:
                while True:
                    connection.sock.sendall(chunk)
            except OSError:
                pass

        threading.Thread(target=write, daemon=True).start()

    @staticmethod
    def junk(connection):
        """What a client must survive on its TCP stream; none of it may become an event."""
        left = osc("/aoo/client/group/leave", ("s", "band"), ("i", 1), ("s", ""))
        frames = [
            bytes([END]) + left[:8] + bytes([ESC, 0x01]) + left[8:] + bytes([END]),   # bad escape
            slip(osc("/aoo/client/group/leave", ("s", "x" * 5000), ("i", 1), ("s", ""))),   # too large
            slip(b"not osc!"),
            slip(padded("#bundle") + struct.pack(">qi", 1, len(left)) + left),
            slip(osc("/aoo/client/group/join", ("s", "band"), ("i", 1))),        # text missing
            slip(osc("/aoo/client/group/join", ("s", b"\xffband"), ("i", 1), ("s", ""))),   # not UTF-8
            slip(osc("/aoo/client/group/leave", ("s", b"ba\xc3"), ("i", 1), ("s", ""))),    # cut UTF-8
            slip(osc("/aoo/client/unknown", ("i", 1))),
        ]
        for frame in frames:
            try:
                connection.sock.sendall(frame)
            except OSError:
                pass


if __name__ == "__main__":
    Server(sys.argv[1] if len(sys.argv) > 1 else "127.0.0.1").run()
