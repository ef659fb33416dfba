#!/usr/bin/env python3
"""A screen-reader-like client on the desktop's accessibility bus.

It caches every object's child count and counts again only when that object
sends object:children-changed, as caching readers do. On every
children-changed, state-changed and focus event it reads the event source's
children and the last children of every list and table of the program (where
cells go missing when rows go), up to the cached count. Run until killed;
logs the events it saw to the file named on the command line."""
import sys
import time

import pyatspi
from gi.repository import GLib

LOG = open(sys.argv[1], "w", buffering=1)
PROGRAM = sys.argv[2] if len(sys.argv) > 2 else "lottery-plan"
counts = {}
lists = {}


def log(*parts):
    print(time.strftime("%H:%M:%S"), *parts, file=LOG)


def path(acc):
    return getattr(acc, "path", str(acc))


def read_children(acc, last=None):
    key = path(acc)
    if key not in counts:
        counts[key] = acc.childCount
    first = 0 if last is None else max(0, counts[key] - last)
    for i in range(first, counts[key]):
        try:
            child = acc.getChildAtIndex(i)
            if child is not None:
                child.name
        except Exception:
            pass


def find_lists():
    desktop = pyatspi.Registry.getDesktop(0)
    found = {}

    def walk(acc, depth):
        try:
            role = acc.getRoleName()
        except Exception:
            return
        if role in ("table", "tree table", "list", "tree"):
            found[path(acc)] = acc
            return
        if depth < 25:
            for i in range(acc.childCount):
                child = acc.getChildAtIndex(i)
                if child is not None:
                    walk(child, depth + 1)

    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == PROGRAM:
            walk(app, 0)
    lists.clear()
    lists.update(found)
    return True


def on_event(event):
    try:
        source = event.source
        if event.type.startswith("object:children-changed"):
            counts.pop(path(source), None)
        log("event", event.type, event.detail1, source.getRoleName(), source.name)
        read_children(source, last=12)
    except Exception as error:
        log("event error", error)
    for acc in list(lists.values()):
        try:
            read_children(acc, last=12)
        except Exception as error:
            log("list error", error)


find_lists()
GLib.timeout_add(3000, find_lists)
for kind in ("object:children-changed", "object:state-changed", "focus:"):
    pyatspi.Registry.registerEventListener(on_event, kind)
pyatspi.Registry.start()
