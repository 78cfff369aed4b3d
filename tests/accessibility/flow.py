#!/usr/bin/python3
"""The program driven through the real accessibility bus, as a screen reader
user drives it: only accessible actions, text typed and keys pressed.

    flow.py --build BUILD_DIR --case NAME      one case (see CASES)
    flow.py --build BUILD_DIR --controls FILE  every window's controls, as read, into FILE

The cases start from a program folder that knows the demo account with its
data downloaded (by vantrel-cli), except "first_run", which signs in and
synchronises through the windows."""

import argparse
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session import Session  # noqa: E402

COMPANY, USER, PASSWORD = "Falcon Logistics", "admin", "demo"
# Pop-ups and windows, by the role of the object focused in them.
EDITABLE = ("text", "password text", "spin button", "combo box", "entry")


def cli(session, *args, stdin=None):
    subprocess.run([os.path.join(session.build, "vantrel-cli"), "--home", session.home] + list(args),
                   input=stdin, text=True, check=True, stdout=session.log, stderr=session.log)


def prepare_account(session):
    """The account signed in and its records downloaded, as a script would do it."""
    cli(session, "account", "add", "--company", COMPANY, "--user", USER, "--password", "-", stdin=PASSWORD + "\n")
    cli(session, "folder", "add", os.path.join(session.tmp, "records"))
    cli(session, "sync")


class Flow:
    def __init__(self, session):
        import reader  # after the session's bus exists
        self.r = reader
        self.s = session
        self.reader = reader.Reader()
        self.app = self.reader.find_app(session.program.pid)
        self.main = self.reader.find("frame", timeout=60)

    # --- helpers a reader user has: find, press, type -------------------------------
    def find(self, *a, **k):
        return self.reader.find(*a, **k)

    def press(self, node, action="Press"):
        self.reader.do(node, action)

    def ribbon_tab(self, caption):
        tab = self.find("page tab", name_is=caption)
        tab.get_component_iface().grab_focus()
        self.r.pump(0.2)
        self.press(tab, "Press") if "Press" in self.r.actions(tab) else self.s.key("space")
        self.r.pump(0.5)

    def open_drop_down(self, button_name):
        """Opens a ribbon drop-down with ShowMenu; the pop-up is found through its focus event."""
        button = self.find(name_is=button_name, action="ShowMenu")
        mark = len(self.reader.focus_log)
        self.press(button, "ShowMenu")
        node = self.reader.wait_focus(mark, "the %s drop-down" % button_name, lambda r, n: True)
        window = self.reader.focused_window(node)
        if window is None:
            raise self.r.Failure("the focus in the %s drop-down lies in no window" % button_name)
        return node, window

    def close_drop_down(self):
        self.s.key("Escape")
        self.r.pump(0.4)

    def type_into(self, node, text):
        """Fills a field through its editable text, as a reader's user may."""
        node.get_editable_text_iface().set_text_contents(text)
        self.r.pump(0.2)

    def check_cells(self, table, column=None):
        """The tick boxes of a grid, tree or list, as a reader meets them."""
        cells = [c for c in self.r.children(table) if self.r.role(c) == "check box"]
        if column is not None:
            t = table.get_table_iface()
            cells = [t.get_accessible_at(row, column) for row in range(min(t.get_n_rows(), 50))]
        return cells

    def tick(self, cell):
        """Ticks or unticks a tick box with its Toggle action; read again afterwards
        from its table (a list may redraw itself when a mark changes)."""
        if self.r.role(cell) != "check box":
            raise self.r.Failure("a tick box reads as %r (%r)" % (self.r.role(cell), self.r.name(cell)))
        if not self.r.name(cell):
            raise self.r.Failure("a tick box has no name")
        cell_name = self.r.name(cell)
        before = "checked" in self.r.states(cell)
        table = cell.get_parent()
        index = cell.get_index_in_parent()
        self.press(cell, "Toggle")

        def now():
            for c in (cell, table.get_child_at_index(index)):
                if self.r.name(c) == cell_name:
                    return ("checked" in self.r.states(c)) != before
            return False
        self.reader.wait(now, "Toggle to tick %r" % cell_name, timeout=5)

    def wait_table(self, pred, what, timeout=120):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            for t in self.reader.find_all(lambda n: self.r.role(n) == "table" and "showing" in self.r.states(n)):
                if pred(t):
                    return t
            self.r.pump(0.5)
        raise self.r.Failure("timed out waiting for " + what)

    # --- stages ----------------------------------------------------------------------------
    def search(self, trackers=2):
        """Ticks trackers in the Trackers drop-down and searches (historical report)."""
        self.ribbon_tab("Search")
        focus, popup = self.open_drop_down("Trackers")
        grid = self.find("table", name_is="Trackers", node=popup)
        t = grid.get_table_iface()
        if t.get_n_rows() < trackers:
            raise self.r.Failure("the Trackers list shows %d rows" % t.get_n_rows())
        for row in range(trackers):
            self.tick(t.get_accessible_at(row, 1))
        self.close_drop_down()
        self.press(self.find("push button", name_is="Search", action="Press"))
        return self.wait_table(lambda tb: self.r.name(tb) not in ("Trackers", "Geofences", "Users", "")
                               and tb.get_table_iface().get_n_rows() > 0, "a result tab", timeout=180)


