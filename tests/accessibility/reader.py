"""The screen reader's side: finds the program on the accessibility bus, walks
its tree, runs actions and listens for focus events (pop-ups are found only
through them). Import after Session.start()."""

import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

# An action that opens a dialog and does not return is what a reader reports as "no reply".
Atspi.set_timeout(4000, 30000)


class Failure(AssertionError):
    pass


def pump(seconds=0.0):
    """Lets the bus deliver events for a while (at least one pass)."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def role(node):
    if node is None:
        return ""
    try:
        return node.get_role_name()
    except GLib.Error:
        return "?"


def name(node):
    if node is None:
        return ""
    try:
        return node.get_name() or ""
    except GLib.Error:
        return ""


def states(node):
    if node is None:
        return set()
    try:
        st = node.get_state_set()
        return {Atspi.StateType(s).value_nick for s in st.get_states()}
    except GLib.Error:
        return set()


def actions(node):
    try:
        a = node.get_action_iface()
    except GLib.Error:
        return []
    if not a:
        return []
    return [a.get_action_name(i) for i in range(a.get_n_actions())]


def children(node):
    try:
        n = node.get_child_count()
    except GLib.Error:
        return []
    out = []
    for i in range(min(n, 400)):  # grids hold many cells; a reader looks at the first ones
        try:
            c = node.get_child_at_index(i)
        except GLib.Error:
            continue
        if c is not None:
            out.append(c)
    return out


class Reader:
    def __init__(self):
        self.focus_log = []  # (role, name, node) of every focus event, in order
        self._listener = Atspi.EventListener.new(self._on_event)
        self._listener.register("object:state-changed:focused")
        self._listener.register("focus:")
        self.app = None

    def _on_event(self, event):
        if event.type.startswith("object:state-changed:focused") and not event.detail1:
            return
        src = event.source
        self.focus_log.append((role(src), name(src), src))

    def find_app(self, pid, timeout=180):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            desktop = Atspi.get_desktop(0)
            for app in children(desktop):
                try:
                    if app.get_process_id() == pid:
                        self.app = app
                        return app
                except GLib.Error:
                    pass
            pump(0.5)
        raise Failure("the program never appeared on the accessibility bus")

    # --- finding -------------------------------------------------------------
    def walk(self, node=None, depth=0, max_depth=40, skip_tables=True):
        node = node or self.app
        yield node, depth
        if depth >= max_depth:
            return
        if skip_tables and role(node) in ("table", "tree table", "tree") and depth > 0:
            return
        for c in children(node):
            yield from self.walk(c, depth + 1, max_depth, skip_tables)

    def find_all(self, pred, node=None, skip_tables=True):
        return [n for n, _ in self.walk(node, skip_tables=skip_tables) if pred(n)]

    def find(self, role_name=None, name_is=None, name_has=None, node=None, showing=True, timeout=20, skip_tables=True,
             action=None):
        def pred(n):
            if role_name and role(n) != role_name:
                return False
            if action and action not in actions(n):
                return False
            nm = name(n)
            if name_is is not None and nm != name_is:
                return False
            if name_has is not None and name_has.lower() not in nm.lower():
                return False
            return not showing or "showing" in states(n)

        end = time.monotonic() + timeout
        while True:
            found = self.find_all(pred, node, skip_tables)
            if found:
                return found[0]
            if time.monotonic() >= end:
                raise Failure("not found: role=%r name=%r/%r action=%r" % (role_name, name_is, name_has, action))
            pump(0.3)

    # --- doing -----------------------------------------------------------------
    def do(self, node, action):
        """Runs an action the node offers, as a reader does; it must return promptly."""
        names = actions(node)
        if action not in names:
            raise Failure("%s %r offers %s, not %r" % (role(node), name(node), names, action))
        started = time.monotonic()
        try:
            node.get_action_iface().do_action(names.index(action))
        except GLib.Error as e:
            raise Failure("%s %r: %s did not return (%s)" % (role(node), name(node), action, e.message))
        if time.monotonic() - started > 3:
            raise Failure("%s %r: %s took %.1f s to return" % (role(node), name(node), action, time.monotonic() - started))
        pump(0.3)

    def wait(self, cond, what, timeout=30):
        end = time.monotonic() + timeout
        while not cond():
            if time.monotonic() >= end:
                raise Failure("timed out waiting for " + what)
            pump(0.2)

    def focus_since(self, mark):
        return self.focus_log[mark:]

    def wait_focus(self, mark, what, pred, timeout=10):
        """The first focus event after mark that pred accepts: how a reader finds a pop-up."""
        end = time.monotonic() + timeout
        while True:
            for r, n, node in self.focus_log[mark:]:
                if pred(r, n):
                    return node
            if time.monotonic() >= end:
                seen = [(r, n) for r, n, _ in self.focus_log[mark:]]
                raise Failure("no focus event for %s; seen %s" % (what, seen))
            pump(0.2)

    def focused_window(self, node):
        """The window (dialog, pop-up) a node lies in."""
        while node is not None:
            if role(node) in ("dialog", "window", "frame", "popup menu"):
                return node
            try:
                node = node.get_parent()
            except GLib.Error:
                return None
        return None

    # --- describing ----------------------------------------------------------------
    def describe(self, node=None, indent="  ", cells=3):
        """Each control with role, name, actions and notable states, tables with their first cells."""
        lines = []
        for n, depth in self.walk(node, skip_tables=True):
            r = role(n)
            if r in ("filler", "panel") and not name(n) and not actions(n):
                continue
            st = states(n) & {"checkable", "checked", "focusable", "focused", "pressed", "expanded", "editable"}
            lines.append("%s%s %r actions=%s%s" % (indent * depth, r, name(n), actions(n),
                                                    (" states=" + ",".join(sorted(st))) if st else ""))
            if r in ("table", "tree", "tree table", "list") and depth > 0:
                for c in children(n)[:cells * 6]:
                    if role(c) in ("column header", "row header") and not name(c):
                        continue
                    lines.append("%s%s %r actions=%s states=%s" % (indent * (depth + 1), role(c), name(c), actions(c),
                                                                  ",".join(sorted(states(c) & {"checkable", "checked"}))))
        return lines
