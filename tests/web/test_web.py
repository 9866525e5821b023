"""test_web: the web build played in headless Chromium, against the desktop build on this X server.

The page is served from the loopback interface; keys go in through the DevTools protocol. The run: the
title, START NEW GAME, a drive with the cursor held, SAVE GAME in the pause menu, a reload and LOAD GAME
(the saved game must come back from IndexedDB), a city scene from a saved game of our own, the pause menu
opened by the canvas losing the focus, its EXIT to the end screen and that screen's ENTER, and the title's
EXIT GAME (each to the page's end state). The title, the pause menu's map over the page's own save and the
city scene are compared at a 1:1 viewport with the desktop game's pictures of the
same scene, taken here from the release build through XTEST. Then the page on touch screens (controls
beside the gauges, an upright phone asked to turn) and a play by touch alone to a save, the packs over a
10 Mbit/s network (the title before the city's pictures, the SD city without the HD pack ever fetched, the
settings page's HD fetching it), and the failures said in words (opened from the disk, a missing pack, too
little memory). Any exception, console error or
abort in the page fails the test, the audio pull count must advance and START NEW GAME's load must give the
browser turns within its pass. Every wait is on the page's window.kazpi, its
pixels or the desktop's screen, with a deadline.

The renderer is ZEB_VIDEO's (gl or soft) on both sides: the desktop game inherits it and the page is asked
for it by its address (?video=...); without it both choose by themselves. The checks of the page under
faults (memory, storage, offline, failed loads and start-up) run where it draws through WebGL.

Usage: test_web.py <source dir> <desktop build dir> <web build dir> [<picture folder> [<scenes>]]
<scenes>: the scenes whose share is asserted, comma-separated (default title,map,city); every scene's share
is printed.
Exits 77 (skipped) when chromium is missing.
"""

import os
import re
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

    def __init__(self, browser, address, folder, webdir):
        self.browser = browser
        self.page = browser.page()
        self.address = address
        self.folder = folder
        self.webdir = webdir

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

    def save_game(self, before, paused=False, keys=("Right", "Right", "Enter", "Enter")):
        """ESC (unless paused), SAVE GAME and its ENTER (keys); the stored record once it differs from
        before."""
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
        # A key on the end page finds no sound left to resume.
        self.page.key("Up", True)
        self.page.key("Up", False)
        self.page.pump(0.3)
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
    furniture(web)
    pictures["title"] = web.shot("title")
    turns = page.hook("turns")
    page.press("Enter")  # START NEW GAME; the first key also starts the page's audio
    page.wait(lambda: web.title(False), "the new game", 120)
    # The city's pictures load in one pass that gives the browser its turns (its sound, its events).
    if page.hook("turns") <= turns:
        raise devtools.Failure("START NEW GAME's load gave the browser no turn within its pass")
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
    hint(web, "Paused: click the game to play on")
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
    touch_play(web)
    light_download(web)
    # A phone's memory and the failures in words on both renderers; the page's furniture under the other
    # faults (storage, offline play, a damaged sound, a failed WebGL start-up check, which reloads the page
    # failures() left) is the renderer's no matter: it is checked once, in WebGL's run.
    phone_memory(web)
    if not soft():
        storage_faults(web, web.browser)
        offline(web)
        damaged_sound(web)
    failures(web)
    if not soft():
        fatal_start(web)
    return pictures, bytes(saved["bytes"])


# ---- the page's furniture ----

# The page's own buttons over the picture, as [id, x, y, width, height] in page pixels.
TOOLS = """[...document.querySelectorAll('#tools button')].filter((e) => e.offsetParent).map((e) => {
  const r = e.getBoundingClientRect(); return [e.id, r.x, r.y, r.width, r.height]; })"""


def hint(web, expected):
    shown = web.page.evaluate("(e => e.hidden ? null : e.textContent)(document.getElementById('hint'))")
    if shown != expected:
        raise devtools.Failure("the page's hint says %r, not %r" % (shown, expected))


