// The search window over one tracker holding 1 M records: the UI-thread
// probe's figures (BenchProbe.h) while the search runs on its worker, how long
// a page turn of the resulting historical tab takes, and the probe's figures
// of page turns clicked one per event.
// Usage: bench_ui_search_probe [records]   default 1000000.
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchProbe.h"
#include "BenchStats.h"
#include "BenchWait.h"
#include "app/TMainForm.h"
#include "reports/forms/TSearchPanelsForm.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TConnection.h"
#include "BenchRecords.h"
#include "BenchSearchWindow.h"
#include "widgets/TStringGrid.h"

using namespace vantrel;

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  bench::TProbedApplication app(argc, argv);
  const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
  QTemporaryDir dir;
  const QString account = bench::MakeOneTrackerAccount(dir.path());
  bench::WriteTenSecondRecords(account + "/trk_t1", n);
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

  bench::TUiProbe probe(QStringLiteral("search %1 records").arg(n));
  bool done = false;
  QObject::connect(form, &TSearchPanelsForm::SearchFinished, [&] { done = true; });
  TReportTabPage *page = nullptr;
  for (int run = 0; run < 3; ++run) {  // each search replaces the tabs of the one before
    QElapsedTimer whole;
    whole.start();
    done = false;
    probe.Phase("search");
    form->SearchToolBarButtonClick();
    while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    probe.Stop();
    page = form->TabOf("t1");
    std::printf("search: %.2f s, %d rows\n", whole.nsecsElapsed() / 1e9, page ? page->DataRowCount() : 0);
  }
  if (!page) return 1;

  // Page turns: the time from the click until its events are processed, as wall
  // time and as this thread's CPU time (on a loaded machine the wall time also
  // holds the time the thread waited for a core).
  std::vector<double> turns, cpu;
  auto turn = [&](QToolButton *b) {
    QElapsedTimer t;
    t.start();
    const double c = bench::ThreadCpuMs();
    b->click();
    QApplication::processEvents();
    turns.push_back(t.nsecsElapsed() / 1e6);
    cpu.push_back(bench::ThreadCpuMs() - c);
  };
  page->PagerLimitCount->setCurrentText("50");
  for (int i = 0; i < 100; ++i) turn(page->PagerNext);
  turn(page->PagerLast);
  for (int i = 0; i < 100; ++i) turn(page->PagerPrev);
  turn(page->PagerFirst);
  std::sort(turns.begin(), turns.end());
  std::printf("page turns at %d rows (50 a page): median %.2f ms, 90th percentile %.2f ms, longest %.2f ms over %zu turns\n",
              page->DataRowCount(), bench::Median(turns), turns[turns.size() * 9 / 10], turns.back(), turns.size());
  std::sort(cpu.begin(), cpu.end());
  std::printf("page turns, UI thread CPU time: median %.2f ms, longest %.2f ms\n", bench::Median(cpu), cpu.back());
  // The same turns as the user makes them, one click per event, with the probe on.
  for (int run = 0; run < 3; ++run) {
    probe.Phase("page turns");
    for (int i = 0; i < 20; ++i) {
      QToolButton *b = i < 10 ? page->PagerNext : page->PagerPrev;
      QTimer::singleShot(0, b, &QToolButton::click);
      bench::RunUntil([] { return false; }, 30, 5);
    }
    QTimer::singleShot(0, page->PagerLast, &QToolButton::click);
    bench::RunUntil([] { return false; }, 30, 5);
    QTimer::singleShot(0, page->PagerFirst, &QToolButton::click);
    bench::RunUntil([] { return false; }, 30, 5);
    probe.Stop();
  }
  probe.Summary();
  return 0;
}
