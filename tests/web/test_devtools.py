"""test_devtools: the web test's own client against small pages of its own in headless Chromium.

Each page of the table does one thing the web test must notice (or must let pass); the client has to
report exactly the problems the table names, see the keys the protocol presses with their codes, and
read back a pixel and a screenshot at the viewport's size, and put fingers on a touch screen and lift them. Exits 77 (skipped) when chromium is missing.
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

# (page name, script, the problem expected in the report or None for none)
PAGES = (
    ("quiet", "console.log('a line'); console.warn('a warning');", None),
    ("thrown", "setTimeout(function() { throw new Error('thrown here'); }, 0);", "thrown here"),
    ("rejected", "Promise.reject(new Error('rejected here'));", "rejected here"),
    ("console-error", "console.error('an error line');", "an error line"),
    ("abort-line", "console.log('Aborted(the game stopped)');", "Aborted(the game stopped)"),
    ("missing-file", "var s = document.createElement('script'); s.src = 'missing.js';"
                     "document.body.appendChild(s);", "404"),
)

KEYS_PAGE = """<!doctype html><html><body style="margin:0;background:#ff8000">
<canvas tabindex="0" style="width:100px;height:100px"></canvas><script>
window.seen = [];
var canvas = document.querySelector('canvas');
canvas.addEventListener('keydown', function(e) { seen.push('down ' + e.code + ' ' + e.keyCode); });
canvas.addEventListener('keyup', function(e) { seen.push('up ' + e.code + ' ' + e.keyCode); });
</script></body></html>"""

# Two fingers, one on each half of the page: the events and the halves they land on.
TOUCH_PAGE = """<!doctype html><html><body style="margin:0">
<div id="left" style="position:fixed;left:0;top:0;width:50%;height:100%"></div>
<div id="right" style="position:fixed;right:0;top:0;width:50%;height:100%"></div><script>
window.seen = [];
['touchstart', 'touchmove', 'touchend'].forEach(function(name) {
  document.addEventListener(name, function(e) {
    for (var i = 0; i < e.changedTouches.length; i++)
      seen.push(name + ' ' + e.changedTouches[i].target.id + ' ' + e.touches.length);
  });
});
</script></body></html>"""


def write_pages(folder):
    for name, script, _ in PAGES:
        with open(os.path.join(folder, name + ".html"), "w") as f:
            f.write("<!doctype html><html><body><script>%s</script></body></html>" % script)
    with open(os.path.join(folder, "keys.html"), "w") as f:
        f.write(KEYS_PAGE)
    with open(os.path.join(folder, "touch.html"), "w") as f:
        f.write(TOUCH_PAGE)


def check_problems(browser, base):
    failures = []
    for name, _, expected in PAGES:
        page = browser.page()
        page.open(base + name + ".html", 320, 200)
        if expected:
            page.wait(lambda: page.problems, "the problem of page " + name, 10)
        else:
            page.evaluate("new Promise(function(ok) { setTimeout(ok, 0); })")
            page.pump(0.2)
        found = " | ".join(page.problems)
        if (expected is None and page.problems) or (expected and expected not in found):
            failures.append("%s: expected %r, reported %r" % (name, expected, found))
        page.close()
    return failures


def check_keys_and_pictures(browser, base):
    failures = []
    page = browser.page()
    page.open(base + "keys.html", 640, 400)
    page.evaluate("document.querySelector('canvas').focus()")
    for name in ("Up", "Enter", "Escape"):
        page.key(name, True)
        page.key(name, False)
    seen = page.wait(lambda: len(page.evaluate("seen")) >= 6 and page.evaluate("seen"), "the key events", 10)
    expected = ["down ArrowUp 38", "up ArrowUp 38", "down Enter 13", "up Enter 13", "down Escape 27",
                "up Escape 27"]
    if seen != expected:
        failures.append("keys: expected %r, seen %r" % (expected, seen))
    if page.pixel(300, 300) != (255, 128, 0):
        failures.append("pixel: %r, not the page's orange" % (page.pixel(300, 300),))
    width, height, rgb = devtools.png_to_rgb(page.screenshot())
    if (width, height) != (640, 400) or len(rgb) != 640 * 400 * 3:
        failures.append("screenshot: %dx%d" % (width, height))
    other = (width, height, bytes(rgb[:3]) + bytes(len(rgb) - 3))
    if abs(devtools.differing_share((width, height, rgb), other) - 1.0) > 1.0 / (640 * 400) + 1e-9:
        failures.append("differing_share of an orange and a black picture is not 1 - one pixel")
    page.close()
    return failures


def check_touch(browser, base):
    page = browser.page()
    page.open(base + "touch.html", 640, 400, touch=True, scale=2)
    page.touch({0: (100, 200)})
    page.touch({0: (100, 200), 1: (500, 200)})
    page.touch({0: (100, 200)})
    page.touch({})
    seen = page.wait(lambda: len(page.evaluate("seen")) >= 4 and page.evaluate("seen"), "the touch events", 10)
    expected = ["touchstart left 1", "touchstart right 2", "touchend right 1", "touchend left 0"]
    page.close()
    return [] if seen == expected else ["touch: expected %r, seen %r" % (expected, seen)]


def main():
    if devtools.chromium_missing():
        print("test_devtools: skipped, chromium is not installed (scripts/install-deps.sh installs it)")
        return 77
    folder = tempfile.mkdtemp(prefix="kazpi-devtools-")
    write_pages(folder)
    server, base = devtools.serve(folder)
    browser = devtools.Browser()
    try:
        failures = (check_problems(browser, base) + check_keys_and_pictures(browser, base) +
                    check_touch(browser, base))
    finally:
        browser.close()
        server.shutdown()
    for failure in failures:
        print("test_devtools: FAILED: " + failure)
    if not failures:
        print("test_devtools: passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
