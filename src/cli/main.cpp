// vantrel-cli: the program's accounts, synchronisation and reports from a
// script. Each command lives in its own file; this table only dispatches.
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>

#include "Units/ProgramFolder.h"
#include "cli/AccountCommands.h"
#include "cli/BackupCommand.h"
#include "cli/CliCommon.h"
#include "cli/DetailsCommand.h"
#include "cli/LiveCommand.h"
#include "cli/ReportCommand.h"
#include "cli/SyncCommands.h"
#include "cli/UpdateCommands.h"
#include "shell/ProgramInfo.h"
#include "storage/SharedModel.h"
#include "storage/TConfigDatabase.h"

namespace {

// One row of the dispatch table. run gets the arguments after the command name and returns the
// exit code. It must answer a lone --help without needing the program folder, because AnswerInfo
// calls it before AppSettings.AppPath is set.
struct TCommand {
  const char *name;
  int (*run)(const QStringList &args);
  const char *summary;  // one line of the general help
};

// Both the general help and FindCommand walk this table, so a new row is enough to make a command
// known to them; the row order is the order in the help.
const TCommand Commands[] = {
    {"account", vantrel::cli::AccountCommand, "add, update, list, choose or remove the company accounts"},
    {"folder", vantrel::cli::FolderCommand, "add, rename, remove or list the data folders"},
    {"config", vantrel::cli::ConfigCommand, "set aside a configuration file that cannot be used"},
    {"sync", vantrel::cli::SyncCommand, "download the new records of the active account's trackers"},
    {"repair", vantrel::cli::RepairCommand, "check record files; set damaged ones aside and download them afresh"},
    {"trackers", vantrel::cli::TrackersCommand, "list the active account's trackers and their last updates"},
    {"report", vantrel::cli::ReportCommand, "compute a report of trackers over a span (json, csv, xlsx, pdf, obak)"},
    {"backup", vantrel::cli::BackupCommand, "write the tabs of a backup file (.obak) as a report would"},
    {"details", vantrel::cli::DetailsCommand, "list the account's users or trackers"},
    {"live", vantrel::cli::LiveCommand, "poll the live positions of trackers"},
    {"update", vantrel::cli::UpdateCommand, "check for a new version, or download and verify its package"},
};

const char *const Usage = "usage: vantrel-cli [--home DIR] COMMAND [OPTIONS]\n"
                          "       vantrel-cli help COMMAND\n";

// The general help: usage, the commands with their summaries, options and exit codes.
QString GeneralHelp() {
  QString text = QStringLiteral(
      "Usage: vantrel-cli [--home DIR] COMMAND [OPTIONS]\n"
      "  or:  vantrel-cli help COMMAND\n"
      "The accounts, synchronisation, reports and updates of the fleet reporting program vantrel from a\n"
      "script, on the same program folder as the window program.\n"
      "\n"
      "Commands:\n");
  // The width -9 pads names on the right to nine characters, so "sync" gets five spaces plus the
  // one in the pattern. The fixed "help" line below is spaced by hand to the same column, and a
  // name longer than nine would push its summary out of line.
  for (const TCommand &c : Commands) text += QStringLiteral("  %1 %2\n").arg(QLatin1String(c.name), -9).arg(QString::fromUtf8(c.summary));
  text += QStringLiteral(
      "  help      show the usage and options of one command\n"
      "\n"
      "Options:\n"
      "  --home DIR     use DIR as the program folder (settings.ini, config, key, lang/, images/); else\n"
      "                 $VANTREL_HOME, else the executable's folder when it holds lang/ and is writable,\n"
      "                 else $XDG_DATA_HOME/vantrel\n"
      "  -h, --help     show this help and exit\n"
      "  --version      show the version, the build date and the Qt and SQLite versions, and exit\n"
      "\n"
      "Exit status:\n"
      "  0 done, 1 usage, 2 refused (credentials, account, another synchronisation running, unknown\n"
      "  tracker), 3 failed (connection, SQL, files, output lost on the way).\n");
  return text;
}

// Matches the exact, case-sensitive name. The pointer leads into the static table, so it stays
// valid and is not to be freed; null means that there is no such command.
const TCommand *FindCommand(const QString &name) {
  for (const TCommand &c : Commands)
    if (name == QLatin1String(c.name)) return &c;
  return nullptr;
}

// --help, --version and "help COMMAND" touch no program folder: they are
// answered before it is chosen (manual pages are made from them at build time).
std::optional<int> AnswerInfo(const QStringList &args) {
  using namespace vantrel;
  // An empty string means that neither request was made; anything other than --version gets the
  // general help.
  if (const QString info = InfoRequest(args); !info.isEmpty()) {
    std::fputs((info == QLatin1String("--version") ? VersionText(QStringLiteral("vantrel-cli")) : GeneralHelp())
                   .toUtf8()
                   .constData(),
               stdout);
    cli::FlushStandardOutput();
    return cli::ecDone;
  }
  // Steps over a leading --home DIR: for "--home D help sync" at is 2 and the command is args[3];
  // for "help sync" at is 0 and it is args[1]. The folder itself is not used here.
  const qsizetype at = args.size() >= 2 && args[0] == QLatin1String("--home") ? 2 : 0;
  // No value tells main to carry on with normal dispatch.
  if (args.size() <= at || args[at] != QLatin1String("help")) return std::nullopt;
  if (args.size() != at + 2) return cli::UsageError("help needs one command", Usage);
  const TCommand *c = FindCommand(args[at + 1]);
  if (!c) return cli::UsageError("unknown command: " + args[at + 1], Usage);
  // The command prints its own usage, so the help text is kept in one place, beside the command's
  // code.
  const int code = c->run({QStringLiteral("--help")});
  cli::FlushStandardOutput();
  return code;
}

}  // namespace