# --- the cases ---------------------------------------------------------------------------------
def case_first_run(session):
    """First start: the data folder proposed is added, the sign-in dialog signs in, Synchronize fills the list."""
    session.launch()
    f = Flow(session)
    add = f.find("push button", name_is="Add", timeout=60)
    f.press(add)
    yes = f.find("push button", name_is="Yes", timeout=20)
    f.press(yes)
    f.type_into(f.find(name_has="Company", timeout=20), COMPANY)
    f.type_into(f.find(name_has="User", action="SetFocus"), USER)
    f.type_into(f.find(name_has="Password", action="SetFocus"), PASSWORD)
    f.press(f.find("push button", name_has="Sign In"))
    f.reader.wait(lambda: not f.reader.find_all(lambda n: f.r.role(n) == "push button"
                                                and "Sign In" in f.r.name(n) and "showing" in f.r.states(n)),
                  "the sign-in dialog to close", timeout=60)
    for w in f.reader.find_all(lambda n: f.r.role(n) == "dialog" and "showing" in f.r.states(n)):
        f.press(f.find("push button", name_is="Close", node=w, timeout=5)) if f.reader.find_all(
            lambda n: f.r.role(n) == "push button" and f.r.name(n) == "Close", node=w) else None
    f.press(f.find("push button", name_is="Synchronize"))
    grid = f.wait_table(lambda t: t.get_table_iface().get_n_rows() >= 4 and all(
        "Finished" in f.r.name(t.get_table_iface().get_accessible_at(r, 5)) for r in range(t.get_table_iface().get_n_rows())),
        "every tracker synchronised", timeout=240)
    # The list's tick boxes (read afresh: the list redraws as the last rows finish).
    f.r.pump(2.0)
    for _ in range(2):
        f.tick(grid.get_table_iface().get_accessible_at(0, 1))


def case_search(session):
    """Two trackers ticked, a search, a page turn; drop-downs announce every opening;
    Tab leaves the grid; a preset chosen through the interface; the filter buttons stay exclusive."""
    prepare_account(session)
    session.launch()
    f = Flow(session)
    f.ribbon_tab("Search")
    # Every opening of a drop-down announces its focus (reopening included).
    for opening in range(3):
        mark = len(f.reader.focus_log)
        f.press(f.find(name_is="Date and Time", action="ShowMenu"), "ShowMenu")
        f.reader.wait_focus(mark, "opening %d of the Date and Time drop-down" % (opening + 1),
                            lambda r, n: r != "push button" and r != "page tab")
        f.close_drop_down()
    # A preset chosen on the combo box's list is the combo box's choice (its name reads the choice).
    _, popup = f.open_drop_down("Date and Time")
    presets = f.find("combo box", node=popup)
    entries = [e for e in f.r.children(f.r.children(presets)[0]) if f.r.role(e) == "list item"]
    wanted = next(f.r.name(e) for e in entries if f.r.name(e) != f.r.name(presets))
    f.press(next(e for e in entries if f.r.name(e) == wanted), "Toggle")
    f.reader.wait(lambda: f.r.name(presets) == wanted, "the preset %r to be chosen" % wanted, timeout=5)
    f.close_drop_down()
    # The keyboard leaves the Trackers grid with Tab.
    focus, popup = f.open_drop_down("Trackers")
    grid = f.find("table", name_is="Trackers", node=popup)
    f.press(grid, "SetFocus")
    # The focus event of a move in the grid names a cell of the grid.
    mark = len(f.reader.focus_log)
    session.key("Down")
    f.reader.wait_focus(mark, "a cell of the Trackers grid", lambda r, n: r in ("table cell", "check box") and n)
    cell_event = [node for r, n, node in f.reader.focus_since(mark) if r in ("table cell", "check box")][0]
    if f.r.name(cell_event.get_parent()) != "Trackers":
        raise f.r.Failure("the focus event names %r outside the grid" % f.r.name(cell_event))
    mark = len(f.reader.focus_log)
    session.key("Tab")
    after = f.reader.wait_focus(mark, "Tab out of the grid", lambda r, n: True)
    if f.r.role(after) in ("table cell", "check box") and f.r.role(after.get_parent()) == "table":
        raise f.r.Failure("Tab stayed in the grid (%s %r)" % (f.r.role(after), f.r.name(after)))
    f.close_drop_down()

    result = f.search(2)
    # Real names, not object names, for the grids of a tab.
    for t in f.reader.find_all(lambda n: f.r.role(n) == "table" and "showing" in f.r.states(n)):
        if re.fullmatch(r"(agrid|infogrid|bgrid)\d*", f.r.name(t)) or not f.r.name(t):
            raise f.r.Failure("a grid is announced as %r" % f.r.name(t))
    shown = f.find("label", name_has="Rows shown")
    pages = f.find("label", name_has="Pages")
    if not re.search(r"\d+\s*-\s*\d+", f.r.name(shown)) or not re.search(r"\d", f.r.name(pages)):
        raise f.r.Failure("the pager hides its values: %r, %r" % (f.r.name(shown), f.r.name(pages)))
    before = f.r.name(shown)
    f.press(f.find("push button", name_is="Next page"))
    f.reader.wait(lambda: f.r.name(shown) != before, "the page to turn (%r)" % before, timeout=10)
    # Filter buttons: one group at a time however they are pressed.
    _, popup = f.open_drop_down("Filters")
    raw = f.find("check box", name_is="Raw data", node=popup)
    alarms = f.find("check box", name_is="Alarms", node=popup)
    f.press(raw, "Toggle")
    f.reader.wait(lambda: "checked" in f.r.states(raw) and "checked" not in f.r.states(alarms),
                  "Raw data alone to be pressed (Raw data %s, Alarms %s)" % (f.r.states(raw), f.r.states(alarms)), timeout=5)
    f.close_drop_down()


