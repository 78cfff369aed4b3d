/*
 * Recognises a request for information on the command line and holds the texts that answer it.
 * InfoRequest reduces the arguments to one fixed word or an empty string, and the other two
 * functions build the matching text. They rely on their arguments, constants fixed at compile time
 * and the version calls of Qt and SQLite, so no order of calls is needed.
 */
#include "shell/ProgramInfo.h"

#include <sqlite3.h>

#include <QtGlobal>

#include "shell/BuildDate.h"  // generated at configure time: the one file that changes with the date

namespace vantrel {

QString VersionText(const QString &programName) {
  QString text = programName + ' ' + QStringLiteral(VANTREL_VERSION) + '\n';
  // The macros give the versions of the headers compiled against, the two calls those of the
  // libraries loaded now; they can differ once a shared library is updated.
  text += QStringLiteral("Built %1 with Qt %2 (running on Qt %3) and SQLite %4 (running on SQLite %5).\n")
              .arg(QStringLiteral(VANTREL_BUILD_DATE), QStringLiteral(QT_VERSION_STR), QString::fromLatin1(qVersion()),
                   QStringLiteral(SQLITE_VERSION), QString::fromLatin1(sqlite3_libversion()));
  return text;
}

// The search order for the program folder is plain text here, so a change to that lookup has to be
// carried over by hand.
QString WindowProgramHelp() {
  return QStringLiteral(
      "Usage: vantrel [--home DIR] [QT-OPTION]...\n"
      "Fleet reports of a GPS vehicle-tracking service account: copies the account's lists and every tracker's\n"
      "records into local databases and works on that copy: record lists, on/off reports with durations,\n"
      "distances, fuel and cost, printing, spreadsheets, charts, backup files, a map with live vehicles,\n"
      "trip replay, places and geofences. One instance runs per user.\n"
      "\n"
      "The program folder (settings.ini, config, key, lang/, images/) is the folder given with --home, else\n"
      "$VANTREL_HOME, else the executable's folder when it holds lang/ and is writable, else\n"
      "$XDG_DATA_HOME/vantrel (~/.local/share/vantrel), made on first start and seeded with the shipped\n"
      "language and image files (/usr/share/vantrel).\n"
      "\n"
      "Options:\n"
      "  --home DIR     use DIR as the program folder\n"
      "  -h, --help     show this help and exit\n"
      "  --version      show the version, the build date and the Qt and SQLite versions, and exit\n"
      "Qt's own options (-platform, -style, ...) are accepted as well.\n"
      "\n"

      "Environment:\n"
      "  VANTREL_HOME   the program folder when --home is not given\n"
      "  VANTREL_SHARE  the folder of the shipped files a new program folder is seeded from\n"
      "\n"
      "The same accounts, synchronisation and reports from a script: vantrel-cli(1).\n");
}

QString InfoRequest(const QStringList &args) {
  qsizetype at = 0;
  // For "--home DIR --version" the third argument is examined. A lone "--home" is not skipped and
  // matches nothing below, so the result is empty.
  if (args.size() >= 2 && args[0] == QLatin1String("--home")) at = 2;
  if (at >= args.size()) return {};
  // Only this one argument counts: "-style fusion --help" gives an empty result.
  const QString &first = args[at];
  if (first == QLatin1String("--version")) return QStringLiteral("--version");
  if (first == QLatin1String("--help") || first == QLatin1String("-h")) return QStringLiteral("--help");
  return {};
}

}  // namespace vantrel
