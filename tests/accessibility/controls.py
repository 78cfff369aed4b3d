"""Every window's controls as a screen reader reads them through the bus: each
ribbon page with its window, each drop-down (found through its focus event),
and the windows a search opens (result tabs, print preview, chart)."""

import flow


def list_controls(session, out_path):
    flow.prepare_account(session)
    session.launch()
    f = flow.Flow(session)
    r = f.r
    lines = []

    def section(title, node):
        lines.append("== %s" % title)
        lines.extend(f.reader.describe(node))
        lines.append("")

    f.search(2)
    for page in ("Search", "Map Tools", "Synchronization", "Account Details"):
        f.ribbon_tab(page)
        r.pump(1.0)
        section("%s page" % page, f.main)
        buttons = f.reader.find_all(lambda n: r.role(n) == "push button" and "ShowMenu" in r.actions(n)
                                    and "showing" in r.states(n) and "enabled" in r.states(n))
        for b in buttons:
            name = r.name(b)
            try:
                _, popup = f.open_drop_down(name)
                section("%s page: %s drop-down" % (page, name), popup)
            except AssertionError as e:
                lines.append("== %s page: %s drop-down: %s" % (page, name, e))
            f.close_drop_down()
    with open(out_path, "w") as out:
        out.write("\n".join(lines) + "\n")
