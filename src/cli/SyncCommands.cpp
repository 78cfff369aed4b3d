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
const char *const TrackersUsage = "usage: vantrel-cli [--home DIR] trackers [--format csv|json]\n";

}  // namespace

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

QStringList TrackerIdsByVehicle() {
  auto trackers = TrackersDic.ToArray();
  std::sort(trackers.begin(), trackers.end(), [](const auto &a, const auto &b) {
    return a.second.VehicleReg.localeAwareCompare(b.second.VehicleReg) < 0;
  });
  QStringList ids;
  for (const auto &t : trackers) ids << t.first;
  return ids;
}

int SyncCommand(const QStringList &args) {
  TArgs a(args);
  if (a.Help()) return std::fputs(SyncUsage, stdout), ecDone;
  const QStringList wanted = a.Options("--tracker");
  const bool quiet = a.Flag("--quiet");
  const bool wait = a.Flag("--wait");
  a.ExpectEnd();
  const TActiveState state = ActiveState();
  if (const QString why = LoadProgramSettings(); !why.isEmpty()) throw TCliError{ecFailed, why};

  TSettingsFile settings(TSettingsFile::FileNameIn(AppSettings.AppPath));
  const TGuardResult guard = CheckSyncAbility(state.Folders, true, state.AccountPath, settings.DbSizeLimit());
  AppSettings.SyncAble = guard.Able();
  if (guard.Verdict == TGuardVerdict::gvDiskFull)
    throw TCliError{ecRefused, QStringLiteral("only %1 MB free on the drive of %2").arg(guard.FreeMB).arg(state.AccountPath)};
  if (guard.Verdict == TGuardVerdict::gvSizeLimit)
    throw TCliError{ecRefused, QStringLiteral("the data folder holds %1 MB, at or above the limit of %2 MB")
                                   .arg(guard.FolderSizeMB).arg(settings.DbSizeLimit())};

  TSyncSession session;
  auto info = OpenWorkerSqlite(Schemas::InfoDatabasePath(state.AccountPath));
  bool unknownTracker = false;
  bool downloadFailed = false;
  int outcome = soFailed;
  QString outcomeMessage;
  QMap<int, qint64> written;
  QEventLoop loop;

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
      for (const QString &id : wanted) {
        if (TrackersDic.ContainsKey(id)) {
          ids << id;
        } else {
          PrintErr("vantrel-cli: no such tracker: " + id);
          unknownTracker = true;
        }
      }
    }
    session.SetFinishShowing(true, ids);
  });
  QObject::connect(&session, &TSyncSession::UpdateStatus, &loop, [&](int status, int id) {
    if (!quiet) PrintOut(QString::number(id) + ' ' + SyncStatusWord(status));
  });
  QObject::connect(&session, &TSyncSession::RecordsWritten, &loop,
                   [&](int id, qint64 rows) { written[id] += rows; });
  QObject::connect(&session, &TSyncSession::LastUpdate, &loop, [&](qint64, int id) {
    if (!quiet) PrintOut(QString::number(id) + " written " + QString::number(written.value(id)));
  });
  QObject::connect(&session, &TSyncSession::DownloadFailed, &loop, [&](int id, const QString &message) {
    PrintErr(QString::number(id) + " failed: " + message);
    downloadFailed = true;
  });
  QObject::connect(&session, &TSyncSession::AfterSync, &loop, [&](int how, const QString &message) {
    outcome = how;
    outcomeMessage = message;
    loop.quit();
  });

  const TSyncRunSetup setup = TSyncRunSetup::FromAppSettings(state.Account.username, state.Account.db, state.Folders);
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
  session.StopSyn();

  qint64 total = 0;
  for (qint64 n : written) total += n;
  if (outcome == soRefused) throw TCliError{ecRefused, outcomeMessage};
  if (outcome == soFailed) throw TCliError{ecFailed, outcomeMessage};
  if (!quiet)
    PrintOut(QStringLiteral("synchronised %1 trackers, %2 records written%3")
                 .arg(written.size()).arg(total).arg(downloadFailed ? ", some downloads failed" : ""));
  if (downloadFailed) return ecFailed;
  if (unknownTracker) return ecRefused;
  return ecDone;
}

int TrackersCommand(const QStringList &args) {
  TArgs a(args);
  if (a.Help()) return std::fputs(TrackersUsage, stdout), ecDone;
  const QString format = a.Option("--format").value_or("csv");
  a.ExpectEnd();
  if (format != "csv" && format != "json") return UsageError("unknown format: " + format, TrackersUsage);
  const TActiveState state = ActiveState();
  auto info = OpenWorkerSqlite(Schemas::InfoDatabasePath(state.AccountPath));
  const auto rows = info->ReadAll(QStringLiteral(
      "SELECT t.tid,t.unit,t.vehicle,t.driver,t.ttype,t.db,coalesce(u.lastupdate,'0') FROM trks t "
      "LEFT JOIN updatetrks u ON u.unit=t.unit ORDER BY t.vehicle"));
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