def case_backup(session):
    """Save Report and Load Report return at once and their dialogs take a typed name; Export too."""
    prepare_account(session)
    session.launch()
    f = Flow(session)
    f.search(2)
    path = os.path.join(session.tmp, "tabs.obak")
    for button, message in (("Save Report", "the saved message"), ("Load Report", None)):
        _, popup = f.open_drop_down("Tools")
        f.press(f.find("push button", name_is=button, node=popup))  # must return with the dialog open
        f.find("dialog", name_has=button.split()[0], timeout=10)
        # The file dialog has the focus on its file name: typed as a keyboard user types it.
        f.r.pump(0.5)
        session.key("ctrl+a")
        session.type(path)
        session.key("Return")
        if message:
            f.press(f.find("push button", name_is="OK", timeout=60))
            if not os.path.exists(path):
                raise f.r.Failure("no backup file was written")
    f.wait_table(lambda t: f.r.name(t) == "Summary" or f.r.name(t) == "Report information", "the loaded tabs", timeout=60)
    for t in f.reader.find_all(lambda n: f.r.role(n) == "table"):
        if re.fullmatch(r"(agrid|infogrid|bgrid)\d*", f.r.name(t)) or not f.r.name(t):
            raise f.r.Failure("a loaded grid is announced as %r" % f.r.name(t))
    _, popup = f.open_drop_down("Tools")
    f.press(f.find("push button", name_is="Export to Excel", node=popup))
    f.find("dialog", name_has="Export", timeout=10)
    session.key("Escape")


def case_live_tree(session):
    """The live-tracking tree: check boxes with names that tick through Toggle."""
    prepare_account(session)
    session.launch()
    f = Flow(session)
    f.ribbon_tab("Map Tools")
    _, popup = f.open_drop_down("Live Tracking")
    trees = f.reader.find_all(lambda n: f.r.role(n) in ("tree", "tree table"), node=popup)
    if not trees:
        raise f.r.Failure("no tree in the Live Tracking drop-down")
    tree = trees[0]
    boxes = [c for c in f.r.children(tree) if f.r.role(c) == "check box"]
    if len(boxes) < 2:
        raise f.r.Failure("the tree shows %d tick boxes: %s" % (
            len(boxes), [(f.r.role(c), f.r.name(c)) for c in f.r.children(tree)[:8]]))
    f.tick(boxes[-1])
    f.close_drop_down()


def case_replay_list(session):
    """The replay window's vehicle list after a search: named tick boxes that tick."""
    prepare_account(session)
    session.launch()
    f = Flow(session)
    f.search(2)
    f.press(f.find("push button", name_is="Tracking Replay"))
    f.r.pump(1.0)
    f.ribbon_tab("Map Tools")
    _, popup = f.open_drop_down("Tracking Replay")
    trees = []
    f.reader.wait(lambda: trees.extend(f.reader.find_all(
        lambda n: f.r.role(n) in ("tree", "tree table") and any(
            f.r.role(c) == "check box" for c in f.r.children(n)), node=popup)) or trees,
        "the vehicle list", timeout=15)
    boxes = [c for c in f.r.children(trees[0]) if f.r.role(c) == "check box"]
    f.tick(boxes[0])
    f.close_drop_down()


CASES = {
    "first_run": case_first_run,
    "search": case_search,
    "backup": case_backup,
    "live_tree": case_live_tree,
    "replay_list": case_replay_list,
}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", required=True)
    p.add_argument("--case", choices=sorted(CASES))
    p.add_argument("--controls", help="write every window's controls as read to this file")
    a = p.parse_args()
    session = Session(a.build, a.case or "controls")
    try:
        session.start()
        if a.case:
            CASES[a.case](session)
        else:
            from controls import list_controls
            list_controls(session, a.controls)
        print("ok")
        return 0
    except (AssertionError, subprocess.CalledProcessError) as e:
        print("FAILED:", e)
        session.failed = True
        shot = os.environ.get("VANTREL_A11Y_SHOT")
        if shot:
            session.screenshot(shot)
        return 1
    except BaseException:
        session.failed = True
        raise
    finally:
        session.stop()


if __name__ == "__main__":
    sys.exit(main())
