"""devtools: headless Chromium driven over the DevTools protocol, for the web test and the web benchmark.

Starts Debian's chromium on software WebGL 2 with a temporary profile, talks to its page over a WebSocket
(python3-websocket), serves a folder on the loopback interface, and turns PNG screenshots into RGB bytes
(ImageMagick). Every wait polls a condition until a deadline; the caller names what it waits for.
"""

import base64
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

CHROMIUM = "chromium"

# DOM key, code and Windows virtual-key code of the keys the game reads.
KEYS = {
    "Up": ("ArrowUp", "ArrowUp", 38),
    "Down": ("ArrowDown", "ArrowDown", 40),
    "Left": ("ArrowLeft", "ArrowLeft", 37),
    "Right": ("ArrowRight", "ArrowRight", 39),
    "Enter": ("Enter", "Enter", 13),
    "Escape": ("Escape", "Escape", 27),
    "Control": ("Control", "ControlLeft", 17),
    "M": ("m", "KeyM", 77),
}


class Failure(Exception):
    """A wait that ran out or a protocol call that failed."""


def chromium_missing():
    return shutil.which(CHROMIUM) is None


def wait_until(condition, what, seconds=60.0, every=0.05):
    """Polls condition() until it returns a true value, which it returns; raises Failure after seconds."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(every)


# ---- the loopback server ----


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map)
    extensions_map.update({".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream"})

    def end_headers(self):
        # Only what any static host sends, and no cache, so a reload fetches what is served.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


def serve(folder, port=0):
    """Serves folder on 127.0.0.1 at port (a free one unless told) from a thread; returns (server, base
    address)."""
    handler = lambda *a, **k: _Handler(*a, directory=folder, **k)
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


# ---- pictures ----


def png_to_rgb(png):
    """The pixels of a PNG as (width, height, RGB bytes, row by row)."""
    size = subprocess.run(["convert", "png:-", "-format", "%w %h", "info:"], input=png, capture_output=True,
                          check=True).stdout.split()
    rgb = subprocess.run(["convert", "png:-", "-alpha", "off", "-depth", "8", "rgb:-"], input=png,
                         capture_output=True, check=True).stdout
    return int(size[0]), int(size[1]), rgb


def differing_share(a, b, tolerance=0.01):
    """The share of pixels of two same-sized RGB pictures (width, height, bytes) whose channels differ by
    more than tolerance of the full scale."""
    (w, h, pa), (w2, h2, pb) = a, b
    if (w, h) != (w2, h2):
        raise Failure("pictures of %dx%d and %dx%d" % (w, h, w2, h2))
    limit = int(255 * tolerance)
    stride = w * 3
    count = 0
    for y in range(h):
        ra, rb = pa[y * stride:(y + 1) * stride], pb[y * stride:(y + 1) * stride]
        if ra == rb:
            continue
        for x in range(0, stride, 3):
            if (abs(ra[x] - rb[x]) > limit or abs(ra[x + 1] - rb[x + 1]) > limit
                    or abs(ra[x + 2] - rb[x + 2]) > limit):
                count += 1
    return count / float(w * h)


# ---- the browser ----


class Page:
    """One page target of the browser over its WebSocket. Console lines, exceptions and log entries are
    kept in lines and problems while any call runs."""

    def __init__(self, address):
        self.ws = websocket.create_connection(address, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.lines = []     # (kind, text) of every console call, exception and log entry
        self.problems = []  # the texts of exceptions, console errors, log errors and aborts
        self.loaded = False
        # Execution contexts: every one seen, and those of documents open() has left. Chromium replays a
        # document's console messages and exceptions to a new connection, and a left document's late ones
        # may still arrive: neither belongs to the page open() loads.
        self.contexts = set()
        self.stale = set()
        self.problem_contexts = []  # the context of each problem, None for log entries
        for domain in ("Page", "Runtime", "Log"):
            self.call(domain + ".enable")
        # A headless page never has the window's focus; this one behaves as the focused page of a player.
        self.call("Emulation.setFocusEmulationEnabled", enabled=True)

    def close(self):
        self.ws.close()

    def _event(self, message):
        method, params = message.get("method"), message.get("params", {})
        if method == "Runtime.executionContextCreated":
            # A document in another renderer process may be given the number of a left one.
            ident = params.get("context", {}).get("id")
            self.contexts.add(ident)
            self.stale.discard(ident)
        elif method == "Runtime.consoleAPICalled":
            context = params.get("executionContextId")
            if context in self.stale:
                return
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            self._line(params.get("type", "log"), text, params.get("type") in ("error", "assert"), context)
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            context = details.get("executionContextId")
            if context in self.stale:
                return
            text = details.get("exception", {}).get("description") or details.get("text", "")
            self._line("exception", text, True, context)
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            if entry.get("url", "").endswith("/favicon.ico"):
                return  # a page without an icon is no fault
            self._line("log-" + entry.get("level", ""), entry.get("text", ""), entry.get("level") == "error")
        elif method == "Page.loadEventFired":
            self.loaded = True

    def _line(self, kind, text, problem, context=None):
        self.lines.append((kind, text))
        if problem or "abort" in text.lower():
            self.problems.append("%s: %s" % (kind, text))
            self.problem_contexts.append(context)

    def _receive(self, seconds):
        self.ws.settimeout(seconds)
        try:
            message = json.loads(self.ws.recv())
        except websocket.WebSocketTimeoutException:
            return None
        if "method" in message:
            self._event(message)
        return message

    def pump(self, seconds=0.0):
        """Handles the events that arrive within seconds."""
        deadline = time.monotonic() + seconds
        while self._receive(max(0.001, deadline - time.monotonic())) is not None:
            if time.monotonic() >= deadline:
                break

    def call(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            message = self._receive(1.0)
            if message and message.get("id") == ident:
                if "error" in message:
                    raise Failure("%s: %s" % (method, message["error"].get("message")))
                return message.get("result", {})
        raise Failure(method + ": no answer")

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page (awaited when it is a promise)."""
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise Failure("%s: %s" % (expression, result["exceptionDetails"].get("text")))
        return result.get("result", {}).get("value")

    def hooks(self):
        """window.kazpi as a dict, or None before the page has it."""
        return self.evaluate("window.kazpi ? JSON.parse(JSON.stringify(window.kazpi)) : null")

    def hook(self, name):
        value = self.hooks()
        return None if value is None else value.get(name)

    def wait(self, condition, what, seconds=60.0):
        """Polls condition() while the page's events are handled."""
        def poll():
            self.pump(0.01)
            return condition()
        return wait_until(poll, what, seconds)

    def open(self, address, width, height, touch=False, scale=1):
        """Loads address at a viewport of width × height (scale device pixels each; a phone's or tablet's
        touch screen with touch) and waits for the load event; what the documents shown before reported is
        dropped."""
        self.call("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5)
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=scale,
                  mobile=touch)
        self.stale |= self.contexts
        kept = [(p, c) for p, c in zip(self.problems, self.problem_contexts) if c not in self.stale]
        self.problems = [p for p, _ in kept]
        self.problem_contexts = [c for _, c in kept]
        self.loaded = False
        self.call("Page.navigate", url=address)
        self.wait(lambda: self.loaded, "the load event of " + address)

    def reload(self):
        self.loaded = False
        self.call("Page.reload", ignoreCache=True)
        self.wait(lambda: self.loaded, "the load event after a reload")

    def key(self, name, down):
        key, code, vk = KEYS[name]
        params = dict(type="keyDown" if down else "keyUp", key=key, code=code, windowsVirtualKeyCode=vk,
                      nativeVirtualKeyCode=vk)
        if down and name == "Enter":
            params["text"] = "\r"
        self.call("Input.dispatchKeyEvent", **params)

    def press(self, name, passes=4, settle=12):
        """Holds a key for passes game passes, then lets it go and waits settle passes (the menus' guard)."""
        start = self.hook("passes")
        self.key(name, True)
        self.wait(lambda: self.hook("passes") >= start + passes, name + " held for %d passes" % passes)
        self.key(name, False)
        start = self.hook("passes")
        self.wait(lambda: self.hook("passes") >= start + settle, "%d passes after %s" % (settle, name))

    def touch(self, fingers):
        """Puts the fingers on the touch screen: fingers maps each finger's number to its place (x, y) in page
        pixels; fingers left out are lifted, new ones put down, the others moved."""
        held = getattr(self, "_fingers", {})
        points = lambda which: [dict(x=which[i][0], y=which[i][1], id=i) for i in sorted(which)]
        lifted = {i: held[i] for i in held if i not in fingers}
        if lifted:
            self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=points(lifted))
        kept = {i: fingers[i] for i in fingers if i in held}
        if any(fingers[i] != held[i] for i in kept):
            self.call("Input.dispatchTouchEvent", type="touchMove", touchPoints=points(kept))
        if any(i not in held for i in fingers):
            self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=points(fingers))
        self._fingers = dict(fingers)

    def screenshot(self, clip=None):
        """The page's picture as PNG bytes; clip is (x, y, width, height) in page pixels."""
        params = {"format": "png"}
        if clip:
            params["clip"] = dict(x=clip[0], y=clip[1], width=clip[2], height=clip[3], scale=1)
        return base64.b64decode(self.call("Page.captureScreenshot", **params)["data"])

    def pixel(self, x, y):
        """The colour (r, g, b) of one page pixel."""
        _, _, rgb = png_to_rgb(self.screenshot((x, y, 1, 1)))
        return tuple(rgb[:3])

    def metrics(self):
        self.call("Performance.enable")
        return {m["name"]: m["value"] for m in self.call("Performance.getMetrics")["metrics"]}


