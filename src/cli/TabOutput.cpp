/*
 * Checks a report format against its target and writes report tabs in that format. Backups, xlsx
 * and pdf go to writers that take the target path themselves, while track formats, JSON and CSV
 * stream through one byte sink into standard output or a QSaveFile. CheckTabFormat has to come
 * first, because WriteTabs writes any format it does not recognise as CSV.
 */
#include "cli/TabOutput.h"

#include <QFile>
#include <QSaveFile>
#include <cstdio>
#include <memory>

#include "cli/CliCommon.h"
#include "reports/ReportBackup.h"
#include "reports/ReportSheets.h"
#include "reports/TabTextWriters.h"
#include "reports/TrackExport.h"
#include "storage/SharedModel.h"

namespace vantrel::cli {

// A backup aimed at standard output passes this check when obak is allowed; WriteTabs refuses it.
void CheckTabFormat(const QString &format, const QStringList &allowed, const QString &target) {
  if (!allowed.contains(format)) throw TCliError{ecUsage, "unknown format: " + format};
  if ((format == "xlsx" || format == "pdf") && target == "-")
    throw TCliError{ecUsage, "--out must name a file for " + format};
}

void WriteTabs(const std::vector<const TReportTab *> &tabs, const QString &format, bool display, const TLangText &lang,
               const QString &target) {
  if (format == "obak") {
    if (target == "-") throw TCliError{ecUsage, "a backup is written to a file (--out FILE)"};
    try {
      SaveBackup(tabs, target, {}, lang);
    } catch (const std::exception &e) {
      throw TCliError{ecFailed, QString::fromUtf8(e.what())};
    }
    return;
  }
  if (format == "xlsx" || format == "pdf") {
    // The writers take shared tabs; these stay the caller's (no owner, no copy).
    std::vector<std::shared_ptr<const TReportTab>> shared;
    // The aliasing constructor joins an empty owner to the raw pointer, so nothing is deleted when
    // the vector goes; the caller's tabs must outlive the call.
    for (const TReportTab *tab : tabs) shared.emplace_back(std::shared_ptr<const TReportTab>(), tab);
    try {
      (format == "xlsx" ? WriteTabsXlsx : WriteTabsPdf)(shared, target, lang, AppSettings.TimeZone);
    } catch (const std::exception &e) {
      throw TCliError{ecFailed, QString::fromUtf8(e.what())};
    }
    return;
  }
  // Text formats stream into the target.
  QFile out;
  // Constructed for "-" as well, but then never opened, so no file is created.
  QSaveFile file(target);
  QIODevice *device = &file;
  if (target == "-") {
    if (!out.open(stdout, QIODevice::WriteOnly)) throw TCliError{ecFailed, "cannot write to standard output"};
    device = &out;
  } else if (!file.open(QIODevice::WriteOnly)) {
    throw TCliError{ecFailed, "cannot write " + target + ": " + file.errorString()};
  }
  // A short write counts as a failure. The exception leaves the QSaveFile uncommitted, so its
  // temporary file is dropped and an existing target stays untouched.
  const TByteSink sink = [&](std::string_view bytes) {
    if (device->write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
      throw TCliError{ecFailed, "cannot write " + target + ": " + device->errorString()};
  };
  const TTabTextOptions options{display, AppSettings.TimeZone, lang};
  TTrackCounts tracks;
  if (const auto track = TrackFormatOf(format)) {
    std::vector<TTrackTab> trackTabs;
    for (const TReportTab *tab : tabs) trackTabs.push_back({tab});
    tracks = WriteTracks(*track, trackTabs, lang, sink);
  } else if (format == "json") {
    WriteTabsJson(tabs, options, sink);
  } else {
    WriteTabsCsv(tabs, options, sink);
  }
  if (device == &file && !file.commit())
    throw TCliError{ecFailed, "cannot write " + target + ": " + file.errorString()};
  if (device == &out) {
    // Buffered bytes the sink accepted can still fail to go out, so the flush is checked too.
    if (!out.flush()) throw TCliError{ecFailed, "cannot write to standard output: " + out.errorString()};
    FlushStandardOutput();
  }
  // Goes through PrintErr rather than into the device, so the notice never mixes with the track
  // data.
  if (tracks.LeftOut > 0)
    PrintErr(QStringLiteral("vantrel-cli: %1 points written; %2 records or periods without a valid position or time "
                            "left out")
                 .arg(tracks.Written)
                 .arg(tracks.LeftOut));
}

}  // namespace vantrel::cli
