#!/usr/bin/python3
"""Prints the reading line a running Notara shows, as assistive tools see it
over AT-SPI: the staff, one row a note, and the labels beside the staff.

    read_line.py [--wait SECONDS] [--staff-name NAME]

Tab-separated rows, coordinates on the screen:

    staff  X Y W H  NOTES
    note   INDEX  MIDI  X Y W H  STATES  ROLE  NAME  DESCRIPTION
    label  X Y W H  TEXT

MIDI is the key the written name stands for ("-" for a hidden note); STATES
the note's AT-SPI states, comma-separated ("focused,..."). Exits 2 while no
application "Notara" is on the bus, 3 while it has no staff named NAME.
Each run asks afresh: a reader that kept its cache would see old names.
"""
import re
import sys
import time

import pyatspi

LETTER_KEYS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}
SHARP, FLAT = "\u266f", "\u266d"
# The staff's name in the two languages Notara speaks.
STAFF_NAMES = ("读谱行", "Reading lines")


def key_of_name(name):
    """The MIDI key of a written name: the octave belongs to the letter, so
    B♯3 is 60 and C♭5 is 71. None for anything else."""
    match = re.fullmatch("([A-G])(%s*|%s*)(-?[0-9])" % (SHARP, FLAT), name)
    if not match:
        return None
    letter, signs, octave = match.groups()
    alter = signs.count(SHARP) - signs.count(FLAT)
    return (int(octave) + 1) * 12 + LETTER_KEYS[letter] + alter


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return "%d %d %d %d" % (box.x, box.y, box.width, box.height)


def state_names(node):
    names = []
    for state in node.getState().getStates():
        nick = getattr(state, "value_nick", None) or str(state).lower().replace("state_", "")
        names.append(nick)
    return ",".join(sorted(names))


def find(node, wanted, depth=0):
    if node is None or depth > 30:
        return None
    try:
        if node.getRoleName() == "panel" and node.name in wanted:
            return node
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return None
    for child in children:
        found = find(child, wanted, depth + 1)
        if found is not None:
            return found
    return None


def notara():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "Notara":
            return app
    return None


def read(wanted):
    app = notara()
    if app is None:
        return 2, "no application Notara on the accessibility bus"
    staff = find(app, wanted)
    if staff is None:
        return 3, "Notara shows no panel named %s" % " or ".join(wanted)
    rows = ["staff\t%s\t%d" % (extents(staff), staff.childCount)]
    for i in range(staff.childCount):
        note = staff.getChildAtIndex(i)
        key = key_of_name(note.name)
        rows.append("note\t%d\t%s\t%s\t%s\t%s\t%s\t%s" % (
            i, "-" if key is None else key, extents(note), state_names(note), note.getRoleName(), note.name,
            note.description))
    parent = staff.parent
    for i in range(parent.childCount if parent is not None else 0):
        sibling = parent.getChildAtIndex(i)
        if sibling is not None and sibling.getRoleName() == "label":
            rows.append("label\t%s\t%s" % (extents(sibling), sibling.name))
    return 0, "\n".join(rows)


def main():
    wait = 0.0
    wanted = STAFF_NAMES
    args = sys.argv[1:]
    while args:
        if args[0] == "--wait" and len(args) > 1:
            wait = float(args[1])
            args = args[2:]
        elif args[0] == "--staff-name" and len(args) > 1:
            wanted = (args[1],)
            args = args[2:]
        else:
            print(__doc__, file=sys.stderr)
            return 64
    deadline = time.monotonic() + wait
    while True:
        try:
            status, text = read(wanted)
        except Exception as error:  # the bus or the application went away
            status, text = 4, "AT-SPI: %s" % error
        if status == 0 or time.monotonic() >= deadline:
            break
        time.sleep(0.2)
    print(text, file=sys.stdout if status == 0 else sys.stderr)
    return status


if __name__ == "__main__":
    sys.exit(main())