def furniture(web):
    """On the title: the tab's title, the hint of a title that is not paused, the full-screen and mute
    buttons (shown by the pointer) clear of the gauges, and M muting the sound for this visit and the next."""
    page = web.page
    if page.evaluate("document.title") != "KAZ PI":
        raise devtools.Failure("the tab is titled %r" % page.evaluate("document.title"))
    page.evaluate("document.querySelector('canvas').blur()")
    hint(web, "Click the game to use its keys")
    page.evaluate("document.querySelector('canvas').focus()")
    page.call("Input.dispatchMouseEvent", type="mouseMoved", x=WIDTH / 2, y=HEIGHT / 2)
    tools = page.wait(lambda: page.evaluate(TOOLS), "the page's buttons after a pointer move", 10)
    if {t[0] for t in tools} != {"full", "mute"}:
        raise devtools.Failure("the page's buttons: %r" % tools)
    for tool in tools:
        for place in HUD_PLACES:
            if overlap(tool[1:], place):
                raise devtools.Failure("the %s button covers the gauge at %r" % (tool[0], place))
    page.key("M", True)
    page.key("M", False)
    page.wait(lambda: page.hook("muted"), "M to mute the sound", 10)
    web.start(load=False)
    if not page.hook("muted") or page.evaluate("Module.kazpiAudio.gain.gain.value") != 0:
        raise devtools.Failure("the sound is not muted after a reload")
    page.key("M", True)
    page.key("M", False)
    page.wait(lambda: not page.hook("muted"), "M to bring the sound back", 10)


# ---- touch play ----

