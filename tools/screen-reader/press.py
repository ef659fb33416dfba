#!/usr/bin/env python3
"""Presses the program's control named on the command line as a user would:
a radio button is clicked with the pointer (its accessible toggle does not
click it), anything else by its first accessible action."""
import subprocess
import sys

import pyatspi

NAME, PROGRAM = sys.argv[1], (sys.argv[2] if len(sys.argv) > 2 else "lottery-plan")
ROLES = ("push button", "radio button", "check box", "label")


def find(acc, depth=0):
    try:
        if acc.name == NAME and acc.getRoleName() in ROLES:
            return acc
        if depth > 25 or acc.getRoleName() in ("table", "tree", "list"):
            return None
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            found = find(child, depth + 1) if child is not None else None
            if found is not None:
                return found
    except Exception:
        return None
    return None


desktop = pyatspi.Registry.getDesktop(0)
for i in range(desktop.childCount):
    app = desktop.getChildAtIndex(i)
    if app is not None and app.name == PROGRAM:
        control = find(app)
        if control is None:
            continue
        if control.getRoleName() == "radio button":
            box = control.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                            "click", "1"], check=True)
        else:
            control.queryAction().doAction(0)
        sys.exit(0)
print("not found:", NAME, file=sys.stderr)
sys.exit(1)
