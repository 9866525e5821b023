"""test_web_memory: the page in the memory a phone gives it, on WebGL (asked for by ?video=gl).

With the wasm memory's growth refused past 256 MiB, START NEW GAME reaches the SD city, the HD city and the
HD city under a phone's largest texture of 4096 (each city picture then four tiles), and each plays on and
draws the city; any exception, console error or abort in the page fails the test. The HD pictures must be
the ones read, and no texture may be over the largest one. Each case prints the wasm memory it ended with.

Usage: test_web_memory.py <web build dir>
Exits 77 (skipped) when chromium is missing.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
import test_web  # noqa: E402

CAP_MIB = 256
PHONE_TEXTURE = 4096
# From the title on: the names of the files the game opens, and the largest texture side the page makes.
WATCH = """(() => {
  window.kazpiOpened = [];
  window.kazpiLargest = 0;
  const open = FS.open;
  FS.open = function(path) { kazpiOpened.push(String(path)); return open.apply(this, arguments); };
  const image = WebGL2RenderingContext.prototype.texImage2D;
  WebGL2RenderingContext.prototype.texImage2D = function(target, level, format, width, height) {
    if (typeof width === 'number') kazpiLargest = Math.max(kazpiLargest, width, height);
    return image.apply(this, arguments);
  };
})()"""
# A phone's GPU: MAX_TEXTURE_SIZE answers side.
SMALL_TEXTURES = """(() => {
  const get = WebGL2RenderingContext.prototype.getParameter;
  WebGL2RenderingContext.prototype.getParameter = function(name) {
    return name === 0x0D33 ? %d : get.call(this, name);
  };
})()"""
# Down, Down, ENTER to the settings page (HD underlined), its ENTER, ESC back, Up, Up to START NEW GAME.
HD_KEYS = ("Down", "Down", "Enter", "Enter", "Escape", "Up", "Up")


def city_drawn(web):
    """The share of the city's picture (above the HUD) that is not black."""
    width, height, rgb = devtools.png_to_rgb(web.page.screenshot((300, 100, 1300, 600)))
    lit = sum(1 for i in range(0, len(rgb), 3 * 7) if max(rgb[i:i + 3]) > 24)
    return lit / float(len(rgb) // (3 * 7))


def play_city(web, name, keys, texture):
    """The case's page capped at CAP_MIB, the keys on its title, then START NEW GAME and the city."""
    page = web.page
    scripts = [SMALL_TEXTURES % texture] if texture else []
    ids = [page.call("Page.addScriptToEvaluateOnNewDocument", source=s)["identifier"] for s in scripts]

    def city():
        page.evaluate(WATCH)
        for key in keys:
            page.press(key)
        page.press("Enter")
        page.wait(lambda: page.evaluate("Module.__Z10GameScreenv()") == test_web.SCREEN_PLAY,
                  "the city in %d MiB (%s)" % (CAP_MIB, name), 180)
        web.passes_after(120)
        web.check()

    try:
        test_web.capped(web, CAP_MIB, city)
    finally:
        for ident in ids:
            page.call("Page.removeScriptToEvaluateOnNewDocument", identifier=ident)
    opened = page.evaluate("kazpiOpened.filter((p) => p.indexOf('background') >= 0)")
    largest = page.evaluate("kazpiLargest")
    drawn = city_drawn(web)
    memory = page.evaluate("HEAP8.length") / 1048576.0
    print("%s in %d MiB: the city plays, %.0f %% of it drawn, wasm memory %.0f MiB, largest texture %d, "
          "pictures %s" % (name, CAP_MIB, 100 * drawn, memory, largest, ", ".join(os.path.basename(p)
                                                                                  for p in opened)))
    hd = keys == HD_KEYS
    if not opened or any(("_hd" in p.lower()) != hd for p in opened):
        raise devtools.Failure("%s: the city pictures read were %r" % (name, opened))
    if texture and largest > texture:
        raise devtools.Failure("%s: a texture of side %d over the largest, %d" % (name, largest, texture))
    if drawn < 0.5:
        raise devtools.Failure("%s: only %.0f %% of the city is drawn" % (name, 100 * drawn))


def main():
    webdir = sys.argv[1]
    if devtools.chromium_missing():
        print("test_web_memory: skipped, chromium is not installed (scripts/install-deps.sh installs it)")
        return 77
    server, base = devtools.serve(webdir)
    browser = devtools.Browser()
    try:
        web = test_web.Web(browser, base + test_web.page_address(webdir) + "?video=gl", os.getcwd(), webdir)
        for name, keys, texture in (("SD city", (), 0), ("HD city", HD_KEYS, 0),
                                    ("HD city in tiles of %d" % PHONE_TEXTURE, HD_KEYS, PHONE_TEXTURE)):
            play_city(web, name, keys, texture)
    finally:
        browser.close()
        server.shutdown()
    print("test_web_memory: passed")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except devtools.Failure as failure:
        print("test_web_memory: FAILED: %s" % failure)
        sys.exit(1)
