"""load_web: the page's load over a slow network, its sound and its memory, in headless Chromium on SwiftShader.

Serves the web build through scripts/serve-web.py's compressing server, throttles the network to a rate
(10 Mbit/s unless told) and loads the page at 1280 × 800: the seconds and the bytes on the wire to the first
frame of the title, to the title menu and, with ENTER pressed at the title menu, to the city played
(START NEW GAME); the requests made, with their bytes and times; the audio pulls' longest gap and the page
thread's longest task (the browser's long tasks) from the title menu to 200 passes into the city, and the
time from ENTER to the city's first pass; the wasm memory and the browser's processes' resident memory in
the city. Figures are printed, never judged.

Usage: load_web.py [<web build dir> [<Mbit/s> [gl|soft]]]   (defaults: build-web, 10, the page's choice)
"""

import functools
import http.server
import importlib.util
import os
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
import devtools  # noqa: E402

INTRO_PASSES = 150  # the logo's slide ends after 100 passes; the title menu stands from then on
SCREEN_PLAY = 3

# The longest task of the page's thread from here on, and the time from the next ENTER to the city's first
# pass, in window.kazpi.
WATCH_THREAD = """(function() {
  kazpi.longestTaskMs = 0;
  new PerformanceObserver(function(list) {
    list.getEntries().forEach(function(e) { kazpi.longestTaskMs = Math.max(kazpi.longestTaskMs, e.duration); });
  }).observe({type: 'longtask'});
  window.addEventListener('keydown', function(e) { if (e.code === 'Enter') kazpi.enterMs = performance.now(); },
                          {capture: true, once: true});
  (function watch() {
    if (Module.__Z10GameScreenv() === %d && kazpi.enterMs)
      kazpi.cityMs = performance.now() - kazpi.enterMs;
    else
      requestAnimationFrame(watch);
  })();
})()""" % SCREEN_PLAY


def serve(folder):
    """scripts/serve-web.py's server on a free port, from a thread: (server, base address)."""
    spec = importlib.util.spec_from_file_location("serve_web", os.path.join(HERE, "..", "..", "scripts",
                                                                            "serve-web.py"))
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(module.Handler,
                                                                                 directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


class Wire:
    """The bytes received on the wire and the requests made, from the page's Network events: each request's
    name, bytes, and when it was asked for and its last byte came (seconds from the page's own request)."""

    def __init__(self, page):
        self.bytes = 0
        self.requests = {}
        self.origin = None
        event = page._event

        def watch(message):
            method, params = message.get("method"), message.get("params", {})
            request = self.requests.get(params.get("requestId"))
            if method == "Network.requestWillBeSent":
                if self.origin is None:
                    self.origin = params["timestamp"]
                self.requests[params["requestId"]] = [params["request"]["url"].rsplit("/", 1)[-1], 0,
                                                      params["timestamp"] - self.origin, 0.0]
            elif method == "Network.dataReceived" and request:
                self.bytes += params.get("encodedDataLength", 0)
                request[1] += params.get("encodedDataLength", 0)
                request[3] = params["timestamp"] - self.origin
            event(message)
        page._event = watch


def resident_mib(browser):
    """The resident memory of the browser's processes in MiB: (renderer, GPU, all)."""
    kinds = {"renderer": 0, "gpu-process": 0}
    total = 0
    pids = [browser.process.pid]
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                line = f.read().decode(errors="replace")
            with open("/proc/%s/status" % pid) as f:
                rss = next(int(l.split()[1]) for l in f if l.startswith("VmRSS:"))
        except (OSError, StopIteration):
            continue
        if browser.profile not in line and int(pid) not in pids:
            continue
        total += rss
        for kind in kinds:
            if "--type=" + kind in line:
                kinds[kind] += rss
    return kinds["renderer"] / 1024.0, kinds["gpu-process"] / 1024.0, total / 1024.0


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build-web"
    mbits = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    video = "?video=" + sys.argv[3] if len(sys.argv) > 3 else ""
    if devtools.chromium_missing():
        print("load_web: chromium is not installed")
        return 0
    server, base = serve(folder)
    browser = devtools.Browser()
    try:
        page = browser.page()
        wire = Wire(page)
        page.call("Network.enable")
        page.call("Network.setCacheDisabled", cacheDisabled=True)
        # The service worker's own fetches would pass the page's throttle by: a first visit goes to the network.
        page.call("Network.setBypassServiceWorker", bypass=True)
        rate = mbits * 1e6 / 8
        page.call("Network.emulateNetworkConditions", offline=False, latency=20, downloadThroughput=rate,
                  uploadThroughput=rate)
        start = time.monotonic()
        page.open(base + "kazpi.html" + video, 1280, 800)
        first = page.wait(lambda: page.hook("firstFrameMs") and (time.monotonic() - start, wire.bytes),
                          "the first frame", 300)
        page.evaluate("document.querySelector('canvas').focus()")
        page.wait(lambda: page.hook("passes") >= INTRO_PASSES, "the title menu", 300)
        menu = (time.monotonic() - start, wire.bytes)
        page.evaluate("kazpi.audioGapMs = 0")
        page.evaluate(WATCH_THREAD)
        page.key("Enter", True)
        city = page.wait(lambda: page.evaluate("Module.__Z10GameScreenv()") == SCREEN_PLAY and
                         (time.monotonic() - start, wire.bytes), "the city", 300)
        page.key("Enter", False)
        passes = page.hook("passes")
        page.wait(lambda: page.hook("passes") >= passes + 200, "200 passes in the city", 120)
        gap = page.hook("audioGapMs")
        task, tocity = page.hook("longestTaskMs"), page.hook("cityMs")
        heap = page.evaluate("HEAP8.length") / 1048576.0
        renderer, gpu, total = resident_mib(browser)
        print("network: %.0f Mbit/s, 20 ms latency, served by scripts/serve-web.py" % mbits)
        for what, (seconds, got) in (("first frame of the title", first), ("title menu", menu),
                                     ("city played (START NEW GAME)", city)):
            print("%-30s %7.2f s %10.2f MB on the wire" % (what, seconds, got / 1e6))
        for name, got, asked, done in sorted(wire.requests.values(), key=lambda r: r[2]):
            print("  request %-24s %10.2f MB, asked at %5.2f s, its last byte at %5.2f s"
                  % ((name or "(page)").split("?")[0], got / 1e6, asked, done))
        print("audio pulls' longest gap, title menu to 200 passes in the city: %.0f ms" % gap)
        print("page thread's longest task, title menu to 200 passes in the city: %.0f ms" % task)
        print("ENTER at the title menu to the city's first pass: %.0f ms" % tocity)
        print("wasm memory in the city: %.0f MiB" % heap)
        print("resident in the city: renderer %.0f MiB, GPU process %.0f MiB, all of the browser %.0f MiB"
              % (renderer, gpu, total))
    finally:
        browser.close()
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
