#!/usr/bin/python3
"""Reads the running app through the desktop's accessibility interface (AT-SPI), as a screen
reader does, while driving it from the keyboard as a user without a mouse does.

Run by tools/screen_reader_check.sh, which starts a display, a window manager, the session and
accessibility buses and the app. Prints what it finds and ends with status 1 when a control
cannot take the focus, a list is not named by its question, or a status text is not announced.
"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APP_NAME = sys.argv[1] if len(sys.argv) > 1 else "brightpass"

CONTROL_ROLES = {
    pyatspi.ROLE_COMBO_BOX: "list",
    pyatspi.ROLE_CHECK_BOX: "check box",
    pyatspi.ROLE_PUSH_BUTTON: "button",
    pyatspi.ROLE_TEXT: "text input",
    pyatspi.ROLE_PASSWORD_TEXT: "text input",
    pyatspi.ROLE_ENTRY: "text input",
}
QUESTIONS = {
    "Please select the required WI-FI network security method.",
    "Please select the required Proxy Connection Type.",
}

failures = []


def fail(text):
    failures.append(text)
    print("FAIL:", text)


def find_app():
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == APP_NAME:
                return app
        time.sleep(0.1)
    sys.exit("no application named %s on the accessibility bus" % APP_NAME)


def walk(node):
    yield node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from walk(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)


def run_loop_for(seconds):
    loop = GLib.MainLoop()
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()


app = find_app()
controls = [n for n in walk(app) if n.getRole() in CONTROL_ROLES and showing(n)]
print("Controls a screen reader finds (kind, name, focusable):")
for node in controls:
    focusable = node.getState().contains(pyatspi.STATE_FOCUSABLE)
    print("  %-10s %-70r %s" % (CONTROL_ROLES[node.getRole()], node.name, focusable))
    if not focusable:
        fail("%s %r cannot take the focus" % (CONTROL_ROLES[node.getRole()], node.name))
lists = [n.name for n in controls if n.getRole() == pyatspi.ROLE_COMBO_BOX]
for question in QUESTIONS:
    if question not in lists:
        fail("no list named %r (lists: %r)" % (question, lists))
statuses = [n for n in walk(app) if n.getRole() == pyatspi.ROLE_STATUS_BAR]
if len(statuses) != 1:
    fail("%d status bars" % len(statuses))

focus_names = []
announced = []


def on_focus(event):
    if event.detail1 == 1:
        focus_names.append((CONTROL_ROLES.get(event.source.getRole(), event.source.getRoleName()), event.source.name))


def on_name(event):
    if event.source.getRole() == pyatspi.ROLE_STATUS_BAR:
        announced.append(event.source.name)


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")

# Tab once round the form, then back.
count = len(controls)
for _ in range(count):
    key("Tab")
    run_loop_for(0.15)
print("Tab goes through:")
for kind, name in focus_names:
    print("  %-10s %r" % (kind, name))
reached = {name for _, name in focus_names}
for node in controls:
    if node.name not in reached:
        fail("Tab never reaches %r" % node.name)

# A technician's round without a mouse: SSID, Wi-Fi security by arrows, password, the service
# account, a check box by space, then Save with Enter; the device worker's first status text must
# be announced.
focus_names.clear()
key("ctrl+Tab")  # leave whatever has the focus; the SSID is reached by Tab below
run_loop_for(0.2)
while not focus_names or focus_names[-1][1] != "WI-FI SSID":
    key("Tab")
    run_loop_for(0.15)
    if len(focus_names) > 3 * count:
        sys.exit("the SSID input is never reached")
type_text("Workshop")
key("Tab")  # the security list
key("Down", "Down")  # None -> WEP -> PSK
run_loop_for(0.3)
security = [n for n in walk(app) if n.getRole() == pyatspi.ROLE_COMBO_BOX and n.name.startswith("Please select the required WI-FI")]
entries = security[0].getChildAtIndex(0) if security and security[0].childCount else None
chosen = None
if entries is not None:
    try:
        chosen = entries.querySelection().getSelectedChild(0).name
    except Exception:  # no selection interface: the entries alone are printed
        pass
print("Wi-Fi security list after two arrow presses: name %r, entries %r, chosen %r" % (
    security[0].name if security else None,
    [entries.getChildAtIndex(i).name for i in range(entries.childCount)] if entries is not None else None, chosen))
key("Tab")  # the password input, shown for PSK
type_text("secret-pass")
for target, text in (("Service Email", "enrol@school.example"), ("Service Password", "enrol-pass")):
    while focus_names[-1][1] != target:
        key("Tab")
        run_loop_for(0.15)
    type_text(text)
while focus_names[-1][1] != "Flash multiple Brightpass USB devices with this configuration.":
    key("Tab")
    run_loop_for(0.15)
key("space")
run_loop_for(0.3)
while focus_names[-1][1] != "Save":
    key("Tab")
    run_loop_for(0.15)
key("Return")
run_loop_for(2.0)
print("Status texts announced:", announced)
if not announced:
    fail("no status text was announced")
print("Status bar now reads:", [n.name for n in walk(app) if n.getRole() == pyatspi.ROLE_STATUS_BAR])

sys.exit(1 if failures else 0)