# The game's screens (gamepass.h) the touch play waits for.
SCREEN_MENU, SCREEN_PLAY, SCREEN_PAUSE = 2, 3, 4
# The controls of a touch screen and the keys they stand for.
TOUCH_KEYS = {"ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "ControlLeft", "Enter", "Escape"}
# The gauges' places on the 1920 × 1200 picture (x, y, width, height): speedometer and arrow, health bar,
# portrait, time display. No control may cover them.
HUD_PLACES = ((0, 858, 300, 300), (40, 900, 220, 216), (1700, 25, 200, 25), (1700, 740, 133, 309),
              (660, 0, 600, 80))
# Screens in page pixels: a phone held across and upright, a tablet; device pixels per page pixel.
PHONE, PHONE_UPRIGHT, TABLET = (844, 390, 3), (390, 844, 3), (1180, 820, 2)

# The controls shown, each as [key, x, y, width, height] in page pixels, and the canvas's box.
CONTROLS = """(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; };
  const pad = document.getElementById('touch');
  return {canvas: box(document.getElementById('canvas')), turn: !document.getElementById('turn').hidden,
          controls: pad.hidden ? [] : [...pad.children].map((e) => [e.dataset.key].concat(box(e)))};
})()"""
# Every key event the canvas receives, as "down CODE" or "up CODE".
RECORD_KEYS = """(() => {
  window.seenKeys = [];
  for (const kind of ['keydown', 'keyup'])
    document.getElementById('canvas').addEventListener(kind, (e) => seenKeys.push(kind.slice(3) + ' ' + e.code));
})()"""


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


class Touch:
    """The page on a touch screen, played by fingers on its controls."""

    def __init__(self, web, screen):
        self.web = web
        self.page = web.page
        width, height, scale = screen
        self.page.open(web.address, width, height, touch=True, scale=scale)
        self.page.wait(lambda: (self.page.hooks() or {}).get("state") == "running", "the game to run", 180)
        self.page.wait(lambda: self.screen() == SCREEN_MENU, "the title menu on a touch screen", 120)
        self.shown = self.page.evaluate(CONTROLS)
        self.places = {c[0]: (c[1] + c[3] / 2, c[2] + c[4] / 2) for c in self.shown["controls"]}

    def screen(self):
        self.web.check()
        return self.page.evaluate("Module.__Z10GameScreenv()")

    def check_layout(self, name):
        """Every control shown and none over a gauge."""
        keys = {c[0] for c in self.shown["controls"]}
        if keys != TOUCH_KEYS:
            raise devtools.Failure("%s: the touch controls stand for %r, not %r" % (name, sorted(keys),
                                                                                   sorted(TOUCH_KEYS)))
        x, y, width, height = self.shown["canvas"]
        sx, sy = width / WIDTH, height / HEIGHT
        for control in self.shown["controls"]:
            for place in HUD_PLACES:
                gauge = (x + place[0] * sx, y + place[1] * sy, place[2] * sx, place[3] * sy)
                if overlap(control[1:], gauge):
                    raise devtools.Failure("%s: the %s control covers the gauge at %r" % (name, control[0], place))

    def hold(self, keys, passes):
        """Fingers on the controls of keys for passes game passes, then lifted."""
        self.page.touch({i: self.places[key] for i, key in enumerate(keys)})
        self.web.passes_after(passes)
        self.page.touch({})

    def tap(self, key, settle=12):
        self.hold([key], 4)
        self.web.passes_after(settle)

    def until(self, screen, what):
        self.page.wait(lambda: self.screen() == screen, what, 120)


def touch_play(web):
    """A phone held across: START NEW GAME, a drive with a turn and shots, the pause menu and SAVE GAME, by
    touch alone; the canvas receives the keys the controls name. A phone held upright asks to be turned, a
    tablet shows the controls beside the gauges too, and a desktop with a mouse shows none."""
    if web.page.evaluate(CONTROLS)["controls"]:
        raise devtools.Failure("a desktop with a mouse shows the touch controls")
    for name, screen in (("tablet", TABLET), ("phone upright", PHONE_UPRIGHT)):
        touch = Touch(web, screen)
        web.shot(name.replace(" ", "-"))
        touch.check_layout(name)
        if touch.shown["turn"] != (screen == PHONE_UPRIGHT):
            raise devtools.Failure("%s: the request to turn the device is %s" % (name, "missing" if
                                   screen == PHONE_UPRIGHT else "shown"))
    touch = Touch(web, PHONE)
    touch.check_layout("phone")
    web.shot("phone")
    before = web.stored_save()
    web.page.evaluate(RECORD_KEYS)
    touch.tap("Enter")
    touch.until(SCREEN_PLAY, "START NEW GAME by touch")
    touch.hold(["ArrowUp"], 90)
    touch.hold(["ArrowUp", "ArrowLeft"], 30)
    touch.hold(["ArrowUp", "ControlLeft"], 20)
    touch.hold(["ArrowDown"], 10)
    web.shot("phone-drive")
    touch.tap("Escape")
    touch.until(SCREEN_PAUSE, "the pause menu by touch")
    for key in ("ArrowRight", "ArrowRight", "Enter", "Enter"):
        touch.tap(key)
    saved = web.page.wait(lambda: (lambda s: s and s != before and s)(web.stored_save()),
                          "the saved game of the touch play", 30)
    if len(saved["bytes"]) != 392 or distance(car_place(saved["bytes"]), HOSPITAL) < 100:
        raise devtools.Failure("the touch play's save: %d bytes, the car at %r" % (len(saved["bytes"]),
                                                                                  car_place(saved["bytes"])))
    seen = web.page.evaluate("seenKeys")
    for key in TOUCH_KEYS:
        if "down " + key not in seen or "up " + key not in seen:
            raise devtools.Failure("the canvas never saw %s pressed and let go by touch: %r" % (key, seen))
    print("touch play: new game, drive, turn, fire, pause and save by touch; the car at %.0f, %.0f"
          % car_place(saved["bytes"]))
    web.check()


def fatal_start(web):
    """A start-up check that fails (WebGL out of memory for the render target) ends the page too: its line
    in the console, then the end state, not a page left running."""
    page = web.page
    page.call("Page.addScriptToEvaluateOnNewDocument",
              source="WebGL2RenderingContext.prototype.getError = function() { return 0x0505; };")
    page.reload()
    page.wait(lambda: page.hook("state") == "over", "the page's end state after a failed start-up check", 120)
    line = "Error: the window's render target cannot be made: out of memory"
    page.wait(lambda: any(line in t for _, t in page.lines), "the failed start-up check's line", 10)
    shown = page.evaluate("document.getElementById('overtext').textContent")
    if shown != "The game stopped: " + line:
        raise devtools.Failure("the end state after a failed start-up check says %r" % shown)
    web.check()


# ---- failures said in words ----

# The wasm memory's growth refused past a number of MiB, as a browser with that much to give refuses it.
CAP_MEMORY = """(() => {
  const grow = WebAssembly.Memory.prototype.grow;
  WebAssembly.Memory.prototype.grow = function(pages) {
    if ((this.buffer.byteLength >> 16) + pages > %d * 16) throw new RangeError('no more memory');
    return grow.call(this, pages);
  };
})()"""

# The wasm heap's free memory taken in blocks of a MiB while there are any, all but the last kept.
TAKE_MEMORY = """(() => {
  const held = [];
  for (let p = _malloc(1 << 20); p; p = _malloc(1 << 20)) held.push(p);
  _free(held.pop());
  window.kazpiHeld = held;
})()"""


# ---- the storage's faults ----

# The keys of the page's IndexedDB records.
IDB_KEYS = """(async () => {
  const ask = (r) => new Promise((ok, fail) => { r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error); });
  if (!(await indexedDB.databases()).some((info) => info.name === '/save')) return [];
  const db = await ask(indexedDB.open('/save'));
  const keys = await ask(db.transaction('FILE_DATA').objectStore('FILE_DATA').getAllKeys());
  db.close();
  return keys;
})()"""
# A killed writer's temporary record beside the saved game, last written long ago.
PLANT_TEMP = """(async () => {
  const ask = (r) => new Promise((ok, fail) => { r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error); });
  const db = await ask(indexedDB.open('/save'));
  const store = db.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
  const save = await ask(store.get('/save/kazpi/savedata.dat'));
  await ask(store.put({timestamp: new Date(0), mode: save.mode, contents: save.contents},
                      '/save/kazpi/savedata.dat.tmp.0123abcd'));
  db.close();
})()"""
ELSEWHERE = "KAZ PI is open in another tab of this browser: this tab's saves are off"


def shown(web, element):
    return web.page.evaluate("(e => e.hidden ? null : e.textContent)(document.getElementById('%s'))" % element)


def temporary_records(web):
    return [key for key in web.page.evaluate(IDB_KEYS) if ".tmp." in key]


def refused_save(web, before, reason, keys):
    """A save (keys in the pause menu) while the storage refuses it: the game plays on, the page says why at
    once, the stored save stays as it was and no temporary record is left."""
    page = web.page
    for key in keys:
        page.press(key)
    web.passes_after(30)
    said = shown(web, "notice")
    if reason not in page.hook("syncError") or not said or reason not in said:
        raise devtools.Failure("a refused save: sync error %r, the page says %r" % (page.hook("syncError"), said))
    if (lambda s: s and s["bytes"])(web.stored_save()) != before or temporary_records(web):
        raise devtools.Failure("a refused save changed the stored save or left %r" % temporary_records(web))
    web.check()
    return said


def storage_faults(web, browser):
    """A quota of one byte (the save refused in words at once and on the end page, the game playing on), the
    storage cleared during play (the next save opens it again), a killed writer's temporary record (gone after
    the next save), and a second tab (told at once that its saves are off, its save refused)."""
    page = web.page
    web.start()
    origin = page.evaluate("location.origin")
    page.call("Storage.clearDataForOrigin", origin=origin, storageTypes="indexeddb")
    web.into_city(0)
    page.call("Storage.overrideQuotaForOrigin", origin=origin, quotaSize=1)
    try:
        said = [refused_save(web, None, "QuotaExceededError", ("Escape", "Right", "Right", "Enter", "Enter"))]
        for key in ("Escape", "Right", "Enter", "Enter"):  # EXIT and its ENTER
            page.press(key)
        web.end("EXIT after a refused save")
        if "QuotaExceededError" not in (shown(web, "syncfail") or ""):
            raise devtools.Failure("the end page after a refused save says %r" % shown(web, "syncfail"))
        said.append(shown(web, "syncfail"))
    finally:
        page.call("Storage.overrideQuotaForOrigin", origin=origin)
    web.start(load=False)
    web.into_city(0)
    web.save_game(None)
    page.call("Storage.clearDataForOrigin", origin=origin, storageTypes="indexeddb")
    web.save_game(None, paused=True, keys=("Enter",))  # the save page's ENTER again
    page.evaluate(PLANT_TEMP)
    web.start(load=False)
    web.into_city(1)
    before = web.save_game(None)["bytes"]
    if temporary_records(web):
        raise devtools.Failure("a save left the temporary records %r" % temporary_records(web))
    other = Web(browser, web.address, web.folder, web.webdir)
    other.page = browser.tab()
    try:
        other.start()
        # The notice shows for 10 s from the lock's answer, which a slow start may outlast: its text is kept.
        try:
            other.page.wait(lambda: other.page.hook("lastNotice") == ELSEWHERE, "the second tab's notice", 30)
        except devtools.Failure:
            said_there = other.page.hook("lastNotice")
            raise devtools.Failure("a second tab says %r, not that its saves are off" % said_there)
        other.into_city(0)
        said.append(refused_save(other, before, ELSEWHERE, ("Escape", "Right", "Right", "Enter", "Enter")))
    finally:
        browser.close_tab(other.page)
    for text in said:
        print("the page says: " + text)


# ---- offline play ----

# The addresses the service worker keeps.
KEPT = "caches.open('kazpi').then((c) => c.keys()).then((k) => k.map((r) => r.url.replace(location.origin, '')))"


def versions(web, pack="kazpi"):
    return sorted(url for url in web.page.evaluate(KEPT) if url.startswith("/%s.data?v=" % pack))


def offline(web):
    """From a server of its own: after one visit the page plays offline (the server gone) from the service
    worker's copies; a new version of the page replaces the old pack's copy with its own."""
    folder = tempfile.mkdtemp(prefix="kazpi-offline-")
    try:
        for name in os.listdir(web.webdir):
            os.symlink(os.path.join(os.path.abspath(web.webdir), name), os.path.join(folder, name))
        server, base = devtools.serve(folder)
        page = web.page
        web.address, address = base + page_address(web.webdir), web.address
        try:
            web.start()
            kept = page.wait(lambda: versions(web), "the pack kept by the service worker", 60)
            page.wait(lambda: versions(web, "kazpi-city"), "the city's pack kept by the service worker", 60)
            server.shutdown()
            server.server_close()
            web.start()  # a navigation: a reload that ignores the cache would pass the service worker by
            web.into_city(0)
            print("offline: the page played from the service worker's copies of %s" % ", ".join(kept))
            script = os.path.join(folder, "kazpi.js")
            with open(script) as f:
                text = f.read().replace('"package_uuid":"', '"package_uuid":"new-')
            os.unlink(script)
            with open(script, "w") as f:
                f.write(text)
            server, base = devtools.serve(folder, server.server_address[1])
            web.start()
            now = page.wait(lambda: (lambda v: v != kept and v)(versions(web)), "the new version's pack", 60)
            if len(now) != 1 or "new-" not in now[0]:
                raise devtools.Failure("after a new version the service worker keeps %r" % now)
        finally:
            server.shutdown()
            web.address = address
    finally:
        subprocess.run(["rm", "-rf", folder])
    web.check()


# ---- the packs ----

# The files the page fetched, by name, and when each one's last byte came (ms from the page's start).
FETCHED = """performance.getEntriesByType('resource').map((e) =>
  [e.name.replace(location.origin + '/', '').replace(/\\?.*$/, ''), e.responseEnd])"""
PACKLINE = "(e => e.hidden ? '' : e.textContent)(document.getElementById('packline'))"
SCREEN_SETTINGS_PASSES = 60  # the settings page's guard has passed


def fetched(web):
    return dict(web.page.evaluate(FETCHED))


def throttle(page, mbits):
    """The page's network at mbits Mbit/s with a 20 ms latency, past the service worker and the cache; None:
    as it was."""
    rate = mbits * 1e6 / 8 if mbits else -1
    page.call("Network.setCacheDisabled", cacheDisabled=bool(mbits))
    page.call("Network.setBypassServiceWorker", bypass=bool(mbits))
    page.call("Network.emulateNetworkConditions", offline=False, latency=20 if mbits else 0,
              downloadThroughput=rate, uploadThroughput=rate)


# The WAV files in the page's resources, by their path below the resource folder, with an FNV-1a hash each.
PAGE_SOUNDS = """(function() {
  var root = '/share/kazpi/res', found = {};
  function walk(folder) {
    FS.readdir(folder).forEach(function(name) {
      var path = folder + '/' + name;
      if (name[0] === '.')
        return;
      if (FS.isDir(FS.stat(path).mode))
        return walk(path);
      var bytes = FS.readFile(path), hash = 2166136261;
      for (var i = 0; i < bytes.length; i++)
        hash = Math.imul(hash ^ bytes[i], 16777619) >>> 0;
      if (/\\.(wav|planes)$/i.test(name))
        found[path.slice(root.length + 1)] = hash;
    });
  }
  walk(root);
  return found;
})()"""


def res_sounds():
    """The WAV files of the source tree's res/, as PAGE_SOUNDS names them."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "res")
    found = {}
    for folder, _, names in os.walk(root):
        for name in names:
            if name.lower().endswith(".wav"):
                path = os.path.join(folder, name)
                with open(path, "rb") as f:
                    hash = 2166136261
                    for byte in f.read():
                        hash = ((hash ^ byte) * 16777619) & 0xFFFFFFFF
                found[os.path.relpath(path, root).replace(os.sep, "/")] = hash
    return found


def restored_sounds(web):
    """The page's sounds, packed in their planes form, stand restored byte for byte before the game runs."""
    page, wanted = web.page.evaluate(PAGE_SOUNDS), res_sounds()
    if page != wanted:
        differ = sorted(set(page) ^ set(wanted) | {n for n in set(page) & set(wanted) if page[n] != wanted[n]})
        raise devtools.Failure("the page's sounds differ from res/: %s" % ", ".join(differ))
    print("the page's %d sounds are res/'s byte for byte" % len(page))


def light_download(web):
    """At 10 Mbit/s the title shows before the city's pictures have come; START NEW GAME plays the SD city
    and the HD pack is never fetched. Then the settings page's HD fetches the HD pack, said on the page while
    it comes, and START NEW GAME waits for it and plays the HD city."""
    page = web.page
    page.call("Network.enable")
    try:
        throttle(page, 10)
        start = time.monotonic()
        web.start()
        title = time.monotonic() - start
        restored_sounds(web)
        first = page.hook("firstFrameMs")
        city = fetched(web).get("kazpi-city.data")
        if city is not None and city <= first:
            raise devtools.Failure("the title's first frame came after the city's pack (%.0f ms, %.0f ms)"
                                   % (first, city))
        web.into_city(0)
        played = time.monotonic() - start
        got = fetched(web)
        if "kazpi-city.data" not in got or "kazpi-hd.data" in got:
            raise devtools.Failure("the SD city played with the page's fetches %s" % sorted(got))
        print("at 10 Mbit/s, uncompressed: the title at %.1f s, the SD city at %.1f s, no HD pack fetched"
              % (title, played))
        throttle(page, 100)
        web.start()
        for key in ("Down", "Down", "Enter"):  # GAME SETTINGS
            page.press(key)
        web.passes_after(SCREEN_SETTINGS_PASSES)
        page.press("Enter")  # HD
        said = page.wait(lambda: page.evaluate(PACKLINE), "the HD pack's loading line", 30)
        if not said.startswith("Loading the HD city pictures... "):
            raise devtools.Failure("while the HD pack comes the page says %r" % said)
        # The HD city on WebGL (the soft renderer's HD pictures are test_web_memory's case elsewhere).
        if os.environ.get("ZEB_VIDEO", "gl") == "gl":
            for key in ("Escape", "Up", "Up"):
                page.press(key)
            web.into_city(0)
        page.wait(lambda: not page.evaluate(PACKLINE), "the HD pack's loading line to go", 60)
        if "kazpi-hd.data" not in fetched(web):
            raise devtools.Failure("the HD pack was not fetched")
        print("the settings page's HD: the page says %r while its pack comes" % said)
        page.open("about:blank", WIDTH, HEIGHT)
    finally:
        throttle(page, None)
        page.call("Network.disable")
    web.check()


def soft():
    return os.environ.get("ZEB_VIDEO", "gl") == "soft"


def capped(web, mib, play, may_end=False):
    """The page started with its wasm memory capped at mib MiB, then play() on its title, then the cap
    lifted; with may_end, a start may end on the end page instead (play() is then left out)."""
    page = web.page
    script = page.call("Page.addScriptToEvaluateOnNewDocument", source=CAP_MEMORY % mib)["identifier"]
    try:
        if may_end:
            page.open(web.address, WIDTH, HEIGHT)
            page.wait(lambda: (page.hooks() or {}).get("state") in ("running", "over"),
                      "the game to run or end in %d MiB" % mib, 180)
            if page.hook("state") == "over":
                return
        web.start()
        play()
    finally:
        page.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)


