#!/usr/bin/python3
# Reads the accessible tree of the applications on the session's AT-SPI bus, the way a screen
# reader walks it: from the desktop, through each application's children. Prints one JSON
# object per element: depth, role, name, whether it is showing, and its place on screen.
#
#   AtSpiTree.py [application name] [max depth]
#
# Only applications whose name contains the given text (case ignored) are read. Elements that
# vanish while they are read are skipped.

import json
import sys

import pyatspi

MAX_ELEMENTS = 6000


def describe(acc, depth):
    showing = acc.getState().contains(pyatspi.STATE_SHOWING)
    try:
        box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        place = [box.x, box.y, box.width, box.height]
    except Exception:
        place = [0, 0, 0, 0]
    return {"depth": depth, "role": acc.getRoleName(), "name": acc.name or "",
            "showing": showing, "box": place}


def walk(acc, depth, max_depth, out):
    if len(out) >= MAX_ELEMENTS:
        return
    try:
        out.append(describe(acc, depth))
        count = acc.childCount if depth < max_depth else 0
    except Exception:
        return
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            walk(child, depth + 1, max_depth, out)


def main():
    wanted = sys.argv[1].lower() if len(sys.argv) > 1 else ""
    max_depth = int(sys.argv[2]) if len(sys.argv) > 2 else 30
    desktop = pyatspi.Registry.getDesktop(0)
    out = []
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None or wanted not in (app.name or "").lower():
            continue
        walk(app, 0, max_depth, out)
    for element in out:
        print(json.dumps(element, ensure_ascii=False))


if __name__ == "__main__":
    main()
