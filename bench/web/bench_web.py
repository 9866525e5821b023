"""bench_web: the web build's figures in headless Chromium on SwiftShader.

Per viewport (960 × 600 and 1920 × 1200) and renderer (the page's ?video=gl and ?video=soft, and the
renderer the page chooses by itself, as the console's "video:" line names it): page load to the first frame
shown, game passes per second, frames shown per second and the browser's animation frames per second on the
title and in the city (START NEW GAME), with the animation frames that came with no new picture (the page's
passes missed them) and those that came late (beside an empty page's in the same browser), and the
memory in the city (the JavaScript heap from Performance.getMetrics, the wasm memory's size). Before them,
the sizes of the files the page downloads, raw and gzip-compressed. Figures are printed, never judged.

Usage: bench_web.py [<web build dir> [<seconds per figure>]]   (defaults: build-web, 10)
"""

import gzip
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import devtools  # noqa: E402

VIEWPORTS = ((960, 600), (1920, 1200))
INTRO_PASSES = 150  # the logo's slide ends after 100 passes; the title menu stands from then on

# The page's counters, the browser's animation frames, those that came with no new picture and those that
# came late, and the clock, read in one evaluation.
COUNTERS = """((k) => [k.passes, k.frames, window.benchFrames, window.benchEmpty, window.benchLate,
  performance.now()])(window.kazpi || {passes: 0, frames: 0})"""
# Counts the browser's animation frames, to tell a page that draws rarely from a browser that shows rarely:
# a frame whose page counter (counted first, in the page's own frame callback) did not move showed no new
# picture; one more than 1.5 intervals of 60 Hz after the last came late (the page's thread was busy when it
# was due, or the browser left a frame out).
FRAME_COUNTER = """window.benchFrames = 0; window.benchEmpty = 0; window.benchLate = 0;
(function () {
  let shown = window.kazpi ? kazpi.frames : 0, last = performance.now();
  (function tick() {
    const now = performance.now();
    window.benchFrames++;
    if (window.kazpi && kazpi.frames === shown) window.benchEmpty++;
    if (now - last > 25) window.benchLate++;
    shown = window.kazpi ? kazpi.frames : 0;
    last = now;
    requestAnimationFrame(tick);
  })();
})();"""
# The wasm memory's size in bytes, wherever the build keeps it.
WASM_MEMORY = """(typeof wasmMemory !== 'undefined' ? wasmMemory.buffer.byteLength
  : typeof HEAPU8 !== 'undefined' ? HEAPU8.length
  : (typeof Module !== 'undefined' && Module.HEAPU8) ? Module.HEAPU8.length : -1)"""


def sizes(folder):
    print("%-24s %12s %12s" % ("file", "bytes", "gzip -6"))
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if not os.path.isfile(path) or not name.endswith((".html", ".js", ".wasm", ".data")):
            continue
        with open(path, "rb") as f:
            raw = f.read()
        print("%-24s %12d %12d" % (name, len(raw), len(gzip.compress(raw, 6))))


def rates(page, seconds):
    """Passes, frames shown and animation frames per second over seconds of the page's own clock, and the
    animation frames with no new picture and those that came late, per second."""
    first = page.evaluate(COUNTERS)
    page.pump(seconds)
    last = page.evaluate(COUNTERS)
    span = (last[-1] - first[-1]) / 1000.0
    return tuple((b - a) / span for a, b in zip(first[:-1], last[:-1]))


def browser_frames(page, width, height, seconds):
    """The animation frames per second of an empty page in this browser, and those that came late."""
    page.open("about:blank", width, height)
    page.evaluate(FRAME_COUNTER)
    page.pump(1.0)  # past the frames of the page's opening
    frames = rates(page, seconds)
    return frames[2], frames[4]


def measure(browser, address, width, height, seconds):
    page = browser.page()
    empty = browser_frames(page, width, height, seconds)
    page.open(address, width, height)
    page.wait(lambda: any("video:" in t for _, t in page.lines), "the renderer's line", 180)
    renderer = next(t for _, t in page.lines if "video:" in t).strip()
    page.wait(lambda: (page.hooks() or {}).get("state") == "running", "the game to run", 180)
    page.evaluate("document.querySelector('canvas').focus()")
    page.evaluate(FRAME_COUNTER)
    page.wait(lambda: page.hook("passes") >= INTRO_PASSES, "the title menu", 120)
    first = page.hook("firstFrameMs")
    title = rates(page, seconds)
    page.press("Enter")
    start = page.hook("passes")
    page.wait(lambda: page.hook("passes") >= start + 60, "the city", 120)
    city = rates(page, seconds)
    metrics = page.metrics()
    wasm = page.evaluate(WASM_MEMORY)
    if page.problems:
        print("page problems: " + " | ".join(page.problems))
    page.close()
    print("%4d x %-4d  %s" % (width, height, renderer))
    print("  first frame %6.0f ms" % first)
    print("  an empty page: %5.1f animation frames/s, %4.1f/s late" % empty)
    for scene, (passes, frames, animation, unchanged, late) in (("title", title), ("city", city)):
        print("  %-5s %5.1f passes/s  %5.1f frames shown/s  %5.1f animation frames/s (%4.1f/s with no new"
              " picture, %4.1f/s late)" % (scene, passes, frames, animation, unchanged, late))
    print("  city memory: JS heap %.1f MB used of %.1f MB, wasm memory %.1f MB"
          % (metrics.get("JSHeapUsedSize", 0) / 1e6, metrics.get("JSHeapTotalSize", 0) / 1e6, wasm / 1e6))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build-web"
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    if devtools.chromium_missing():
        print("bench_web: chromium is not installed (scripts/install-deps.sh installs it)")
        return 1
    name = next((n for n in ("index.html", "kazpi.html") if os.path.exists(os.path.join(folder, n))), None)
    if name is None:
        print("bench_web: no page in %s (make web builds it)" % folder)
        return 1
    sizes(folder)
    server, base = devtools.serve(folder)
    try:
        for width, height in VIEWPORTS:
            for query in ("?video=gl", "?video=soft", ""):
                browser = devtools.Browser()
                try:
                    measure(browser, base + name + query, width, height, seconds)
                finally:
                    browser.close()
    finally:
        server.shutdown()
    return 0


if __name__ == "__main__":
    started = time.monotonic()
    status = main()
    print("bench_web: %.0f s" % (time.monotonic() - started))
    sys.exit(status)