def out_of_memory(web, what):
    """The end page's text, which must be the line of a picture that found no memory."""
    shown = web.page.evaluate("document.getElementById('overtext').textContent")
    if not (shown.startswith("The game stopped: Error: ") and shown.endswith("out of memory")):
        raise devtools.Failure("%s, the end page says %r, not the failed picture's line" % (what, shown))
    web.check()
    return shown


def phone_memory(web):
    """In the 256 MiB a phone gives a page, START NEW GAME reaches the city and plays on; the soft renderer,
    which draws from the city pictures' stores, ends the page with the picture that found no memory."""
    page = web.page

    def city():
        if soft():
            page.key("Enter", True)
            page.wait(lambda: page.hook("state") == "over", "the end page of the city in 256 MiB", 120)
            page.key("Enter", False)
            print("in 256 MiB, the soft renderer: " + out_of_memory(web, "the city in 256 MiB"))
            return
        page.press("Enter")
        page.wait(lambda: page.evaluate("Module.__Z10GameScreenv()") == SCREEN_PLAY, "the city in 256 MiB", 120)
        web.passes_after(120)
        web.check()
        print("in 256 MiB: the city plays, wasm memory %.0f MiB" % page.evaluate("HEAP8.length / 1048576"))
    capped(web, 256, city)


