# SPDX-License-Identifier: GPL-3.0-or-later
"""A client of Marionette, the remote protocol of Gecko applications: length-prefixed JSON over
TCP ("LENGTH:JSON"), commands [0, id, name, parameters] answered by [1, id, error, result].
Only what the tests need: a session, the chrome context and asynchronous scripts."""

import itertools
import json
import socket


class MarionetteError(Exception):
    pass


class Marionette:
    def __init__(self, port, timeout):
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self.buffer = b""
        self.ids = itertools.count(1)
        self.hello = self._receive()  # the server speaks first: its protocol level

    def close(self):
        self.socket.close()

    def _receive(self):
        while b":" not in self.buffer:
            self._fill()
        length, _, self.buffer = self.buffer.partition(b":")
        size = int(length)
        while len(self.buffer) < size:
            self._fill()
        packet, self.buffer = self.buffer[:size], self.buffer[size:]
        return json.loads(packet)

    def _fill(self):
        data = self.socket.recv(1 << 20)
        if not data:
            raise MarionetteError("the connection closed")
        self.buffer += data

    def command(self, name, parameters=None):
        message_id = next(self.ids)
        packet = json.dumps([0, message_id, name, parameters or {}]).encode()
        self.socket.sendall(b"%d:%s" % (len(packet), packet))
        while True:
            kind, answered, error, result = self._receive()
            if kind == 1 and answered == message_id:
                break
        if error:
            raise MarionetteError("%s: %s\n%s"
                                  % (error.get("error"), error.get("message"), error.get("stacktrace", "")))
        return result

    def start_chrome_session(self):
        self.command("WebDriver:NewSession", {"capabilities": {}})
        self.command("Marionette:SetContext", {"value": "chrome"})

    def run(self, script, args=(), timeout_ms=120000):
        """Runs an asynchronous chrome script; it ends by calling its last argument with its result."""
        result = self.command("WebDriver:ExecuteAsyncScript",
                              {"script": script, "args": list(args), "scriptTimeout": timeout_ms})
        return result["value"]
