"""test_web: the web build played in headless Chromium, against the desktop build on this X server.

The page is served from the loopback interface; keys go in through the DevTools protocol. The run: the
title, START NEW GAME, a drive with the cursor held, SAVE GAME in the pause menu, a reload and LOAD GAME
(the saved game must come back from IndexedDB), a city scene from a saved game of our own, the pause menu
opened by the canvas losing the focus, its EXIT to the end screen and that screen's ENTER, and the title's
EXIT GAME (each to the page's end state). The title, the pause menu's map over the page's own save and the
city scene are compared at a 1:1 viewport with the desktop game's pictures of the
same scene, taken here from the release build through XTEST. Any exception, console error or abort in the
page fails the test, and the audio pull count must advance. Every wait is on the page's window.kazpi, its
pixels or the desktop's screen, with a deadline.

The renderer is ZEB_VIDEO's (gl or soft) on both sides: the desktop game inherits it and the page is asked
for it by its address (?video=...); without it both choose by themselves. The failed start-up check is
WebGL's, so it runs where the page draws through WebGL.

Usage: test_web.py <source dir> <desktop build dir> <web build dir> [<picture folder> [<scenes>]]
<scenes>: the scenes whose share is asserted, comma-separated (default title,map,city); every scene's share
is printed.
Exits 77 (skipped) when chromium is missing.
"""

import os
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

WIDTH, HEIGHT = 1920, 1200
TITLE_MARK = (1550, 331)        # a pixel of the title menu's orange panel border
TITLE_COLOUR = (255, 176, 40)
# The share of pixels allowed to differ by more than 1 % from the desktop's picture (0.07 % measured from
# outside).
MOST_DIFFERING = 0.003


# ---- saved games ----

HOSPITAL = (5888.0, 3350.0)  # where a new game puts the car


def car_place(save):
    return struct.unpack("<2f", bytes(save[:8]))


def distance(a, b):
    return ((a[0] - b[0]) ** 2 + (a[1] - b[1]) ** 2) ** 0.5


def city_save():
    """A saved game whose scene stands still: the car at rest by the hospital, every enemy wrecked far off."""
    car = struct.pack("<6f2i", 5888, 3350, 0, 0, 0, 270, 0, 100)
    enemies = b"".join(struct.pack("<5f4i", 300 + 50 * i, 165, 1, 0, 1, 0, 0, 90, 0) for i in range(10))
    return car + enemies


# ---- the desktop game ----


class Desktop:
    """build/kazpi on this X server in a working directory of its own, with an optional saved game."""

    def __init__(self, source, build, save=None):
        self.work = tempfile.mkdtemp(prefix="kazpi-desktop-")
        os.symlink(os.path.join(source, "res"), os.path.join(self.work, "res"))
        if save is not None:
            with open(os.path.join(self.work, "savedata.dat"), "wb") as f:
                f.write(save)
        self.output = open(os.path.join(self.work, "output.txt"), "wb")
        self.process = subprocess.Popen([os.path.join(build, "kazpi")], cwd=self.work, stdout=self.output,
                                        stderr=subprocess.STDOUT)

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.output.close()
        subprocess.run(["rm", "-rf", self.work])

    def shot(self):
        rgb = subprocess.run(["import", "-window", "root", "-depth", "8", "rgb:-"], capture_output=True,
                             check=True).stdout
        return WIDTH, HEIGHT, rgb

    def pixel(self, x, y):
        rgb = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8",
                              "rgb:-"], capture_output=True, check=True).stdout
        return tuple(rgb[:3])

    def title(self, shown=True):
        if self.process.poll() is not None:
            raise devtools.Failure("the desktop game ended with status %d" % self.process.returncode)
        return (self.pixel(*TITLE_MARK) == TITLE_COLOUR) == shown

    def hold(self, key, until, what):
        """Holds key down until until() holds."""
        subprocess.run(["xdotool", "keydown", key], check=True)
        try:
            devtools.wait_until(until, what, 30)
        finally:
            subprocess.run(["xdotool", "keyup", key], check=True)

    def changed_from(self, before):
        return lambda: devtools.differing_share(before, self.shot()) > 0.001

    def settled(self, lit=0.5):
        """A screen of which at least the share lit is lit (a sample of its pixels) and that stays the same
        (but for the HUD's clock) from one look to the next."""
        first = self.shot()
        second = self.shot()
        samples = range(0, len(second[2]), 3 * 97)
        shown = sum(1 for i in samples if max(second[2][i:i + 3]) > 24)
        return shown >= lit * len(samples) and devtools.differing_share(first, second) < 0.001

    def load_game(self):
        """From the title: LOAD GAME, until the loaded city stands."""
        devtools.wait_until(self.title, "the desktop title", 90)
        self.hold("Down", self.changed_from(self.shot()), "the desktop title's LOAD GAME")
        self.hold("Return", lambda: self.title(False), "the desktop title to go")
        devtools.wait_until(self.settled, "the desktop's city", 90, 0.2)