class Browser:
    """Headless Chromium on SwiftShader's WebGL 2, with a profile of its own that close() removes."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="kazpi-chromium-")
        args = [CHROMIUM, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--autoplay-policy=no-user-gesture-required", "--remote-debugging-port=0",
                "--user-data-dir=" + self.profile, "--no-first-run", "--no-default-browser-check",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                # Chromium refuses its sandbox to root and needs user namespaces for it otherwise, which
                # containers often lack; the browser only ever loads the test's own loopback pages.
                "--no-sandbox"]
        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.process = subprocess.Popen(args + ["about:blank"], stdout=self.log, stderr=subprocess.STDOUT)
        portfile = os.path.join(self.profile, "DevToolsActivePort")

        def ready():
            if self.process.poll() is not None:
                return True
            return os.path.exists(portfile) and open(portfile).read().count("\n") >= 1

        wait_until(ready, "chromium's DevToolsActivePort", 60)
        if self.process.poll() is not None:
            raise Failure("chromium ended with status %d" % self.process.returncode)
        self.port = int(open(portfile).read().split()[0])

    def page(self):
        """The first page target."""
        def find():
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port) as answer:
                targets = json.load(answer)
            return next((t["webSocketDebuggerUrl"] for t in targets if t.get("type") == "page"), None)
        return Page(wait_until(find, "a page target of chromium", 30))

    def tab(self):
        """A page target of its own, as a second tab of the browser; close_tab(page) closes it."""
        request = urllib.request.Request("http://127.0.0.1:%d/json/new?about:blank" % self.port, method="PUT")
        with urllib.request.urlopen(request) as answer:
            target = json.load(answer)
        page = Page(target["webSocketDebuggerUrl"])
        page.target = target["id"]
        return page

    def close_tab(self, page):
        page.close()
        with urllib.request.urlopen("http://127.0.0.1:%d/json/close/%s" % (self.port, page.target)):
            pass

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)
