"""test_web_recordings: the page's recordings in headless Chromium.

The page plays each stored recording of tests/replays from a link (kazpi.html#replay=FILE, a file of the
same site): its console must hold the event lines and the end id of the stored list, its line over the page
must say what plays. A damaged file and one whose check differs get their one line on the page. Then the
page records a play (kazpi.html#record: START NEW GAME, a drive, SAVE GAME, EXIT, the end screen) and offers
the file for download; this build's kazreplay plays that file to the save the page kept in IndexedDB.

Usage: test_web_recordings.py <source dir> <desktop build dir> <web build dir> <work folder>
Exits 77 (skipped) when chromium is missing.
"""

import os
import shutil
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
import test_web  # noqa: E402

WIDTH, HEIGHT = 960, 600


def site(webdir, source, folder):
    """A folder serving the page's files beside the stored recordings and two bad ones."""
    root = os.path.join(folder, "site")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    for name in os.listdir(webdir):
        if name.startswith(("kazpi.", "kazpi-")) or name.endswith(".js") or name.endswith(".ico"):
            os.symlink(os.path.join(webdir, name), os.path.join(root, name))
    stored = os.path.join(source, "tests", "replays")
    for name in ("autopilot-1.kazrec", "autopilot-2.kazrec"):
        shutil.copy(os.path.join(stored, name), root)
    good = open(os.path.join(stored, "autopilot-1.kazrec"), "rb").read()
    damaged = bytearray(good)
    damaged[-1] ^= 1
    open(os.path.join(root, "damaged.kazrec"), "wb").write(damaged)
    # The third check (after pass 192) as another game had it, the file's own checksum put right.
    passes, runs = struct.unpack_from("<II", good, 27)
    checks = 27 + 8 + 6 * runs
    checks += 4 + 4 * struct.unpack_from("<I", good, checks)[0]
    drifting = bytearray(good[:-4])
    struct.pack_into("<I", drifting, checks + 4 + 8, struct.unpack_from("<I", drifting, checks + 4 + 8)[0] ^ 1)
    drifting += struct.pack("<I", zlib.crc32(bytes(drifting)) & 0xFFFFFFFF)
    open(os.path.join(root, "drifting.kazrec"), "wb").write(drifting)
    return root


def report(page):
    """The console's event lines and end lines, as kazreplay prints them."""
    return [t for kind, t in page.lines
            if kind == "log" and (t.startswith("pass ") or t.startswith("end: ") or t.startswith("end id: "))]


def fresh(page, address):
    """The page opened afresh at address: a link that differs from the last only in its fragment would not
    load it again."""
    page.open("about:blank", WIDTH, HEIGHT)
    page.lines.clear()
    page.open(address, WIDTH, HEIGHT)


def played(page, base, name, seconds):
    fresh(page, base + "kazpi.html#replay=" + name)
    page.wait(lambda: page.hook("state") == "over", "the end of the recording " + name, seconds)
    return page.hook("recordingLine") or ""


def replay_stored(page, base, source):
    for name in ("autopilot-1", "autopilot-2"):
        events = open(os.path.join(source, "tests", "replays", name + ".events")).read().splitlines()
        line = played(page, base, name + ".kazrec", 1500)
        got = report(page)
        print("%s in the page: %d lines, %s; the page says: %s" % (name, len(got), got[-1] if got else "none",
                                                                    line))
        if got != events:
            raise devtools.Failure("the page's report of %s differs from the stored one:\n%s"
                                   % (name, "\n".join(got)))
        if not line.startswith("Playing the recording %s.kazrec: " % name):
            raise devtools.Failure("the page's line while %s played: %r" % (name, line))
        if page.problems:
            raise devtools.Failure("the page reported: " + " | ".join(page.problems[:3]))


def refused(page, base):
    cases = (("damaged.kazrec", "damaged.kazrec: damaged: the checksum does not match"),
             ("drifting.kazrec", "drifting.kazrec: the recording drifts from this game at pass 192: made by a "
                                 "game that plays differently"),
             ("missing.kazrec", "The recording missing.kazrec cannot be played: the site answers 404"))
    for name, says in cases:
        line = played(page, base, name, 300)
        print("%s: the page says: %s" % (name, line))
        if line != says:
            raise devtools.Failure("the page's line for %s: %r, not %r" % (name, line, says))
    # The missing file's request is the one problem the browser reports.
    page.problems = [p for p in page.problems if "404" not in p]


def record(web, base, folder):
    """A play recorded in the page; the downloaded file and the page's saved game."""
    page = web.page
    downloads = os.path.join(folder, "downloads")
    shutil.rmtree(downloads, ignore_errors=True)
    os.makedirs(downloads)
    page.call("Browser.setDownloadBehavior", behavior="allow", downloadPath=downloads)
    fresh(page, base + "kazpi.html#record")
    page.wait(lambda: page.hook("state") == "running", "the recording page to run", 180)
    page.evaluate("document.querySelector('canvas').focus()")
    page.wait(lambda: page.hook("passes") > 20, "the title's passes", 120)
    page.press("Enter")  # the logo
    page.press("Enter")  # START NEW GAME
    web.passes_after(60)
    page.key("Up", True)
    web.passes_after(90)
    page.key("Up", False)
    saved = web.save_game(None)
    for key in ("Escape", "Right", "Enter", "Enter"):  # back to the row, EXIT and its ENTER: the end screen
        page.press(key)
    web.end("the end screen's ENTER")
    name = page.wait(lambda: page.hook("recordingFile"), "the recording offered", 30)
    path = os.path.join(downloads, name)
    devtools.wait_until(lambda: os.path.exists(path), "the downloaded " + name, 30)
    kept = os.path.join(folder, "page.kazrec")
    shutil.copy(path, kept)
    return kept, bytes(saved["bytes"])


def main():
    source, build, webdir, folder = sys.argv[1:5]
    if devtools.chromium_missing():
        print("test_web_recordings: skipped, chromium is not installed")
        return 77
    os.makedirs(folder, exist_ok=True)
    root = site(webdir, source, folder)
    server, base = devtools.serve(root)
    browser = devtools.Browser()
    try:
        web = test_web.Web(browser, base + "kazpi.html", folder, webdir)
        replay_stored(web.page, base, source)
        refused(web.page, base)
        recording, save = record(web, base, folder)
    finally:
        browser.close()
        server.shutdown()
    out = os.path.join(folder, "page-replayed.dat")
    ran = subprocess.run([os.path.join(build, "tools", "kazreplay"), recording, "--save", out], cwd=source,
                         capture_output=True, text=True)
    print("the page's recording on Linux (status %d):\n%s" % (ran.returncode, ran.stdout))
    if ran.returncode != 0 or open(out, "rb").read() != save:
        raise devtools.Failure("kazreplay does not play the page's recording to the page's save")
    print("test_web_recordings: passed")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except devtools.Failure as failure:
        print("test_web_recordings: FAILED: %s" % failure)
        sys.exit(1)
