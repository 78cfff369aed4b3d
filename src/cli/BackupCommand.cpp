// "backup show": a backup file loaded by the search window's loader, with the
// same checks (a damaged or hostile file is refused before anything is
// written), and its tabs written as "report" writes them.
#include "cli/BackupCommand.h"

#include <cstdio>

#include "cli/CliCommon.h"
#include "cli/TabOutput.h"
#include "reports/ReportBackup.h"
#include "storage/SharedModel.h"
#include "storage/TSettingsFile.h"

namespace vantrel::cli {

namespace {

const char *const BackupUsage =
    "usage: vantrel-cli [--home DIR] backup show FILE.obak --format json|csv|xlsx|pdf|gpx|kml [--display] --out FILE|-\n";

}  // namespace

int BackupCommand(const QStringList &args) {
  TArgs a(args);
  if (a.Help()) return std::fputs(BackupUsage, stdout), ecDone;
  try {
    if (a.Next() != "show") throw TCliError{ecUsage, "backup needs the word show"};
    const QString file = a.Next();
    const auto format = a.Option("--format"), target = a.Option("--out");
    const bool display = a.Flag("--display");
    a.ExpectEnd();
    if (file.isEmpty()) throw TCliError{ecUsage, "the backup file is required"};
    if (!format) throw TCliError{ecUsage, "--format is required"};
    if (!target) throw TCliError{ecUsage, "--out is required"};
    CheckTabFormat(*format, {"json", "csv", "xlsx", "pdf", "gpx", "kml"}, *target);

    const TSettingsFile settings = ProgramSettings();
    AppSettings.TimeZone = settings.TimeZoneHours() * 3600;
    const TLangText lang = LanguageTexts(settings.Language());
    std::vector<TReportTab> tabs;
    try {
      tabs = LoadBackup(file, lang);
    } catch (const std::exception &e) {
      throw TCliError{ecFailed, "cannot load " + file + ": " + QString::fromUtf8(e.what())};
    }
    std::vector<const TReportTab *> written;
    for (const TReportTab &tab : tabs) written.push_back(&tab);
    WriteTabs(written, *format, display, lang, *target);
    return ecDone;
  } catch (const TCliError &e) {
    if (e.Code == ecUsage) return UsageError(e.Message, BackupUsage);
    throw;
  }
}

}  // namespace vantrel::cli