def desktop_pictures(source, build, page_save):
    """The desktop's title, its city from city_save() and its pause map over page_save."""
    pictures = {}
    game = Desktop(source, build, city_save())
    try:
        devtools.wait_until(game.title, "the desktop title", 90)
        pictures["title"] = game.shot()
        game.load_game()
        pictures["city"] = game.shot()
    finally:
        game.close()
    game = Desktop(source, build, page_save)
    try:
        game.load_game()
        city = game.shot()
        game.hold("Escape", game.changed_from(city), "the desktop's pause menu")
        devtools.wait_until(lambda: game.settled(0), "the desktop's pause menu to stand", 30, 0.2)
        pictures["map"] = game.shot()
    finally:
        game.close()
    return pictures


# ---- the page ----

# The saved game in the page's IndexedDB: the first record whose key ends in savedata.dat, as
# {db, store, key, bytes}, or null. With bytes given, that record's contents are replaced first.
IDB_SAVE = """(async (bytes) => {
  const ask = (r) => new Promise((ok, fail) => { r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error); });
  for (const info of await indexedDB.databases()) {
    const db = await ask(indexedDB.open(info.name));
    for (const store of db.objectStoreNames) {
      const keys = await ask(db.transaction(store).objectStore(store).getAllKeys());
      for (const key of keys) {
        if (typeof key !== 'string' || !key.endsWith('savedata.dat')) continue;
        const value = await ask(db.transaction(store).objectStore(store).get(key));
        if (bytes) {
          value.contents = new value.contents.constructor(Uint8Array.from(bytes).buffer);
          value.timestamp = new Date();
          await ask(db.transaction(store, 'readwrite').objectStore(store).put(value, key));
        }
        db.close();
        const view = value.contents;
        return {db: info.name, store: store, key: key,
                bytes: Array.from(new Uint8Array(view.buffer, view.byteOffset, view.byteLength))};
      }
    }
    db.close();
  }
  return null;
})(%s)"""


class Web:
    """The page in headless Chromium, with the checks every step makes."""

    def __init__(self, browser, address, folder):
        self.page = browser.page()
        self.address = address
        self.folder = folder

    def check(self):
        problems = self.page.problems
        if problems:
            raise devtools.Failure("the page reported %d problems, the first: %s" % (len(problems),
                                                                                    " | ".join(problems[:3])))

    def shot(self, name):
        png = self.page.screenshot()
        with open(os.path.join(self.folder, "web-%s.png" % name), "wb") as f:
            f.write(png)
        return devtools.png_to_rgb(png)

    def title(self, shown=True):
        self.check()
        return (self.page.pixel(*TITLE_MARK) == TITLE_COLOUR) == shown

    def start(self, load=True):
        """Opens (or reloads) the page and waits for its title menu."""
        if load:
            self.page.open(self.address, WIDTH, HEIGHT)
        else:
            self.page.reload()
        self.page.wait(lambda: (self.page.hooks() or {}).get("state") == "running", "the game to run", 180)
        # Keys reach the game only while its canvas has the focus, as a player's click gives it.
        self.page.evaluate("document.querySelector('canvas').focus()")
        self.page.wait(self.title, "the page's title", 120)
        self.check()

    def passes_after(self, count):
        start = self.page.hook("passes")
        self.page.wait(lambda: self.page.hook("passes") >= start + count, "%d more passes" % count, 120)

    def into_city(self, entry_downs):
        """From the title: the entry entry_downs below START NEW GAME, then the city after 60 passes."""
        for _ in range(entry_downs):
            self.page.press("Down")
        self.page.press("Enter")
        self.page.wait(lambda: self.title(False), "the page's title to go", 120)
        self.passes_after(60)
        self.check()

    def save_game(self, before, paused=False):
        """ESC (unless paused), SAVE GAME and its ENTER; the stored record once it differs from before."""
        keys = ("Right", "Right", "Enter", "Enter")
        for key in keys if paused else ("Escape",) + keys:
            self.page.press(key)
        saved = self.page.wait(lambda: (lambda s: s and s["bytes"] != before and s)(self.stored_save()),
                               "the saved game in IndexedDB", 30)
        if len(saved["bytes"]) != 392 or self.page.hook("syncError"):
            raise devtools.Failure("the page's save: %d bytes, sync error %r"
                                   % (len(saved["bytes"]), self.page.hook("syncError")))
        self.check()
        return saved

    def end(self, what):
        """ENTER held until the page shows its end state."""
        self.page.key("Enter", True)
        self.page.wait(lambda: self.page.hook("state") == "over", "the page's end state after " + what, 60)
        self.page.key("Enter", False)
        self.check()

    def stored_save(self, replace=None):
        return self.page.evaluate(IDB_SAVE % ("null" if replace is None else list(replace)))


def compare(name, web, desktop, folder, asserted):
    share = devtools.differing_share(web, desktop)
    print("%s: %.4f %% of pixels differ by more than 1 %% from the desktop%s"
          % (name, 100 * share, "" if asserted else " (not asserted)"))
    if asserted and share > MOST_DIFFERING:
        raise devtools.Failure("%s: %.4f %% of pixels differ from the desktop (at most %.2f %%); pictures in %s"
                               % (name, 100 * share, 100 * MOST_DIFFERING, folder))


