#pragma once
// The search window offscreen over three PX740 trackers of the signed-in owner
// (t1: 25 records, t2: 20000, t3: 75, every 2 s from 1 March 2026 00:00), the
// span 1 to 2 March; shared by the search window's test files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/TMainForm.h"
#include "options/TAPPlanguages.h"
#include "reports/forms/TSearchPanelsForm.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TConfigDatabase.h"
#include "storage/TConnection.h"
#include "storage/TSettingsFile.h"
#include "support/RecordFiles.h"
#include "widgets/TStringGrid.h"

using namespace vantrel;
using vantrel::test::TStoredRecord;

// Outside an unnamed namespace: every file of the suite must see one fixture class.
inline int64_t At(int hour) {
  return DateTimeToUnixSeconds(EncodeDateTime(2026, 3, 1, hour));
}

class SearchWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    test::SignInOwner(folder.path());
    const QString account = test::WriteAccountFolder(folder.path(), "acc1",
                                                     {{"t1", "u1", "V1", "D1", "5", "trk_t1", "100", "0", "", ""},
                                                      {"t2", "u2", "V2", "D2", "5", "trk_t2", "100", "0", "", ""},
                                                      {"t3", "u3", "V3", "D3", "5", "trk_t3", "100", "0", "", ""}});
    TMDDic<QString, TTrackerObj>::TDictionary trackers;
    for (int k = 1; k <= 3; ++k) {
      std::vector<TStoredRecord> records;
      const int n = k == 2 ? 20000 : 25 * k;  // the second holds enough for several progress checks
      for (int i = 0; i < n; ++i) {
        TStoredRecord r;
        r.time = At(0) + i * 2;
        r.speed = (i / 5) % 2 ? "40" : "0";
        r.mileage = QString::number(i);
        r.data = QStringLiteral("1,35,9,20,0,1,0,0,0,%1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0").arg(i % 2);
        records.push_back(r);
      }
      const TTrackerObj t = test::OwnerTracker(k);
      test::WriteRecords(account + "/trk_" + t.id, records);
      trackers.insert(t.id, t);
    }
    TrackersDic.Assign(trackers);
    test::OpenOwnerInfo(account);

    main = std::make_unique<TMainForm>();
    form = new TSearchPanelsForm(main.get());
    form->HaveDataFolders = [] { return true; };
    const QString dataFolder = folder.path();
    form->SourceProvider = [this, dataFolder, account] {
      TReportSource s;
      s.AccountDb = "acc1";
      s.DataFolders = {dataFolder};
      s.InfoPath = account + "/info";
      s.Progress = progress;
      return s;
    };
    form->Attach(main.get());
    form->TrackersTypeComboBox->setCurrentIndex(1);  // PX740
    form->draw_usersList();
    form->draw_trackersList();
    form->DateTimePickerFrom->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    form->DateTimePickerTo->setDateTime(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    // The list redraw the type change queued runs now, not in the middle of a test.
    QCoreApplication::processEvents();
    form->draw_trackersList();
  }
  void TearDown() override {
    main.reset();
    test::SignOutOwner();
  }
  void CheckAllTrackers() {
    ASSERT_EQ(form->TrackersStringGrid->RowCount(), 3);
    form->TrackersStringGrid->SetAllChecked(true);
  }
  // Runs a search to its end.
  bool Search() {
    bool done = false, cancelled = false;
    const auto c = QObject::connect(form, &TSearchPanelsForm::SearchFinished, [&](bool x) {
      done = true;
      cancelled = x;
    });
    form->SearchToolBarButtonClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    QObject::disconnect(c);
    return cancelled;
  }
  // The program folder the window runs in, as the command line reads it: UTC,
  // fuel 0.5 l/km at 2 a litre, the account signed in, the data folder listed.
  void ShareProgramFolderWithTheCommandLine() {
    TSettingsFile settings(TSettingsFile::FileNameIn(AppSettings.AppPath));
    settings.SetTimeZoneHours(0);
    settings.SetLkm(0.5);
    settings.SetCost(2);
    TConfigDatabase config(TConfigDatabase::FileNameIn(AppSettings.AppPath));
    config.Connection().InsertData(
        "insert into Login_tbl (username,password,company,main,priv,db,active) values (?,?,?,?,?,?,1)",
        {"user1", "x", "Co", "0", "1", "acc1"});
    ASSERT_TRUE(config.AddFolder(folder.path()));
    InfoConnection->InsertData(Schemas::CreateGf);
  }
  static QString Cli() { return QFileInfo("/proc/self/exe").canonicalPath() + "/../vantrel-cli"; }
  TReportSource DirectSource() const {
    TReportSource s = form->SourceProvider();
    s.Progress = {};
    s.Lang = LangSnapshot(Lang);
    return s;
  }

  QTemporaryDir folder;
  std::unique_ptr<TMainForm> main;
  TSearchPanelsForm *form = nullptr;
  TRowProgress progress;
};

// Closes the next modal message box and keeps its text.
inline void CloseNextMessageBox(QString &text) {
  QTimer::singleShot(0, [&text] {
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box) return CloseNextMessageBox(text);
    text = box->text();
    box->accept();
  });
}

// Runs a backup save or load to its end; returns its success. A save that
// succeeds and a load that fails show a message: it is closed and kept.
inline bool RunBackup(TSearchPanelsForm *form, void (TSearchPanelsForm::*click)(), QString *message = nullptr) {
  bool done = false, ok = false;
  const auto c = QObject::connect(form, &TSearchPanelsForm::BackupFinished, [&](bool x) {
    done = true;
    ok = x;
  });
  if (message) CloseNextMessageBox(*message);
  (form->*click)();
  EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
  QObject::disconnect(c);
  return ok;
}

inline QStringList TabCaptions(const QTabWidget *tabs) {
  QStringList out;
  for (int i = 0; i < tabs->count(); ++i) out << tabs->tabText(i);
  return out;
}

// Answers the export's save dialog with path and waits for the message that ends the export.
inline QString SaveAs(QWidget *owner, const QString &path) {
  QFileDialog *dialog = nullptr;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (dialog = owner->findChild<QFileDialog *>("ExportSaveDialog")); }, 5000));
  if (!dialog) return {};
  dialog->selectFile(path);
  QMetaObject::invokeMethod(dialog, "accept");
  QMessageBox *box = nullptr;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (box = owner->findChild<QMessageBox *>("ExportMessageBox")); }, 60000));
  if (!box) return {};
  const QString text = box->text();
  box->close();
  QCoreApplication::processEvents();
  return text;
}
