/*
 * Runs a synchronisation or a repair for the active account, and lists that account's trackers.
 * Sync and repair parse their options and then share RunSynchronisation, which drives a
 * TSyncSession through a local event loop and gathers its signals into a TRunResult; the printed
 * lines and the exit code are both read from that result. ActiveState comes before the info
 * database is opened, because it yields the account folder and fills the global AppSettings. The
 * tracker listing starts no session and reads the database as it stands.
 */
#include "cli/SyncCommands.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "cli/CliCommon.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TSettingsFile.h"
#include "storage/TListsLoader.h"
#include "sync/SyncDatabases.h"
#include "sync/SyncGuard.h"
#include "storage/TConfigDatabase.h"
#include "sync/TSyncRunLock.h"
#include "sync/TSyncSession.h"

namespace vantrel::cli {

namespace {

const char *const SyncUsage = "usage: vantrel-cli [--home DIR] sync [--tracker ID]... [--quiet] [--wait]\n";
const char *const RepairUsage = "usage: vantrel-cli [--home DIR] repair [--tracker ID]... [--wait]\n";
const char *const TrackersUsage = "usage: vantrel-cli [--home DIR] trackers [--format csv|json]\n";

}  // namespace

// AppSettings.AppPath must be set beforehand, since the configuration database is looked up there.
// Both refusals come before the first write to AppSettings, so a refused call leaves the globals
// as they were.
TActiveState ActiveState() {
  TConfigDatabase config(TConfigDatabase::FileNameIn(AppSettings.AppPath));
  const auto active = config.ActiveAccount();
  const QStringList folders = config.FolderPaths();
  if (!active) throw TCliError{ecRefused, "no active account (vantrel-cli account add)"};
  if (folders.isEmpty()) throw TCliError{ecRefused, "no data folder (vantrel-cli folder add PATH)"};
  TActiveState s{*active, folders, AccountFolderOf(folders, active->db)};
  AppSettings.Path = s.AccountPath;
  AppSettings.ActiveUser.id = active->id;
  AppSettings.ActiveUser.name = active->username;
  AppSettings.ActiveUser.priv = active->priv;
  AppSettings.ActiveUser.DB = active->db;
  SetupAccountFolder(s.AccountPath, active->db);
  return s;
}

// Reads the shared TrackersDic, so the order is only as current as the last load of the lists.
// Trackers with equal registrations may come out in either order, because std::sort is not stable.
QStringList TrackerIdsByVehicle() {
  auto trackers = TrackersDic.ToArray();
  std::sort(trackers.begin(), trackers.end(), [](const auto &a, const auto &b) {
    return a.second.VehicleReg.localeAwareCompare(b.second.VehicleReg) < 0;
  });
  QStringList ids;
  for (const auto &t : trackers) ids << t.first;
  return ids;
}

namespace {

// How one run went, per tracker asked for.
struct TRunResult {
  QStringList Queued;               // tracker ids published for download, in list order
  QMap<int, int> Ended;             // tracker id -> its last status (finished or repaired: done)
  QMap<int, QString> Failed;        // tracker id -> why
  QMap<int, qint64> Written;        // tracker id -> records written
  bool UnknownTracker = false;
  // A recorded failure outweighs a good last status. With 5, 7 and 9 queued, 5 finished, 7
  // repaired, and 9 finished but also in Failed, the count is 2.
  int Done() const {
    int n = 0;
    for (const QString &id : Queued)
      if (!Failed.contains(id.toInt()) && (Ended.value(id.toInt()) == ssFinished || Ended.value(id.toInt()) == ssRepaired)) ++n;
    return n;
  }
};

// One run of the active account for the wanted trackers (all when empty),
// as the window runs it; progress lines unless quiet. Throws TCliError for a
// refused or failed run.
TRunResult RunSynchronisation(const QStringList &wanted, bool quiet, bool wait, bool repairOnly) {
  const TActiveState state = ActiveState();
  if (const QString why = LoadProgramSettings(); !why.isEmpty()) throw TCliError{ecFailed, why};

  TSettingsFile settings(TSettingsFile::FileNameIn(AppSettings.AppPath));
  // Only a full disk or a reached size limit ends the run here, before a session exists; the
  // general verdict is kept in AppSettings.SyncAble.
  const TGuardResult guard = CheckSyncAbility(state.Folders, true, state.AccountPath, settings.DbSizeLimit());
  AppSettings.SyncAble = guard.Able();
  if (guard.Verdict == TGuardVerdict::gvDiskFull)
    throw TCliError{ecRefused, QStringLiteral("only %1 MB free on the drive of %2").arg(guard.FreeMB).arg(state.AccountPath)};
  if (guard.Verdict == TGuardVerdict::gvSizeLimit)
    throw TCliError{ecRefused, QStringLiteral("the data folder holds %1 MB, at or above the limit of %2 MB")
                                   .arg(guard.FolderSizeMB).arg(settings.DbSizeLimit())};

  TSyncSession session;
  auto info = OpenWorkerSqlite(Schemas::InfoDatabasePath(state.AccountPath));
  TRunResult result;
  // Starts as failed, so a loop that ends without AfterSync having reported counts as a failed
  // run.
  int outcome = soFailed;
  QString outcomeMessage;
  // Declared after everything the handlers capture and used as their context object: it is
  // destroyed first, which disconnects them before the captured locals go away.
  QEventLoop loop;

  // The lists are reloaded before the ids are chosen, because the choice looks them up in
  // TrackersDic. An exception must not leave a slot, so a failed reload is only reported and the
  // choice goes on with what the dictionary holds.
  QObject::connect(&session, &TSyncSession::ListsChanged, &loop, [&](int module) {
    try {
      ListsNotifier().draw_Lists(static_cast<TModules>(module), info.get(), true);
    } catch (const std::exception &e) {
      PrintErr("vantrel-cli: reloading the lists failed: " + QString::fromUtf8(e.what()));
    }
    if (module != static_cast<int>(TModules::mAll) && module != static_cast<int>(TModules::mTrackers)) return;
    QStringList ids;
    if (wanted.isEmpty()) {
      ids = TrackerIdsByVehicle();
    } else {
      // Keeps the command line's order and drops repeats: 12, 12, 99 with only 12 known queues 12
      // once and marks 99 as unknown, without ending the run.
      for (const QString &id : wanted) {
        if (TrackersDic.ContainsKey(id)) {
          if (!ids.contains(id)) ids << id;
        } else {
          PrintErr("vantrel-cli: no such tracker: " + id);
          result.UnknownTracker = true;
        }
      }
    }
    result.Queued = ids;
    session.SetFinishShowing(true, ids);
  });
  QObject::connect(&session, &TSyncSession::UpdateStatus, &loop, [&](int status, int id) {
    result.Ended[id] = status;
    if (!quiet) PrintOut(QString::number(id) + ' ' + SyncStatusWord(status));
  });
  // Adds up, since a tracker may report several batches; operator[] starts a new id at 0.
  QObject::connect(&session, &TSyncSession::RecordsWritten, &loop,
                   [&](int id, qint64 rows) { result.Written[id] += rows; });
  QObject::connect(&session, &TSyncSession::LastUpdate, &loop, [&](qint64, int id) {
    if (!quiet) PrintOut(QString::number(id) + " written " + QString::number(result.Written.value(id)));
  });
  // A file set aside is reported even in a quiet run, but does not mark the tracker as failed.
  QObject::connect(&session, &TSyncSession::RecordFileSetAside, &loop, [&](int id, const QString &message) {
    PrintErr(QString::number(id) + ' ' + message);
  });
  // A repair stays silent here because RepairCommand prints the failures itself from Failed.
  QObject::connect(&session, &TSyncSession::DownloadFailed, &loop, [&](int id, const QString &message) {
    if (!repairOnly) PrintErr(QString::number(id) + " failed: " + message);
    result.Failed[id] = message;
  });
  QObject::connect(&session, &TSyncSession::AfterSync, &loop, [&](int how, const QString &message) {
    outcome = how;
    outcomeMessage = message;
    loop.quit();
  });

  TSyncRunSetup setup = TSyncRunSetup::FromAppSettings(state.Account.username, state.Account.db, state.Folders);
  setup.RepairOnly = repairOnly;
  // Start throws ESyncBusy while another run is under way. Without --wait that refuses the command
  // at once; with it, Start is tried again every 250 ms without a time limit, and the notice
  // appears at most once.
  for (bool told = false;;) {
    try {
      session.Start(setup, {});
      break;
    } catch (const ESyncBusy &busy) {
      if (!wait) throw TCliError{ecRefused, busy.Message()};
      if (!told && !quiet) PrintErr("vantrel-cli: " + busy.Message() + "; waiting for it to end");
      told = true;
      QThread::msleep(250);
    }
  }
  loop.exec();
  // Stands before the outcome checks so that the session is stopped on the refused and failed
  // paths too.
  session.StopSyn();
  if (outcome == soRefused) throw TCliError{ecRefused, outcomeMessage};
  if (outcome == soFailed) throw TCliError{ecFailed, outcomeMessage};
  return result;
}

// A failed or unfinished tracker outweighs an unknown one: 2 done of 3 queued gives ecFailed even
// if another id was unknown. An empty queue without failures or unknown ids counts as done.
int ExitCodeOf(const TRunResult &r) {
  if (!r.Failed.isEmpty() || r.Done() < r.Queued.size()) return ecFailed;
  if (r.UnknownTracker) return ecRefused;
  return ecDone;
}

}  // namespace

int SyncCommand(const QStringList &args) {
  TArgs a(args);
  if (a.Help()) return std::fputs(SyncUsage, stdout), ecDone;
  const QStringList wanted = a.Options("--tracker");
  const bool quiet = a.Flag("--quiet");
  const bool wait = a.Flag("--wait");
  a.ExpectEnd();
  const TRunResult r = RunSynchronisation(wanted, quiet, wait, false);
  qint64 total = 0;
  for (qint64 n : r.Written) total += n;
  // Every tracker asked for is counted once: done, failed, or never started (a stop, a lost run).
  const int failed = static_cast<int>(r.Failed.size());
  // Skipped is what remains: 10 queued, 7 done and 2 failed leave 1. Done leaves out failed
  // trackers, so none is subtracted twice.
  if (!quiet)
    PrintOut(QStringLiteral("%1 trackers: %2 done, %3 failed, %4 skipped; %5 records written")
                 .arg(r.Queued.size()).arg(r.Done()).arg(failed).arg(r.Queued.size() - r.Done() - failed).arg(total));
  return ExitCodeOf(r);
}

int RepairCommand(const QStringList &args) {
  TArgs a(args);
  if (a.Help()) return std::fputs(RepairUsage, stdout), ecDone;
  const QStringList wanted = a.Options("--tracker");
  const bool wait = a.Flag("--wait");
  a.ExpectEnd();
  // Always quiet, because the verdict lines below take the place of progress lines.
  const TRunResult r = RunSynchronisation(wanted, true, wait, true);
  // Failed is tested first, since a failed tracker can also have a last status. The final branch
  // takes queued trackers that reached neither good status.
  for (const QString &id : r.Queued) {
    const int n = id.toInt();
    if (r.Failed.contains(n)) PrintOut(id + " failed: " + r.Failed.value(n));
    else if (r.Ended.value(n) == ssRepaired) PrintOut(id + " repaired");
    else if (r.Ended.value(n) == ssFinished) PrintOut(id + " ok");
    else PrintOut(id + " not checked (the run was stopped)");
  }
  return ExitCodeOf(r);
}

int TrackersCommand(const QStringList &args) {
  TArgs a(args);
  if (a.Help()) return std::fputs(TrackersUsage, stdout), ecDone;
  const QString format = a.Option("--format").value_or("csv");
  a.ExpectEnd();
  // Checked before ActiveState, so a mistyped format ends as a usage error without opening the
  // configuration.
  if (format != "csv" && format != "json") return UsageError("unknown format: " + format, TrackersUsage);
  const TActiveState state = ActiveState();
  auto info = OpenWorkerSqlite(Schemas::InfoDatabasePath(state.AccountPath));
  // The left join keeps trackers that have no row in updatetrks; coalesce gives them '0' as their
  // last update.
  const auto rows = info->ReadAll(QStringLiteral(
      "SELECT t.tid,t.unit,t.vehicle,t.driver,t.ttype,t.db,coalesce(u.lastupdate,'0') FROM trks t "
      "LEFT JOIN updatetrks u ON u.unit=t.unit ORDER BY t.vehicle"));
  // Must keep the order of the SELECT columns: JSON keys and CSV headings are matched to the cells
  // by position only.
  const QStringList names = {"tid", "unit", "vehicle", "driver", "ttype", "db", "lastupdate"};
  if (format == "json") {
    QJsonArray list;
    for (const QStringList &r : rows) {
      QJsonObject o;
      for (int i = 0; i < names.size(); ++i) o.insert(names[i], r[i]);
      list.append(o);
    }
    std::fputs(QJsonDocument(list).toJson(QJsonDocument::Indented).constData(), stdout);
    return ecDone;
  }
  PrintOut(names.join(','));
  for (const QStringList &r : rows) {
    QStringList cells;
    for (const QString &v : r) cells << CsvField(v);
    PrintOut(cells.join(','));
  }
  return ecDone;
}

}  // namespace vantrel::cli
