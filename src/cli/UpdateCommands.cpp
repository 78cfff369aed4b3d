/*
 * Asks whether a newer version is announced and can fetch the announced package into a folder.
 * Both subcommands go through RunCheck, and Download passes what the check returned on to
 * TPackageDownload. Each asynchronous step is made to block by a local event loop that its
 * Finished signal ends. Failures leave as TCliError, so a normal return means success.
 */
#include "cli/UpdateCommands.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <cstdio>

#include "cli/CliCommon.h"
#include "options/TOptionsValues.h"
#include "storage/TSettingsFile.h"
#include "update/TPackageDownload.h"
#include "update/TUpdateCheck.h"
#include "update/TVersionInfo.h"

namespace vantrel::cli {

namespace {

const char *const Usage =
    "usage: vantrel-cli [--home DIR] update check\n"
    "       vantrel-cli [--home DIR] update download --to DIR\n"
    "check: prints \"new version X\" or \"up to date\".\n"
    "download: fetches the announced package into DIR, verifies it (status, length, SHA-256 digest,\n"
    "package name, version and architecture) and prints its path. It never installs.\n";

// One check as the update window runs it: LastCheck is written first, so a
// failed check still counts.
TUpdateCheckResult RunCheck() {
  TSettingsFile settings = TSettingsFile::OfProgram();
  settings.SetLastCheck(NowDateTime());
  TUpdateCheck check;
  TUpdateCheckResult result;
  QEventLoop loop;
  // The result is copied out because the reference is only sure to last for the signal. Connecting
  // before Start ensures that no answer is missed.
  QObject::connect(&check, &TUpdateCheck::Finished, &loop, [&](const TUpdateCheckResult &r) {
    result = r;
    loop.quit();
  });
  check.Start(settings.UpdateUrl(), OwnFileVersion());
  loop.exec();
  if (!result.ok) throw TCliError{ecFailed, "could not check for updates: " + result.error};
  return result;
}

// The folder is tested before RunCheck, so a bad target costs no request and leaves LastCheck
// alone. The announced package is fetched whether or not it is newer than this program.
int Download(const QString &target) {
  const QFileInfo dir(target);
  if (!dir.isDir() || !dir.isWritable()) throw TCliError{ecFailed, "not a writable folder: " + target};
  const TUpdateCheckResult check = RunCheck();
  TPackageDownload download;
  bool ok = false;
  QString path, error;
  QEventLoop loop;
  QObject::connect(&download, &TPackageDownload::Finished, &loop, [&](bool good, const QString &p, const QString &e) {
    ok = good, path = p, error = e;
    loop.quit();
  });
  download.Start(TSettingsFile::OfProgram().UpdateUrl(), check.server, dir.absoluteFilePath());
  loop.exec();
  if (!ok) throw TCliError{ecFailed, "the package was not accepted: " + error};
  // Verified inside a temporary folder in DIR; only now does it appear in DIR itself.
  const QString folder = QFileInfo(path).absolutePath();
  const QString final = QDir(dir.absoluteFilePath()).filePath(QFileInfo(path).fileName());
  // An existing file of that name is never replaced; it makes the move count as failed.
  const bool moved = !QFileInfo::exists(final) && QFile::rename(path, final);
  // Runs before the failure is thrown, so the temporary folder goes either way, and with it a
  // package that could not be placed.
  QDir(folder).removeRecursively();
  if (!moved) throw TCliError{ecFailed, "cannot place the package as " + final + " (does it exist already?)"};
  PrintOut(final);
  return ecDone;
}

}  // namespace

int UpdateCommand(const QStringList &args) {
  TArgs a(args);
  if (a.Help()) return std::fputs(Usage, stdout), ecDone;
  const QString what = a.Next();
  if (what == "check") {
    a.ExpectEnd();
    const TUpdateCheckResult r = RunCheck();
    PrintOut(r.newer ? "new version " + r.server.Text() : QStringLiteral("up to date"));
    return ecDone;
  }
  if (what == "download") {
    const std::optional<QString> to = a.Option("--to");
    a.ExpectEnd();
    if (!to) throw TCliError{ecUsage, "update download needs --to DIR"};
    return Download(*to);
  }
  // An empty word means that no subcommand was given, which gets its own message.
  throw TCliError{
      ecUsage, what.isEmpty() ? QStringLiteral("update needs check or download") : "unknown update command: " + what};
}

}  // namespace vantrel::cli