int main(int argc, char **argv) {
  using namespace vantrel;
  // PDF pages are painted with fonts, which need the GUI application (offscreen: no display used).
  const bool painting = std::any_of(argv, argv + argc, [](const char *a) { return std::strcmp(a, "pdf") == 0; });
  // Must be set before the application object is built, since QGuiApplication picks its platform
  // plugin on construction. The raw argv is scanned for the same reason, so any argument that is
  // exactly "pdf" selects the GUI application.
  if (painting) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::unique_ptr<QCoreApplication> app =
      painting ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
  QStringList args = app->arguments().mid(1);
  try {
    if (const std::optional<int> code = AnswerInfo(args)) return *code;
    // Has to come before the command is taken and run: --home DIR stands ahead of the command
    // name, and commands find their configuration through AppSettings.AppPath.
    AppSettings.AppPath = ResolveProgramFolder(args, QCoreApplication::applicationDirPath());
    if (args.isEmpty()) return cli::UsageError({}, Usage);
    // Removes the name, so the command sees only its own arguments.
    const QString name = args.takeFirst();
    const TCommand *c = FindCommand(name);
    if (!c) return cli::UsageError("unknown command: " + name, Usage);
    const int code = c->run(args);
    cli::FlushStandardOutput();  // a command's output lost on the way is a failure, whatever it said
    return code;
  } catch (const cli::TCliError &e) {
    // Usage errors thrown inside a command are shown with the general usage text; other errors
    // print their message, and their Code becomes the exit status.
    if (e.Code == cli::ecUsage) return cli::UsageError(e.Message, Usage);
    cli::PrintErr("vantrel-cli: " + e.Message);
    return e.Code;
  } catch (const EConfigUnusable &e) {
    // Nothing was changed: the way out is offered, not taken.
    cli::PrintErr("vantrel-cli: " + e.Message() +
                  " Nothing was changed. \"vantrel-cli config set-aside\" sets it aside (renamed, never deleted) "
                  "and starts a fresh one; then add the accounts again (vantrel-cli account add).");
    return cli::ecFailed;
  } catch (const std::exception &e) {
    // Catches the remaining standard exceptions, so they end as a message and exit status 3
    // instead of terminating the process.
    cli::PrintErr("vantrel-cli: " + QString::fromUtf8(e.what()));
    return cli::ecFailed;
  }
}
