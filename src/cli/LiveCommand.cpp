/*
 * Polls the trackers' live data and prints one line per result until interrupted, or for one round
 * with --once. LiveCommand loads the account's lists from its information database, groups the
 * wanted trackers into batches and hands them to a TLivePoller. The poller's signals wake the
 * local event loop, where drain takes the waiting results and print turns each into a CSV or JSON
 * line, or an error line on stderr. The lists must be loaded before trackers are checked and
 * geofences collected, since both come from global dictionaries.
 */
#include "cli/LiveCommand.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>

#include "cli/CliCommon.h"
#include "cli/SyncCommands.h"
#include "map/LiveBatches.h"
#include "map/TLivePoller.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TListsLoader.h"
#include "storage/TSettingsFile.h"
#include "sync/SyncDatabases.h"

namespace vantrel::cli {

namespace {

const char *const LiveUsage =
    "usage: vantrel-cli [--home DIR] live [--tracker ID]... [--once] [--format json|csv]\n"
    "  Polls the live-data hosts as live tracking does (every 10 s until interrupted; --once: each tracker once)\n"
    "  and prints a line per answer: json, one object per line with the tracking grid's cells by title, or csv.\n"
    "  A tracker without a valid answer prints its error on stderr; with --once the exit code is then 3.\n";

// Every geofence of the account, by name: the map window's list starts with all of them checked.
std::vector<TGFObj> GeofencesByName() {
  std::vector<TGFObj> list;
  for (const auto &g : GeoFencesDic.ToArray()) list.push_back(g.second);
  // Locale-aware comparison puts accented names where a reader of that language expects them,
  // rather than by character code.
  std::sort(list.begin(), list.end(), [](const TGFObj &a, const TGFObj &b) { return a.name.localeAwareCompare(b.name) < 0; });
  return list;
}

}  // namespace

int LiveCommand(const QStringList &args) {
  TArgs a(args);
  if (a.Help()) return std::fputs(LiveUsage, stdout), ecDone;
  const QStringList wanted = a.Options("--tracker");
  const bool once = a.Flag("--once");
  const QString format = a.Option("--format").value_or("json");
  a.ExpectEnd();
  if (format != "json" && format != "csv") return UsageError("unknown format: " + format, LiveUsage);

  const TActiveState state = ActiveState();
  const TSettingsFile settings = ProgramSettings();
  const QString infoPath = Schemas::InfoDatabasePath(state.AccountPath);
  if (!QFile::exists(infoPath)) throw TCliError{ecRefused, "no account information yet (vantrel-cli sync)"};
  auto info = OpenWorkerSqlite(infoPath);
  ListsNotifier().draw_Lists(TModules::mAll, info.get(), true);

  TLiveBatches batches;
  // Without --tracker the whole account is polled. One unknown ID refuses the command before any
  // polling starts, instead of being skipped.
  for (const QString &id : wanted.isEmpty() ? TrackerIdsByVehicle() : wanted) {
    if (!TrackersDic.ContainsKey(id)) throw TCliError{ecRefused, "no such tracker: " + id};
    batches.Add(id);
  }
  if (batches.Ids().isEmpty()) throw TCliError{ecRefused, "the account has no trackers"};

  const TLangText lang = LanguageTexts(settings.Language());
  const TTrackingCells titles = TrackingGridTitles(lang);
  const std::vector<TGFObj> geofences = GeofencesByName();
  if (format == "csv") {
    QStringList head{QStringLiteral("id")};
    // Grid columns 0 and 1 are left out and the tracker ID stands in their place. The row loops
    // below start at 2 as well; all three must agree or cells slip under the wrong title.
    for (int c = 2; c < TrackingGridColumns; ++c) head << CsvField(titles[size_t(c)]);
    PrintOut(head.join(','));
  }
  bool failed = false;
  const auto print = [&](const TLiveResult &r) {
    if (!r.answer) {
      failed = true;
      // The answer must not be dereferenced on this path. The error goes to stderr, so stdout
      // carries nothing but data lines.
      return PrintErr(QStringLiteral("vantrel-cli: live %1 (%2): %3").arg(r.id, TrackersDic.Value(r.id).UnitID, r.error));
    }
    const TLiveRow row = BuildLiveRow(*r.answer, geofences, QDateTime::currentSecsSinceEpoch(), lang);
    if (format == "csv") {
      QStringList cells{CsvField(r.id)};
      for (int c = 2; c < TrackingGridColumns; ++c) cells << CsvField(row.cells[size_t(c)]);
      return PrintOut(cells.join(','));
    }
    QJsonObject line{{"id", r.id}};
    for (int c = 2; c < TrackingGridColumns; ++c) {
      // An untitled column gets a key from its number, such as "col5" for column 5. Two columns
      // with an empty title would otherwise share one key, and the later cell would replace the
      // earlier.
      const QString title = titles[size_t(c)].isEmpty() ? QStringLiteral("col%1").arg(c) : titles[size_t(c)];
      line.insert(title, row.cells[size_t(c)]);
    }
    PrintOut(QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact)));
  };

  TLivePollerOptions options;
  options.once = once;
  TLivePoller poller(options);
  QEventLoop loop;
  const auto drain = [&] {
    for (const TLiveResult &r : poller.TakeResults()) print(r);
    // Output that no longer arrives ends the watch; the exit says why.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) loop.quit();
  };
  // The loop as context object makes drain run in this thread, so print and the failed flag are
  // used by one thread.
  QObject::connect(&poller, &TLivePoller::ResultsReady, &loop, drain);
  QObject::connect(&poller, &TLivePoller::RoundsFinished, &loop, [&] {
    // Results that came in after the last ResultsReady are printed before the loop ends.
    drain();
    loop.quit();
  });
  poller.SetBatches(batches.Batches());
  poller.Start();
  loop.exec();  // until every round ended (--once) or the process is interrupted
  // Stopped while the loop and the lambdas that the signals refer to still exist.
  poller.Stop();
  // In a continuous watch an error line does not change the exit code; a single round reports it
  // as 3.
  return once && failed ? ecFailed : ecDone;
}

}  // namespace vantrel::cli
