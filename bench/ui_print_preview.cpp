// The print preview of an on/off report (running and parking, daily split)
// over one tracker's records, driven through the search window: time from the
// click until the first page is shown, the time of a turn to the last page,
// and the resident memory the preview adds. With a shot folder (run under
// Xvfb) it also saves screenshots of the preview's first two pages.
// Usage: bench_ui_print_preview [records [shot-folder]]   records default 1000000.
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>

#include "BenchStats.h"
#include "BenchRecords.h"
#include "BenchSearchWindow.h"
#include "app/TMainForm.h"
#include "reports/forms/TPrintPreviewForm.h"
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
    const bool moving = (i / 40) % 3 != 0;
    v = {std::to_string(i + 1),
         std::to_string(Start + int64_t(i) * 10),
         "24.4" + std::to_string(i % 997),
         "54.3" + std::to_string(i % 991),
         std::to_string(moving ? 50 : 0),
         std::to_string(i % 360),
         std::to_string(1000 + i / 10),
         "1,35,9,20,0,1,0,0,0," + std::to_string(moving ? 1 : 0) + ",0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,3E8"};
    file.Add(v);
  }
  file.Commit();
}

}  // namespace

int main(int argc, char **argv) {
  const QString shots = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
  if (shots.isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  QTemporaryDir dir;
  const QString account = bench::MakeOneTrackerAccount(dir.path());
  WriteRecords(account + "/trk_t1", n);

  AppSettings.AppPath = dir.path() + "/";
  bench::SignInOwnerOfT1();

  TMainForm main;
  auto *form = bench::AttachSearchWindow(main, dir.path());
  main.resize(1280, 800);
  main.show();
  form->TrackersTypeComboBox->setCurrentIndex(1);
  QApplication::processEvents();
  form->UsersStringGrid->AddRow({"", "", "Owner", "uid1"});
  form->UsersStringGrid->SetAllChecked(true);
  form->draw_trackersList();
  form->TrackersStringGrid->SetAllChecked(true);
  form->ReportsComboBox->setCurrentIndex(1);    // running and parking
  form->SplitDataComboBox->setCurrentIndex(1);  // daily
  form->DateTimePickerFrom->setDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
  // To the midnight after the last record: one summary row a day of records.
  form->DateTimePickerTo->setDateTime(QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addDays((int64_t(n) * 10) / 86400 + 1));
  bool done = false;
  QObject::connect(form, &TSearchPanelsForm::SearchFinished, [&] { done = true; });
  form->SearchToolBarButtonClick();
  while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  TReportTabPage *page = form->TabOf("t1");
  if (!page) return 1;

  const double before = bench::RssMB();
  QElapsedTimer t0;
  t0.start();
  form->PrintPreviewToolBarButton->click();
  TPrintPreviewForm *preview = nullptr;
  while (!(preview = main.findChild<TPrintPreviewForm *>("PrintPreviewForm")))
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  QApplication::processEvents();
  const double first = t0.nsecsElapsed() / 1e9;
  const double afterFirst = bench::RssMB();
  t0.restart();
  preview->LastButton->click();
  QApplication::processEvents();
  const double last = t0.nsecsElapsed() / 1e6;
  std::printf(
      "on/off tab of %d rows: preview of %d pages, first page shown %.3f s after the click (budget 1 s), "
      "last page %.1f ms; resident memory +%.1f MB at the first page, +%.1f MB after the last\n",
      page->DataRowCount(), preview->Report().PageCount(), first, last, afterFirst - before, bench::RssMB() - before);
  if (!shots.isEmpty()) {
    preview->resize(1200, 860);
    for (int k = 0; k < 2; ++k) {
      preview->ShowPage(k);
      preview->raise();
      preview->activateWindow();
      QElapsedTimer settle;
      settle.start();
      while (settle.elapsed() < 800) QApplication::processEvents(QEventLoop::AllEvents, 50);
      QApplication::primaryScreen()->grabWindow(0).save(shots +
                                                        QStringLiteral("/11b-print-preview-onoff-%1.png").arg(k + 1));
    }
  }
  return 0;
}
