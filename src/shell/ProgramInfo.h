#pragma once
// What the two programs say about themselves before anything else happens:
// --version and the window program's --help. Both are answered without a
// display and without touching any program folder, so manual pages can be
// made from them at build time.
#include <QString>
#include <QStringList>

namespace vantrel {

// "NAME VERSION" on the first line (the form help2man reads), then the build
// date and the Qt and SQLite versions, built against and running.
QString VersionText(const QString &programName);

// The window program's --help.
QString WindowProgramHelp();

// What the arguments (program name excluded) ask for before anything starts:
// "--version", "--help" (also -h), or empty. A leading "--home DIR" is passed over.
QString InfoRequest(const QStringList &args);

}  // namespace vantrel
