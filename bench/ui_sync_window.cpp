// The synchronisation window under load.
//   bench_ui_sync_window redraw [trackers]   redraw of the tracker list (default 10000 trackers)
//   bench_ui_sync_window sync HOME           a round started from the window against the tracking
//                                            service HOME's settings point at (vantrel-sim seed + key),
//                                            signed in as admin/demo of "Falcon Logistics"; reports the
//                                            UI-thread probe's figures of the round (BenchProbe.h).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "BenchProbe.h"
#include "app/TMainForm.h"
#include "shell/ShellSteps.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TConfigDatabase.h"
#include "storage/TConnection.h"
#include "sync/TCheckThread.h"
#include "sync/TSyncSession.h"
#include "sync/forms/TAddAccountForm.h"
#include "sync/forms/TImportDataForm.h"
#include "widgets/TStringGrid.h"

using namespace vantrel;

namespace {

// Measures the synchronisation window in one of two modes. Both set AppSettings.AppPath before
// OpenWindows builds the forms, then drive those forms through their public members and the event
// loop. Redraw fills the shared tracker dictionaries with made-up entries and times the list; Sync
// signs in, starts a round with the main form's button and counts records from the session's
// signals. A run that completes stops the sync form, deletes the main form and then calls
// RunExitSteps.
struct TWindows {
  TMainForm *Main;
  TImportDataForm *Sync;
};

TWindows OpenWindows() {
  auto *main = new TMainForm;
  auto *account = new TAddAccountForm(main);
  auto *sync = new TImportDataForm(main, account);
  main->resize(1366, 768);
  main->show();
  main->SyncHandOffs.AfterShow();
  return {main, sync};
}

int Redraw(int trackers) {
  QTemporaryDir home;
  AppSettings.AppPath = home.path() + "/";
  const QString folder = home.path() + "/data";
  QDir().mkpath(folder);
  {
    // This block ends before OpenWindows, so config and info are released before the forms start
    // reading the same home folder.
    TConfigDatabase config(TConfigDatabase::FileNameIn(AppSettings.AppPath));
    config.Connection().InsertData(
        "Insert into Login_tbl (id,username,password,company,main,priv,db,active) values "
        "(null,'u','x','c','0','1','acc',1)");
    config.AddFolder(folder);
    SetupAccountFolder(AccountFolderOf({folder}, "acc"), "acc");
    auto info = TConnection::Sqlite(Schemas::InfoDatabasePath(AccountFolderOf({folder}, "acc")));
    info->InsertData("INSERT INTO usrs (uid,username,main,priv) VALUES ('1','u','0','1')");
  }
  TWindows w = OpenWindows();
  // The first show's reload of the (empty) information database and the users list come first.
  while (w.Sync->UsersListPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  for (int i = 0; i < trackers; ++i) {
    TTrackerObj t;
    t.id = QString::number(i + 1);
    t.UnitID = QString::number(100000 + i);
    // Scatters the names so that insertion order is not name order: with 10000 trackers, i = 1
    // gives Vehicle 07919 and i = 2 gives Vehicle 05838. The zero padding makes text order match
    // number order while the numbers have at most five digits.
    t.VehicleReg = QStringLiteral("Vehicle %1").arg((i * 7919) % trackers, 5, 10, QChar('0'));
    t.drivername = QStringLiteral("Driver %1").arg(i);
    // The same value as the uid of the one row put into usrs above.
    t.users = "1";
    TrackersDic.AddOrSetValue(t.id, t);
    // Keyed by UnitID, not by id. Every third tracker, from i = 0 on, gets no entry, so the redraw
    // also meets trackers without a last update.
    if (i % 3) LastUpdatesDic.AddOrSetValue(t.UnitID, QString::number(1700000000 + i));
  }
  // Unset, non-numeric, zero and negative values all fall back to 5, so ms is never empty when the
  // median is taken.
  const int Runs = qEnvironmentVariableIntValue("BENCH_RUNS") > 0 ? qEnvironmentVariableIntValue("BENCH_RUNS") : 5;
  std::vector<double> ms;
  for (int run = 0; run < Runs; ++run) {
    QElapsedTimer t;
    t.start();
    w.Sync->draw_syncTrackersList();
    QCoreApplication::processEvents();  // the view takes the new rows
    ms.push_back(t.nsecsElapsed() / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  // With an even number of runs this takes the upper of the two middle values: 4 runs print the
  // third smallest.
  std::printf("redraw of %d trackers: median %.1f ms (min %.1f, max %.1f), %d rows listed\n", trackers,
              ms[ms.size() / 2], ms[0], ms.back(), w.Sync->SyncStringGrid->RowCount());
  w.Sync->StopForExit();
  delete w.Main;
  RunExitSteps();
  return 0;
}

int Sync(const QString &homeFolder) {
  AppSettings.AppPath = QDir(homeFolder).absolutePath() + "/";
  QTemporaryDir data;
  TWindows w = OpenWindows();
  // Sign in and add the data folder as the windows do.
  int verdict = 0;
  TCheckThread check("admin", "demo", "Falcon Logistics", false);
  QEventLoop wait;
  // Connected before Start so that an early answer is not missed. With wait as the context object
  // the lambda runs in this thread, even if the signal comes from another one.
  QObject::connect(&check, &TCheckThread::CheckDone, &wait, [&](int v, const QString &message) {
    verdict = v;
    if (v != cvAccepted) std::fprintf(stderr, "sign-in: %s\n", qPrintable(message));
    wait.quit();
  });
  check.Start();
  wait.exec();
  if (verdict != cvAccepted) return 1;
  w.Sync->LoadConfig();
  w.Sync->ActiveUsersComboBoxChange();
  w.Sync->DestEdit->setText(data.path());
  w.Sync->AddBtnClick();
  QCoreApplication::processEvents();

  qint64 records = 0;
  QObject::connect(&w.Sync->Session(), &TSyncSession::RecordsWritten, [&](int, qint64 rows) { records += rows; });
  QElapsedTimer total;
  bench::TUiProbe probe(QStringLiteral("synchronisation window"));
  QEventLoop done;
  // Queued because quit has no effect on a loop that is not running yet: if the round ended inside
  // click, a direct call would be lost and exec would wait forever.
  QObject::connect(&w.Sync->Session(), &TSyncSession::AfterSync, &done, &QEventLoop::quit, Qt::QueuedConnection);
  total.start();
  probe.Phase("round");
  w.Main->btnSync->click();
  done.exec();
  probe.Stop();
  std::printf("round from the window: %lld records, %d trackers listed, %.1f s; load average %s\n",
              static_cast<long long>(records), w.Sync->SyncStringGrid->RowCount(), total.elapsed() / 1000.0,
              qPrintable(bench::LoadAverage()));
  probe.Summary();
  w.Sync->StopForExit();
  delete w.Main;
  RunExitSteps();
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  bench::TProbedApplication app(argc, argv);
  const QStringList args = app.arguments();
  // value returns an empty string for a missing argument, so a bare call falls through to the
  // usage text and exit code 2; a refused sign-in gives 1.
  if (args.value(1) == "redraw") return Redraw(args.value(2, "10000").toInt());
  if (args.value(1) == "sync" && args.size() > 2) return Sync(args[2]);
  std::fputs("usage: bench_ui_sync_window redraw [trackers] | sync HOME\n", stderr);
  return 2;
}