def loading_says(web, address, expected, allowed=None):
    """The page at address stops loading and its panel says expected; allowed: the one problem the browser
    itself reports on the way (a refused file's log line)."""
    page = web.page
    page.open(address, WIDTH, HEIGHT)
    page.wait(lambda: page.hook("state") == "failed", "the loading panel's failure at " + address, 60)
    shown = page.evaluate("document.getElementById('status').textContent")
    if not shown.startswith(expected):
        raise devtools.Failure("loading %s, the page says %r, not %r" % (address, shown, expected))
    page.pump(0.5)
    page.problems = [p for p in page.problems if not (allowed and allowed in p)]
    web.check()
    return shown


def damaged_sound(web):
    """A sound whose planes form came damaged is said in one line naming it and left out; the title plays."""
    webdir = web.webdir
    with open(os.path.join(webdir, "kazpi.js")) as f:
        place = re.search(r'"filename":"([^"]*/sound/menumove\.wav)\.planes","start":(\d+)', f.read())
    if not place:
        raise devtools.Failure("the first pack holds no menumove.wav in its planes form")
    folder = tempfile.mkdtemp(prefix="kazpi-damaged-")
    try:
        for name in os.listdir(webdir):
            if name != "kazpi.data":
                os.symlink(os.path.join(os.path.abspath(webdir), name), os.path.join(folder, name))
        with open(os.path.join(webdir, "kazpi.data"), "rb") as f:
            pack = bytearray(f.read())
        pack[int(place.group(2)) + 500] ^= 0x40
        with open(os.path.join(folder, "kazpi.data"), "wb") as f:
            f.write(pack)
        server, base = devtools.serve(folder)
        page = web.page
        try:
            seen = len(page.lines)
            page.open(base + page_address(webdir), WIDTH, HEIGHT)
            page.evaluate("document.querySelector('canvas').focus()")
            page.wait(lambda: page.pixel(*TITLE_MARK) == TITLE_COLOUR, "the title with a damaged sound", 60)
            said = "kazpi: the sound %s cannot be restored: its check fails: the file is damaged" % place.group(1)
            if ("log", said) not in page.lines[seen:]:
                raise devtools.Failure("with a damaged sound the page's lines are %r" % page.lines[seen:seen + 5])
        finally:
            server.shutdown()
    finally:
        subprocess.run(["rm", "-rf", folder])
    web.check()
    print("a damaged sound: " + said)


