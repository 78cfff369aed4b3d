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

#include "BenchStats.h"
#include "BenchRecords.h"
#include "BenchSearchWindow.h"
#include "app/TMainForm.h"
#include "reports/forms/TSearchPanelsForm.h"
#include "storage/SharedModel.h"
#include "widgets/TStringGrid.h"

using namespace vantrel;

namespace {

// Runs start() and the event loop until finished is set, with the probe on.
void Probed(const char *what, const std::function<void()> &start, const bool &finished) {
  QElapsedTimer sinceTick, whole;
  double longest = 0, longestCpu = 0, lastCpu = bench::ThreadCpuMs();
  QTimer probe;
  probe.setInterval(10);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
    const double now = bench::ThreadCpuMs();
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
  bench::WriteTenSecondRecords(bench::MakeOneTrackerAccount(dir.path()) + "/trk_t1", n);
  std::printf("records: %d\n", n);
  AppSettings.AppPath = dir.path() + "/";
  bench::SignInOwnerOfT1();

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
