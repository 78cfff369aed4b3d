// The search window's backup Save and Load of a historical tab of 1 M records:
// how long each takes and the longest time the user-interface thread is away
// from its event loop meanwhile (a 10 ms timer records the longest gap between
// its ticks, wall time and the thread's CPU time).
// Usage: bench_ui_backup_probe [records]   default 1000000.
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "BenchRecords.h"
#include "BenchSearchWindow.h"
#include "app/TMainForm.h"
#include "reports/forms/TSearchPanelsForm.h"
#include "storage/SharedModel.h"
#include "widgets/TStringGrid.h"

using namespace vantrel;

namespace {

constexpr int64_t Start = 1767225600;  // 2026-01-01 00:00 UTC

void WriteRecords(const QString &path, int n) {
  bench::TRecordFileWriter file(path);
  std::vector<std::string> v(8);
  for (int i = 0; i < n; ++i) {
    v = {std::to_string(i + 1),
         std::to_string(Start + int64_t(i) * 10),
         "24.4" + std::to_string(i % 997),
         "54.3" + std::to_string(i % 991),
         std::to_string((i / 40) % 3 ? 50 : 0),
         std::to_string(i % 360),
         std::to_string(1000 + i / 10),
         "1,35,9,20,0,1,0,0,0," + std::to_string(i % 2) + ",0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,3E8"};
    file.Add(v);
  }
  file.Commit();
}

double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Runs start() and the event loop until finished is set, with the probe on.
void Probed(const char *what, const std::function<void()> &start, const bool &finished) {
  QElapsedTimer sinceTick, whole;
  double longest = 0, longestCpu = 0, lastCpu = ThreadMs();
  QTimer probe;
  probe.setInterval(10);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
    const double now = ThreadMs();
    longestCpu = std::max(longestCpu, now - lastCpu);
    lastCpu = now;
    sinceTick.restart();
  });
  whole.start();
  sinceTick.start();
  probe.start();
  start();
  while (!finished) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  probe.stop();
  std::printf("%s: %.2f s; UI thread longest gap between 10 ms ticks: %.1f ms wall, %.1f ms CPU\n", what,
              static_cast<double>(whole.nsecsElapsed()) / 1e9, longest, longestCpu);
}

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  QTemporaryDir dir;
  WriteRecords(bench::MakeOneTrackerAccount(dir.path()) + "/trk_t1", n);
  std::printf("records: %d\n", n);
  AppSettings.AppPath = dir.path() + "/";
  AppSettings.ActiveUser.id = "uid1";
  AppSettings.ActiveUser.priv = "1";
  TTrackerObj t;
  t.id = "t1";
  t.UnitID = "u1";
  t.VehicleReg = "V1";
  t.drivername = "D1";
  t.ttype = "5";
  t.users = "uid1";
  TrackersDic.Assign({{"t1", t}});

  TMainForm main;
  auto *form = bench::AttachSearchWindow(main, dir.path());
  main.show();
  form->TrackersTypeComboBox->setCurrentIndex(1);
  QApplication::processEvents();
  form->UsersStringGrid->AddRow({"", "", "Owner", "uid1"});
  form->UsersStringGrid->SetAllChecked(true);
  form->draw_trackersList();
  form->TrackersStringGrid->SetAllChecked(true);
  form->DateTimePickerFrom->setDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
  form->DateTimePickerTo->setDateTime(QDateTime(QDate(2027, 1, 1), QTime(0, 0)));
  bool searched = false;
  QObject::connect(form, &TSearchPanelsForm::SearchFinished, [&] { searched = true; });
  form->SearchToolBarButtonClick();
  while (!searched) QApplication::processEvents(QEventLoop::WaitForMoreEvents);

  const QString path = dir.path() + "/bench.obak";
  form->ChooseBackupFile = [&](bool, const QString &) { return path; };
  bool finished = false;
  QObject::connect(form, &TSearchPanelsForm::BackupFinished, [&] { finished = true; });
  // The completion message is closed as soon as it shows (its own event loop keeps the probe ticking).
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) box->accept();
  });
  closer.start(50);
  Probed(
      "save", [&] { form->SaveToolBarButtonClick(); }, finished);
  std::printf("file: %.1f MB\n", static_cast<double>(QFileInfo(path).size()) / 1048576.0);
  finished = false;
  Probed(
      "load", [&] { form->LoadToolBarButtonClick(); }, finished);
  const TReportTabPage *page = form->TabOf("t1");
  std::printf("loaded: %d records\n", page ? page->DataRowCount() : 0);
  return 0;
}
