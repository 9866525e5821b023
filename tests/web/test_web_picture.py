"""test_web_picture: the soft renderer draws the same pictures in the page as on the desktop.

For each identity scene (sd, hd, title) the page picture_hash.html?scene=<scene>&video=soft (bench's
picture_hash built for the page) prints "picture <scene> <pictures> <hash>" to the console, the hash of the
pictures read back from the window; the line must be the one this build's bench/picture_hash prints with
ZEB_VIDEO=soft on an X server of its own. Any exception, console error or abort in the page fails the test.

Usage: test_web_picture.py <source dir> <build dir> <web build dir>
Exits 77 (skipped) when chromium is missing.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

SCENES = ("sd", "hd", "title")
SCENE_SECONDS = 300
PAGE = "picture_hash.html"


def picture_line(text, scene):
    """The last "picture <scene> ..." line of a program's output, or None."""
    lines = [line.strip() for line in text.splitlines() if line.startswith("picture %s " % scene)]
    return lines[-1] if lines else None


def desktop_line(source, build, scene):
    """The desktop program's line for scene, drawn by its soft renderer on an X server of its own."""
    program = os.path.join(build, "bench", "picture_hash")
    run = subprocess.run([os.path.join(source, "tests", "own-xserver.sh"), program, scene],
                         env=dict(os.environ, ZEB_VIDEO="soft"), capture_output=True, text=True,
                         timeout=SCENE_SECONDS)
    line = picture_line(run.stdout, scene)
    if run.returncode != 0 or not line:
        raise devtools.Failure("the desktop's picture_hash %s ended with status %d and printed no hash: %s"
                               % (scene, run.returncode, run.stderr.strip()[-300:]))
    return line


def page_line(page, base, scene):
    """The page's line for scene on the soft renderer; the page's problems fail it."""
    start = time.monotonic()
    page.open(base + PAGE + "?scene=%s&video=soft" % scene, 1920, 1200)
    printed = lambda: picture_line("\n".join(text for _, text in page.lines), scene)
    page.wait(lambda: printed() or page.problems, "the page's picture line of " + scene, SCENE_SECONDS)
    if page.problems:
        raise devtools.Failure("the page of %s reported %d problems, the first: %s"
                               % (scene, len(page.problems), " | ".join(page.problems[:3])))
    memory = page.evaluate("HEAP8.length") / 1048576.0
    print("page:    %s (%.0f s, wasm memory %.0f MiB)" % (printed(), time.monotonic() - start, memory))
    return printed()


def main():
    source, build, webdir = sys.argv[1:4]
    if devtools.chromium_missing():
        print("test_web_picture: skipped, chromium is not installed (scripts/install-deps.sh installs it)")
        return 77
    if not os.path.exists(os.path.join(webdir, PAGE)):
        raise devtools.Failure("no %s in %s (make web builds it)" % (PAGE, webdir))
    server, base = devtools.serve(webdir)
    browser = devtools.Browser()
    failed = []
    try:
        page = browser.page()
        for scene in SCENES:
            desktop = desktop_line(source, build, scene)
            print("desktop: " + desktop)
            page.lines.clear()
            if page_line(page, base, scene) != desktop:
                failed.append(scene)
    finally:
        browser.close()
        server.shutdown()
    if failed:
        raise devtools.Failure("the page's pictures differ from the desktop's in " + ", ".join(failed))
    print("test_web_picture: passed")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except devtools.Failure as failure:
        print("test_web_picture: FAILED: %s" % failure)
        sys.exit(1)
