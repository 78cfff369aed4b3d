// The search window's backup Save and Load of a historical tab of 1 M records:
// how long each takes and the UI-thread probe's figures meanwhile
// (BenchProbe.h), three times each.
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
#include <functional>
#include <vector>

#include "BenchProbe.h"
#include "BenchStats.h"
#include "BenchRecords.h"
#include "BenchSearchWindow.h"
#include "app/TMainForm.h"
#include "reports/forms/TSearchPanelsForm.h"
#include "storage/SharedModel.h"
#include "widgets/TStringGrid.h"

using namespace vantrel;

namespace {

// Runs start() and the event loop until finished is set, in the probe's phase what.
void Probed(bench::TUiProbe &probe, const char *what, const std::function<void()> &start, bool &finished) {
  QElapsedTimer whole;
  whole.start();
  finished = false;
  probe.Phase(what);
  start();
  while (!finished) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  probe.Stop();
  std::printf("%s: %.2f s\n", what, static_cast<double>(whole.nsecsElapsed()) / 1e9);
}

}  // namespace

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  bench::TProbedApplication app(argc, argv);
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
  form->ChooseBackupFile = [&](bool, const QString &, const std::function<void(const QString &)> &done) { done(path); };
  bool finished = false;
  QObject::connect(form, &TSearchPanelsForm::BackupFinished, [&] { finished = true; });
  // The completion message is closed as soon as it shows (its own event loop keeps the probe ticking).
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) box->accept();
  });
  closer.start(50);
  bench::TUiProbe probe(QStringLiteral("backup %1 records").arg(n));
  for (int run = 0; run < 3; ++run) {
    Probed(probe, "save", [&] { form->SaveToolBarButtonClick(); }, finished);
    std::printf("file: %.1f MB\n", static_cast<double>(QFileInfo(path).size()) / 1048576.0);
    Probed(probe, "load", [&] { form->LoadToolBarButtonClick(); }, finished);
    const TReportTabPage *page = form->TabOf("t1");
    std::printf("loaded: %d records\n", page ? page->DataRowCount() : 0);
  }
  probe.Summary();
  return 0;
}
