// The search window over one tracker holding 1 M records: the longest time
// the user-interface thread is away from its event loop while the search
// runs on its worker (a 10 ms timer records the longest gap between ticks),
// and how long a page turn of the resulting historical tab takes.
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
#include <ctime>
#include <vector>

#include "BenchStats.h"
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
  QApplication app(argc, argv);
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

  // The probe: the longest gap between ticks of a 10 ms timer on this thread.
  QElapsedTimer sinceTick, whole;
  double longest = 0, longestCpu = 0, lastCpu = 0;
  int ticks = 0;
  auto threadMs = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
  };
  QTimer probe;
  probe.setInterval(10);
  QObject::connect(&probe, &QTimer::timeout, [&] {
    longest = std::max(longest, sinceTick.nsecsElapsed() / 1e6);
    const double now = threadMs();
    longestCpu = std::max(longestCpu, now - lastCpu);
    lastCpu = now;
    sinceTick.restart();
    ++ticks;
  });
  bool done = false;
  QObject::connect(form, &TSearchPanelsForm::SearchFinished, [&] { done = true; });
  whole.start();
  sinceTick.start();
  lastCpu = threadMs();
  probe.start();
  form->SearchToolBarButtonClick();
  while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  probe.stop();
  TReportTabPage *page = form->TabOf("t1");

  std::printf(
      "search: %.2f s, %d rows; UI thread longest gap between 10 ms ticks: %.1f ms wall, %.1f ms CPU (%d ticks)\n",
      whole.nsecsElapsed() / 1e9, page ? page->DataRowCount() : 0, longest, longestCpu, ticks);
  if (!page) return 1;

  // Page turns: the time from the click until its events are processed, as wall
  // time and as this thread's CPU time (on a loaded machine the wall time also
  // holds the time the thread waited for a core).
  std::vector<double> turns, cpu;
  auto turn = [&](QToolButton *b) {
    QElapsedTimer t;
    t.start();
    const double c = threadMs();
    b->click();
    QApplication::processEvents();
    turns.push_back(t.nsecsElapsed() / 1e6);
    cpu.push_back(threadMs() - c);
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
  return 0;
}
