// vantrel-cli: the program's accounts, synchronisation and reports from a
// script. Each command lives in its own file; this table only dispatches.
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "Units/ProgramFolder.h"
#include "cli/AccountCommands.h"
#include "cli/BackupCommand.h"
#include "cli/CliCommon.h"
#include "cli/DetailsCommand.h"
#include "cli/LiveCommand.h"
#include "cli/ReportCommand.h"
#include "cli/SyncCommands.h"
#include "cli/UpdateCommands.h"
#include "storage/SharedModel.h"
#include "storage/TConfigDatabase.h"

namespace {

struct TCommand {
  const char *name;
  int (*run)(const QStringList &args);
};

const TCommand Commands[] = {
    {"account", vantrel::cli::AccountCommand},
    {"folder", vantrel::cli::FolderCommand},
    {"config", vantrel::cli::ConfigCommand},
    {"sync", vantrel::cli::SyncCommand},
    {"repair", vantrel::cli::RepairCommand},
    {"trackers", vantrel::cli::TrackersCommand},
    {"report", vantrel::cli::ReportCommand},
    {"backup", vantrel::cli::BackupCommand},
    {"details", vantrel::cli::DetailsCommand},
    {"live", vantrel::cli::LiveCommand},
    {"update", vantrel::cli::UpdateCommand},
};

const char *const Usage =
    "usage: vantrel-cli [--home DIR] COMMAND [OPTIONS]\n"
    "commands: account, folder, config, sync, repair, trackers, report, backup, details, live, update (COMMAND --help for each)\n";

}  // namespace

int main(int argc, char **argv) {
  using namespace vantrel;
  // PDF pages are painted with fonts, which need the GUI application (offscreen: no display used).
  const bool painting = std::any_of(argv, argv + argc, [](const char *a) { return std::strcmp(a, "pdf") == 0; });
  if (painting) qputenv("QT_QPA_PLATFORM", "offscreen");
  const std::unique_ptr<QCoreApplication> app =
      painting ? std::make_unique<QGuiApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
  QStringList args = app->arguments().mid(1);
  try {
    AppSettings.AppPath = ResolveProgramFolder(args, QCoreApplication::applicationDirPath());
    if (args.isEmpty()) return cli::UsageError({}, Usage);
    const QString name = args.takeFirst();
    if (name == "--help" || name == "-h") {
      std::fputs(Usage, stdout);
      cli::FlushStandardOutput();
      return cli::ecDone;
    }
    for (const TCommand &c : Commands)
      if (name == QLatin1String(c.name)) {
        const int code = c.run(args);
        cli::FlushStandardOutput();  // a command's output lost on the way is a failure, whatever it said
        return code;
      }
    return cli::UsageError("unknown command: " + name, Usage);
  } catch (const cli::TCliError &e) {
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
    cli::PrintErr("vantrel-cli: " + QString::fromUtf8(e.what()));
    return cli::ecFailed;
  }
}