def desktop_png(picture, path):
    w, h, rgb = picture
    subprocess.run(["convert", "-size", "%dx%d" % (w, h), "-depth", "8", "rgb:-", path], input=rgb, check=True)


def play(web):
    """The page's run; returns its pictures and its own saved game."""
    pictures = {}
    page = web.page
    web.start()
    pictures["title"] = web.shot("title")
    page.press("Enter")  # START NEW GAME; the first key also starts the page's audio
    page.wait(lambda: web.title(False), "the new game", 120)
    web.passes_after(30)
    pulls = page.hook("audioPulls")
    page.key("Up", True)
    web.passes_after(120)
    page.key("Up", False)
    web.shot("drive")
    page.wait(lambda: page.hook("audioPulls") > pulls, "the audio pull count to advance", 30)
    saved = web.save_game(None)
    first = car_place(saved["bytes"])
    if distance(first, HOSPITAL) < 100:
        raise devtools.Failure("the drive left the car at %r, near the start" % (first,))
    print("saved game in IndexedDB %s, store %s, key %s: the car at %.0f, %.0f"
          % (saved["db"], saved["store"], saved["key"], first[0], first[1]))
    web.start(load=False)
    web.into_city(1)  # LOAD GAME
    page.press("Escape")
    web.passes_after(20)
    pictures["map"] = web.shot("map")
    # Saved again: a new game instead of the loaded one would have the car standing at the start.
    again = car_place(web.save_game(saved["bytes"], paused=True)["bytes"])
    if distance(again, first) >= distance(again, HOSPITAL):
        raise devtools.Failure("LOAD GAME put the car at %r, nearer the start than the saved %r" % (again, first))
    web.stored_save(city_save())
    web.start(load=False)
    web.into_city(1)
    pictures["city"] = web.shot("city")
    # The canvas losing the focus opens the pause menu, as on the desktop; keys act once it has it again.
    page.evaluate("document.querySelector('canvas').blur()")
    web.passes_after(20)
    page.evaluate("document.querySelector('canvas').focus()")
    for key in ("Right", "Right", "Right", "Enter", "Enter"):  # EXIT in the pause menu, its ENTER
        page.press(key)
    web.shot("end")
    web.end("the end screen's ENTER")
    web.start(load=False)
    for key in ("Down", "Down", "Down"):
        page.press(key)
    web.end("the title's EXIT GAME")
    web.shot("exit")
    web.check()
    if os.environ.get("ZEB_VIDEO", "gl") == "gl":
        fatal_start(web)
    return pictures, bytes(saved["bytes"])


def fatal_start(web):
    """A start-up check that fails (WebGL out of memory for the render target) ends the page too: its line
    in the console, then the end state, not a page left running."""
    page = web.page
    page.call("Page.addScriptToEvaluateOnNewDocument",
              source="WebGL2RenderingContext.prototype.getError = function() { return 0x0505; };")
    page.reload()
    page.wait(lambda: page.hook("state") == "over", "the page's end state after a failed start-up check", 120)
    if not any("Error: the window's render target cannot be made: out of memory" in t for _, t in page.lines):
        raise devtools.Failure("the failed start-up check printed no line of its own")
    shown = page.evaluate("document.getElementById('overtext').textContent")
    if shown != "The game stopped: the console says why.":
        raise devtools.Failure("the end state after a failed start-up check says %r" % shown)
    web.check()


def page_address(webdir):
    for name in ("index.html", "kazpi.html"):
        if os.path.exists(os.path.join(webdir, name)):
            return name
    raise devtools.Failure("no index.html or kazpi.html in " + webdir + " (make web builds it)")


def main():
    source, build, webdir = sys.argv[1:4]
    folder = sys.argv[4] if len(sys.argv) > 4 else os.getcwd()
    asserted = (sys.argv[5] if len(sys.argv) > 5 else "title,map,city").split(",")
    if devtools.chromium_missing():
        print("test_web: skipped, chromium is not installed (scripts/install-deps.sh installs it)")
        return 77
    os.makedirs(folder, exist_ok=True)
    name = page_address(webdir)
    server, base = devtools.serve(webdir)
    video = os.environ.get("ZEB_VIDEO", "")
    query = "?video=" + video if video else ""
    browser = devtools.Browser()
    try:
        web = Web(browser, base + name + query, folder)
        pictures, page_save = play(web)
    finally:
        browser.close()
        server.shutdown()
    desktop = desktop_pictures(source, build, page_save)
    for scene in ("title", "map", "city"):
        desktop_png(desktop[scene], os.path.join(folder, "desktop-%s.png" % scene))
        compare(scene, pictures[scene], desktop[scene], folder, scene in asserted)
    print("test_web: passed")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except devtools.Failure as failure:
        print("test_web: FAILED: %s" % failure)
        sys.exit(1)