def failures(web):
    """Opened from the disk, a pack missing on the server, wasm memory short of the city: each said in
    words on the page, with no exception."""
    page, webdir = web.page, web.webdir
    address = page_address(webdir) + renderer_query(web)
    said = [loading_says(web, "file://" + os.path.abspath(os.path.join(webdir, address)),
                         "KAZ PI needs a web server: run make serve-web")]
    folder = tempfile.mkdtemp(prefix="kazpi-nopack-")
    try:
        for name in os.listdir(webdir):
            if not name.endswith(".data"):
                os.symlink(os.path.join(os.path.abspath(webdir), name), os.path.join(folder, name))
        server, base = devtools.serve(folder)
        try:
            said.append(loading_says(web, base + address,
                                     "kazpi.data could not be loaded: HTTP 404", "404"))
        finally:
            server.shutdown()
    finally:
        subprocess.run(["rm", "-rf", folder])
    folder = tempfile.mkdtemp(prefix="kazpi-nocity-")
    try:
        for name in os.listdir(webdir):
            if name != "kazpi-city.data":
                os.symlink(os.path.join(os.path.abspath(webdir), name), os.path.join(folder, name))
        server, base = devtools.serve(folder)
        try:
            # The title shows (the pack's refusal is the browser's one problem on the way), then START NEW
            # GAME ends the page with the pack's name and answer.
            page.open(base + address, WIDTH, HEIGHT)
            page.wait(lambda: page.hook("state") == "running", "the game to run without its city pack", 60)
            page.evaluate("document.querySelector('canvas').focus()")
            page.wait(lambda: page.pixel(*TITLE_MARK) == TITLE_COLOUR, "the title without its city pack", 60)
            page.key("Enter", True)
            page.wait(lambda: page.hook("state") == "over", "the end page of a missing city pack", 60)
            page.key("Enter", False)
        finally:
            server.shutdown()
    finally:
        subprocess.run(["rm", "-rf", folder])
    shown = page.evaluate("document.getElementById('overtext').textContent")
    if not shown.startswith("The game stopped: kazpi-city.data could not be loaded: HTTP 404"):
        raise devtools.Failure("with the city's pack missing, the end page says %r" % shown)
    page.problems = [p for p in page.problems if "404" not in p]
    web.check()
    said.append(shown)
    def short():
        # The city needs no more memory than the title holds: its free heap is taken first.
        page.evaluate(TAKE_MEMORY)
        page.key("Enter", True)
        page.wait(lambda: page.hook("state") == "over", "the end page of START NEW GAME short of memory", 120)
        page.key("Enter", False)
    if soft():
        # The soft renderer keeps the title's pictures (77 MiB of wasm memory): in 64 MiB its start ends on
        # the end page with the picture's line (where it needs less, START NEW GAME does); the city short of
        # memory is tried in 96 MiB too.
        capped(web, 64, short, may_end=True)
        said.append(out_of_memory(web, "in 64 MiB"))
    capped(web, 96 if soft() else 64, short)
    said.append(out_of_memory(web, "START NEW GAME out of memory"))
    for text in said:
        print("the page says: " + text)


def renderer_query(web):
    """The renderer's part of the page's address (?video=...), or nothing."""
    return web.address[web.address.find("?"):] if "?" in web.address else ""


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
        web = Web(browser, base + name + query, folder, webdir)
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
