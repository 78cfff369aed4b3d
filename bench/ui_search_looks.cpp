// Not a timing: the search window's result tabs drawn offscreen into PNG
// files for a look by eye (a historical tab and a running/parking tab with a
// daily split), in the language file given.
// Usage: bench_ui_search_looks OUTDIR [LANGUAGE_FILE]
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTabWidget>
#include <cstdio>

#include "app/TMainForm.h"
#include "options/LanguageFiles.h"
#include "options/TAPPlanguages.h"
#include "options/TTranslationRegistry.h"
#include "reports/forms/TSearchPanelsForm.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TConnection.h"
#include "BenchRecords.h"
#include "BenchSearchWindow.h"
#include "widgets/TStringGrid.h"

using namespace vantrel;

namespace {

constexpr int64_t Start = 1772323200;  // 2026-03-01 00:00 UTC

// Writes n records two minutes apart, standing for 30 records (an hour) and then moving for 60.
// The seed shifts that cycle: with 11 the file opens with 19 standing records, with 22 only 8, so
// the two trackers differ.
void WriteRecords(const QString &path, int n, int seed) {
  bench::TRecordFileWriter file(path);
  double odo = 1000;
  std::vector<std::string> v(8);
  for (int i = 0; i < n; ++i) {
    const bool moving = ((i + seed) / 30) % 3 != 0;
    const int speed = moving ? 30 + (i * 7 + seed) % 60 : 0;
    // The 120 is the spacing of the records in seconds and must match the time step below; at
    // speed 60 a record adds 2 to the odometer, and standing adds nothing.
    odo += speed * 120 / 3600.0;
    // The decimals are joined on as text, so the added 1000 keeps them four digits long: 24.41000
    // up to 24.41996. Without it, i = 5 and i = 50 would both read as 24.45.
    v = {std::to_string(i + 1), std::to_string(Start + int64_t(i) * 120), "24.4" + std::to_string(1000 + i % 997),
         "54.3" + std::to_string(1000 + i % 991), std::to_string(speed), std::to_string(i % 360),
         std::to_string(odo), "1,35,9,20,0,1,0,0,0," + std::to_string((i / 7) % 2) + ",0,0,0,0,0,0,0,1," +
                                  (moving ? "1" : "0") + ",0,0,0,0,0,0,3E8"};
    file.Add(v);
  }
  file.Commit();
}

}  // namespace

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  if (argc < 2) return std::fputs("usage: bench_ui_search_looks OUTDIR [LANGUAGE_FILE]\n", stderr), 2;
  const QString out = argv[1], language = argc > 2 ? argv[2] : QString();
  QDir().mkpath(out);
  if (!language.isEmpty()) LoadLanguageFile(language, Lang, AppSettings.RightToLeft);
  // The language file's base name goes into each picture's name, so runs in several languages can
  // share one OUTDIR.
  const QString tag = language.isEmpty() ? "English" : QFileInfo(language).baseName();

  QTemporaryDir dir;
  const QString account = dir.path() + "/acc";
  QDir().mkpath(account);
  TMDDic<QString, TTrackerObj>::TDictionary trackers;
  {
    const auto info = TConnection::Sqlite(account + "/info");
    info->Connect(true);
    info->InsertData(Schemas::CreateTrks);
    for (int k = 1; k <= 2; ++k) {
      const QString id = "t" + QString::number(k);
      // The db column names the record file written just below, and the TTrackerObj repeats the
      // row's values, so the two must be changed together.
      info->InsertData("insert into trks (tid,unit,vehicle,driver,ttype,db,speedlimit,mileage,img,inputs) "
                       "values (?,?,?,?,'5',?,'80','0','','')",
                       {id, "u" + id, k == 1 ? "ABC 123" : "XYZ 987", k == 1 ? "Sami" : "Nora", "trk_" + id});
      WriteRecords(account + "/trk_" + id, 2000, k * 11);
      TTrackerObj t;
      t.id = id;
      t.UnitID = "u" + id;
      t.VehicleReg = k == 1 ? "ABC 123" : "XYZ 987";
      t.drivername = k == 1 ? "Sami" : "Nora";
      t.ttype = "5";
      // The same uid1 is the active user's id and the id in the user row added to the grid further
      // down.
      t.users = "uid1";
      trackers.insert(id, t);
    }
  }
  TrackersDic.Assign(trackers);
  AppSettings.AppPath = dir.path() + "/";
  AppSettings.ActiveUser.id = "uid1";
  AppSettings.ActiveUser.priv = "1";

  TMainForm main;
  auto *form = bench::AttachSearchWindow(main, dir.path());
  main.resize(1280, 800);
  main.show();
  TranslationAll();
  form->TrackersTypeComboBox->setCurrentIndex(1);
  QApplication::processEvents();
  form->UsersStringGrid->AddRow({"", "", "Owner", "uid1"});
  form->UsersStringGrid->SetAllChecked(true);
  form->draw_trackersList();
  form->TrackersStringGrid->SetAllChecked(true);
  form->DateTimePickerFrom->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
  // Three calendar days, the last cut at noon, although the records run on to 18:38 UTC on 3 March
  // (1999 * 120 s after Start).
  form->DateTimePickerTo->setDateTime(QDateTime(QDate(2026, 3, 3), QTime(12, 0)));

  auto search = [&](int kind, const QString &name) {
    form->ReportsComboBox->setCurrentIndex(kind);
    if (kind) form->SplitDataComboBox->setCurrentIndex(1);  // daily
    bool done = false;
    // Connected before the click so that the signal cannot be missed, and disconnected after the
    // wait because the handler refers to this call's local done.
    const auto c = QObject::connect(form, &TSearchPanelsForm::SearchFinished, [&] { done = true; });
    form->SearchToolBarButtonClick();
    while (!done) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(c);
    // Brings the first tab forward and lets pending events run, so that the grab shows it laid
    // out.
    form->OPageControl->setCurrentIndex(0);
    QApplication::processEvents();
    const QString file = out + "/" + name + "-" + tag + ".png";
    main.grab().save(file);
    std::printf("%s\n", qPrintable(file));
  };
  search(0, "historical");
  search(1, "running");
  return 0;
}
