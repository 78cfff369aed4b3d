// The search window offscreen: a search over several trackers on the worker
// thread builds one tab per tracker whose grids hold the core report's rows;
// paging; Cancel mid-search; no second search meanwhile; the column chooser's
// lower limit; accessible names of every control; backups saved and loaded
// back in place of the open tabs, and a bad file refused with the tabs kept.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <atomic>

#include "app/TMainForm.h"
#include "options/TAPPlanguages.h"
#include "reports/DatePresets.h"
#include "reports/forms/TPrintPreviewForm.h"
#include "reports/forms/TSearchPanelsForm.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TConfigDatabase.h"
#include "storage/TConnection.h"
#include "storage/TIniFile.h"
#include "storage/TSettingsFile.h"
#include "support/OutputFiles.h"
#include "support/RecordFiles.h"
#include "ui_reports/SearchWindowFixture.h"
#include "widgets/TStringGrid.h"

// The test redraws the list itself after unticking the user, so it shows that the listed trackers
// depend on which users are ticked, not that the tick alone refreshes them.
TEST_F(SearchWindowTest, TrackersListedThroughTheCheckedUser) {
  EXPECT_EQ(form->UsersStringGrid->RowCount(), 1);
  ASSERT_EQ(form->TrackersStringGrid->RowCount(), 3);
  EXPECT_EQ(form->TrackersStringGrid->Cell(2, 0), "V1");
  form->UsersStringGrid->SetAllChecked(false);
  form->draw_trackersList();
  EXPECT_EQ(form->TrackersStringGrid->RowCount(), 0);
  // Nothing checked: the message, and no search.
  QString text;
  // The closer is armed before the click because the text is compared right after the handler
  // returns, with no waiting in between.
  CloseNextMessageBox(text);
  form->SearchToolBarButtonClick();
  EXPECT_EQ(text, Lang.messages_labels.novehicles);
  EXPECT_FALSE(form->Searching());
}

// The first search leaves three tabs, so the refusal has something to lose: the limit has to be
// checked before the old tabs are cleared.
TEST_F(SearchWindowTest, ASplitSpanBeyondTheLimitIsRefusedAndTheTabsStay) {
  CheckAllTrackers();
  form->ReportsComboBox->setCurrentIndex(1);
  EXPECT_FALSE(Search());
  ASSERT_EQ(form->OPageControl->count(), 3);
  form->SplitDataComboBox->setCurrentIndex(1);  // daily
  // Only the start is moved, so the end keeps the value the message shows. From 1800 to 2026 is
  // 226 years, well past the limit of 100.
  form->DateTimePickerFrom->setDateTime(QDateTime(QDate(1800, 1, 1), QTime(0, 0)));
  QString text;
  CloseNextMessageBox(text);
  form->SearchToolBarButtonClick();
  EXPECT_EQ(text, "A daily report covers at most 100 years; 1800-01-01 to 2026-03-02 is longer.");
  EXPECT_FALSE(form->Searching());
  EXPECT_EQ(form->OPageControl->count(), 3);
}

// The expected rows are not written out as constants. Each tracker's report is run again directly
// with the form's own choices and compared cell by cell, so this checks how the worker and the
// tabs carry the rows, not the report's arithmetic.
TEST_F(SearchWindowTest, SearchBuildsOneTabPerTrackerWithTheReportsRows) {
  CheckAllTrackers();
  for (const int kind : {0, 1}) {
    SCOPED_TRACE(kind);
    form->ReportsComboBox->setCurrentIndex(kind);
    EXPECT_FALSE(Search());
    ASSERT_EQ(form->OPageControl->count(), 3);
    // Read again for each kind, because the choices follow the report combo box that was just
    // changed.
    TReportChoices choices = form->Choices();
    for (int k = 0; k < 3; ++k) {
      auto *page = qobject_cast<TReportTabPage *>(form->OPageControl->widget(k));
      ASSERT_TRUE(page);
      const QString id = "t" + QString::number(k + 1);
      EXPECT_EQ(page->Id(), id);
      EXPECT_EQ(form->OPageControl->tabText(k), "V" + QString::number(k + 1) + " | D" + QString::number(k + 1));
      const auto direct = RunReport({id, "u" + QString::number(k + 1), "V" + QString::number(k + 1),
                                     "D" + QString::number(k + 1), "5"},
                                    choices, DirectSource());
      ASSERT_TRUE(direct);
      // The historical report (kind 0) keeps its rows in the optional Records, the running report
      // in Main. Records is dereferenced for kind 0 alone.
      const TResultGrid &want = kind == 0 ? *direct->Records : direct->Main;
      // A historical tab opens on a page of at most 10 rows, so t1 with its 25 records shows 10.
      // The running report has no pager and shows all its rows.
      const int shown = kind == 0 ? std::min(10, want.DataRowCount()) : want.DataRowCount();
      ASSERT_EQ(page->agrid->VisibleRowCount(), shown);
      // Column 0 is skipped because it shows the row number. Two mappings meet here: VisibleRow
      // turns a position on screen into a grid row, and DataRow turns a position among the
      // filtered rows into a row of the full table.
      for (int r = 0; r < shown; ++r)
        for (int c = 1; c < page->agrid->ColCount(); ++c)
          ASSERT_EQ(page->agrid->Cell(c, page->agrid->VisibleRow(r)), want.Rows.Cell(c, want.DataRow(r)))
              << r << "," << c;
      EXPECT_EQ(page->infogrid->RowCount(), static_cast<int>(direct->Info.size()));
      if (kind) {
        // The summary's first row holds the titles, which the grid does not count as a row, hence
        // the one extra.
        EXPECT_EQ(page->bgrid->RowCount() + 1, static_cast<int>(direct->Summary.size()));
      }
      EXPECT_EQ(page->pager->isVisibleTo(page), kind == 0);
    }
  }
}

// With 10 rows a page, 25 records make pages 1 to 10, 11 to 20 and 21 to 25. That gives the three
// pages and the five rows on the last one.
TEST_F(SearchWindowTest, PagerTurnsPagesOfTheHistoricalTab) {
  CheckAllTrackers();
  form->ReportsComboBox->setCurrentIndex(0);
  Search();
  TReportTabPage *page = form->TabOf("t1");  // 25 records
  ASSERT_TRUE(page);
  EXPECT_FALSE(page->PagerPrev->isEnabled());
  EXPECT_TRUE(page->PagerNext->isEnabled());
  EXPECT_EQ(page->PagerTo->text(), " 3 ");
  page->PagerLast->click();
  EXPECT_EQ(page->agrid->RowCount(), 5);
  EXPECT_EQ(page->agrid->ShownCell(0, 0), "21");  // row numbers continue across pages
  EXPECT_FALSE(page->PagerNext->isEnabled());
  EXPECT_EQ(page->PagerViewLabel->text(), " " + Lang.common_labels._view + " 21 - 25 " + Lang.common_labels._of + " 25");
  // The typed page number is confirmed with Return. Page 2 starts at record (2 - 1) * 10 + 1 = 11.
  page->PagerFrom->setText("2");
  QTest::keyClick(page->PagerFrom, Qt::Key_Return);
  EXPECT_EQ(page->agrid->ShownCell(0, 0), "11");
  // All 25 records fit on one page of 30, so both directions are disabled. The change is made from
  // page 2, which no longer exists at this size, so the pager has to fall back to the first page.
  page->PagerLimitCount->setCurrentText("30");
  EXPECT_EQ(page->agrid->RowCount(), 25);
  EXPECT_FALSE(page->PagerNext->isEnabled() || page->PagerPrev->isEnabled());
}

// A cancelled run keeps the tabs of trackers already finished and drops the one in progress: t1
// stays, t2 is interrupted and t3 gets no tab.
TEST_F(SearchWindowTest, CancelLeavesNoPartialTabAndAUsableWindow) {
  CheckAllTrackers();
  form->ReportsComboBox->setCurrentIndex(0);
  int checks = 0;
  // The hook returns true even on the call that cancels, so it is the CancelSearch request, not
  // the hook's answer, that must end the run.
  progress = [&](int64_t) {
    if (++checks == 1) form->CancelSearch();  // while the second tracker loads
    return true;
  };
  // Search() gives true for a cancelled run and false for one that ran to its end, which is why
  // the other tests expect false.
  EXPECT_TRUE(Search());
  EXPECT_EQ(form->OPageControl->count(), 1);
  EXPECT_TRUE(form->TabOf("t1"));
  EXPECT_FALSE(form->WaitingForm->isVisible());
  EXPECT_TRUE(main->SearchToolBarButton->isEnabled());
  // With the hook removed the same search runs through. Three tabs, not four, show that the new
  // results replace the one left by the cancelled run.
  progress = {};
  EXPECT_FALSE(Search());
  EXPECT_EQ(form->OPageControl->count(), 3);
}

TEST_F(SearchWindowTest, NoSecondSearchDuringASearch) {
  CheckAllTrackers();
  // Atomic because the UI thread sets it while the worker polls it.
  std::atomic<bool> blocked{false};
  progress = [&](int64_t) {
    // The worker waits here until the UI thread has tried a second search.
    QMetaObject::invokeMethod(form, [&] {
      // This block is posted to the form's thread, since widgets may be touched only there. The
      // hook itself runs on the worker.
      EXPECT_FALSE(main->SearchToolBarButton->isEnabled());
      EXPECT_TRUE(form->WaitingForm->isVisible());
      // The button is disabled, so a real click would do nothing. Calling the handler directly
      // checks that it also refuses by itself while a search runs.
      form->SearchToolBarButtonClick();
      blocked = true;
    });
    // Holding the worker here keeps the first search unfinished while the second is tried. After
    // 10 seconds without an answer the wait gives false instead of hanging the test.
    return QTest::qWaitFor([&] { return blocked.load(); }, 10000);
  };
  EXPECT_FALSE(Search());
  EXPECT_TRUE(blocked);
  EXPECT_EQ(form->OPageControl->count(), 3);
  // The count of the first run is intact, so the refused attempt neither restarted nor reset it.
  EXPECT_EQ(form->WaitingForm->VehiclesLabel->text(), "Completed 3 of 3");
}

TEST_F(SearchWindowTest, ColumnChooserRefusesFewerThanFourColumns) {
  form->ReportsComboBox->setCurrentIndex(0);
  QListWidget *list = form->ColumnsCheckListBox;
  ASSERT_GT(list->count(), 4);
  // Three ticked columns are one below the limit of four, the nearest value that must be refused.
  for (int k = 0; k < list->count(); ++k) list->item(k)->setCheckState(k < 3 ? Qt::Checked : Qt::Unchecked);
  QString text;
  CloseNextMessageBox(text);
  form->ApplySettingsBtnClick();
  EXPECT_EQ(text, QString(Lang.messages_labels.columnslimit).replace("%s", "4"));
  // A refused choice must leave no trace in the settings, so the section may not even have been
  // created.
  EXPECT_FALSE(TIniFile(folder.filePath("settings.ini")).SectionExists("columns2"));
  // Four columns are stored and applied to every tab.
  CheckAllTrackers();
  Search();
  // The first three items are still ticked from above, so this fourth tick just reaches the limit.
  list->item(3)->setCheckState(Qt::Checked);
  form->ApplySettingsBtnClick();
  const TIniFile ini(folder.filePath("settings.ini"));
  // Each default is the opposite of the expected value, so a key missing from the file fails the
  // test instead of passing by accident.
  EXPECT_TRUE(ini.ReadBool("columns2", "col3", false));
  EXPECT_FALSE(ini.ReadBool("columns2", "col4", true));
  for (int i = 0; i < form->OPageControl->count(); ++i) {
    auto *page = qobject_cast<TReportTabPage *>(form->OPageControl->widget(i));
    // Chooser items count from 0 but leave out the row number column, so item k stands for grid
    // column k + 1: item 3 is column 4, shown, and item 4 is column 5, hidden.
    EXPECT_FALSE(page->agrid->ColumnHidden(4));
    EXPECT_TRUE(page->agrid->ColumnHidden(5));
  }
}

// A search comes first so that the grids and pager inside the result tabs exist and are checked
// along with the panels.
TEST_F(SearchWindowTest, EveryControlHasAnAccessibleName) {
  CheckAllTrackers();
  Search();
  std::vector<QWidget *> roots{form->TrackersPanel, form->GeoFencePanel, form->DateTimePanel, form->SpeedPanel,
                               form->ColumnsPanel,  form->FilteringPanel, form->OPageControl,  form->WaitingForm};
  int checked = 0;
  for (QWidget *root : roots)
    for (QWidget *w : root->findChildren<QWidget *>()) {
      // The line edit inside a spin box or a combo box is left out, because the name belongs to
      // the control around it.
      const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QComboBox *>(w) ||
                           qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QAbstractItemView *>(w) ||
                           (qobject_cast<QLineEdit *>(w) && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()) &&
                            !qobject_cast<QComboBox *>(w->parentWidget()));
      // Parts of a control that take no focus (headers, a line edit's clear button) are the control's own.
      if (!control || w->focusPolicy() == Qt::NoFocus || w->objectName().startsWith("qt_")) continue;
      ++checked;
      EXPECT_FALSE(w->accessibleName().isEmpty()) << w->metaObject()->className() << " " << w->objectName().toStdString();
    }
  // Guards against an empty pass: if the panels were no longer found or the filter above dropped
  // too much, no name would be checked and the loop would still succeed.
  EXPECT_GT(checked, 40);
}

TEST_F(SearchWindowTest, PresetsHandEditsAndRibbonCaptions) {
  // Yesterday runs from midnight to midnight, so its end is today at 00:00 and not 23:59 of the
  // day before.
  form->DateChooserComboBox->setCurrentIndex(static_cast<int>(TDatePreset::Yesterday));
  const QDate today = QDate::currentDate();
  EXPECT_EQ(form->DateTimePickerFrom->dateTime(), QDateTime(today.addDays(-1), QTime(0, 0)));
  EXPECT_EQ(form->DateTimePickerTo->dateTime(), QDateTime(today, QTime(0, 0)));
  EXPECT_EQ(main->DateTimeMenuButton->text(),
            DateButtonCaption(ToDateTime(QDateTime(today.addDays(-1), QTime(0, 0))),
                              ToDateTime(QDateTime(today, QTime(0, 0)))));
  // A hand edit of one picker: Custom, the other picker unchanged.
  form->DateTimePickerFrom->setDateTime(QDateTime(today.addDays(-3), QTime(8, 0)));
  EXPECT_EQ(form->DateChooserComboBox->currentIndex(), static_cast<int>(TDatePreset::Custom));
  EXPECT_EQ(form->DateTimePickerTo->dateTime(), QDateTime(today, QTime(0, 0)));
  // The caption holds the lower and upper speed on two lines. The lower one was not touched and
  // stays 0.
  form->SpeedToEdit->setValue(120);
  EXPECT_EQ(main->SpeedMenuButton->text(), "0\r\n120");
}

TEST_F(SearchWindowTest, AClickTogglesTheClickedRowAmongEqualNames) {
  // The list lives in the ribbon's drop-down: open it as the user does.
  main->show();
  main->TrackersMenuButton->click();
  TStringGrid *grid = form->TrackersStringGrid;
  ASSERT_TRUE(QTest::qWaitFor([&] { return grid->isVisible(); }, 5000));
  // A list redraw keeps the typed quick filter in force.
  form->TrackersSearchEdit->setText("v2");
  form->draw_trackersList();
  // The filter text is in lower case and the name is V2, so the match ignores case.
  EXPECT_EQ(grid->VisibleRowCount(), 1);
  // This renames the third tracker. With the filter V1 the grid then shows rows 0 and 2 and leaves
  // out row 1, so the position on screen and the row in the table differ.
  grid->SetCell(2, 2, "V1");  // two rows named V1
  form->TrackersSearchEdit->setText("V1");
  ASSERT_EQ(grid->VisibleRowCount(), 2);
  // The model index counts the rows shown: position 1 is the second V1, which is row 2 of the
  // table.
  const QRect cell = grid->visualRect(grid->model()->index(1, 1));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
  // Finding the clicked row by its name would have ticked row 0, the first V1. Its tick must stay
  // off.
  EXPECT_FALSE(grid->Checked(0));
  EXPECT_TRUE(grid->Checked(2));
}

TEST_F(SearchWindowTest, PagerPagesTheRowsTheAlarmFilterLeaves) {
  CheckAllTrackers();
  form->ReportsComboBox->setCurrentIndex(0);
  // PX740's items: validity, input 1, input 2, output 1; output 1 "on" only.
  ASSERT_EQ(form->AlarmsCheckListBox->count(), 4);
  form->AlarmsCheckListBox->item(3)->setCheckState(Qt::Checked);
  EXPECT_EQ(form->AlarmsCheckListBox->item(3)->text(), Lang.gprs_labels.output1 + " " + Lang.common_labels._on);
  Search();
  TReportTabPage *page = form->TabOf("t1");
  ASSERT_TRUE(page);
  const TResultGrid &records = *page->Report().Records;
  // The filter does not shorten the table: Rows keeps all 25 records, while DataRowCount counts
  // the 12 that pass. Page numbers follow the second figure, so 12 rows make two pages.
  EXPECT_EQ(records.Rows.RowCount(), 25);
  EXPECT_EQ(records.DataRowCount(), 12);  // odd records only
  EXPECT_EQ(page->PagerTo->text(), " 2 ");
  page->PagerLast->click();
  ASSERT_EQ(page->agrid->RowCount(), 2);
  // The last page starts after ten filtered rows, so its two rows are positions 10 and 11 among
  // them. DataRow finds the matching records in the full table.
  for (int r = 0; r < 2; ++r)
    EXPECT_EQ(page->agrid->Cell(1, r), records.Rows.Cell(1, records.DataRow(10 + r)));
  // Row numbers count the filtered rows, not the records: the second row of the last page is 10 +
  // 2 = 12.
  EXPECT_EQ(page->agrid->ShownCell(0, 1), "12");
}

// The same criteria go once through the window and once through the separate program, and tab k is
// compared with entry k of its output. The trackers are therefore passed in the order of the tabs.
TEST_F(SearchWindowTest, TabsEqualTheCommandLinesJsonForTheSameCriteria) {
  const QString cli = Cli();
  ASSERT_TRUE(QFileInfo::exists(cli));
  ShareProgramFolderWithTheCommandLine();
  CheckAllTrackers();
  struct TCase {
    int kind;
    const char *name;
  };
  for (const TCase &c : {TCase{0, "historical"}, TCase{1, "running"}}) {
    SCOPED_TRACE(c.name);
    form->ReportsComboBox->setCurrentIndex(c.kind);
    Search();
    QProcess p;
    // The test sets no dates on the form, so the span written here must match the one the fixture
    // leaves in the pickers. Changing one without the other breaks the comparison.
    p.start(cli, {"--home", folder.path(), "report", c.name, "--tracker", "t1", "--tracker", "t2", "--tracker", "t3",
                  "--from", "2026-03-01 00:00:00", "--to", "2026-03-02 00:00:00", "--format", "json", "--out", "-"});
    ASSERT_TRUE(p.waitForFinished(60000));
    // On failure the program's error text is printed, since the exit code alone would not say what
    // went wrong.
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonArray tabs = QJsonDocument::fromJson(p.readAllStandardOutput()).object()["tabs"].toArray();
    ASSERT_EQ(tabs.size(), form->OPageControl->count());
    for (int k = 0; k < tabs.size(); ++k) {
      const QJsonObject tab = tabs[k].toObject();
      auto *page = qobject_cast<TReportTabPage *>(form->OPageControl->widget(k));
      EXPECT_EQ(form->OPageControl->tabText(k), tab["caption"].toString());
      const QJsonArray info = tab["info"].toArray();
      ASSERT_EQ(page->infogrid->RowCount(), info.size());
      // An info entry is a pair of title and value. Index 1 is the value, as is column 1 of the
      // info grid.
      for (int r = 0; r < info.size(); ++r) EXPECT_EQ(page->infogrid->Cell(1, r), info[r].toArray()[1].toString()) << r;
      // The json's main rows after its title row; the tab shows the first page of a historical report.
      const QJsonArray main = tab["main"].toArray();
      const int shown = page->agrid->VisibleRowCount();
      ASSERT_EQ(shown, c.kind == 0 ? std::min(10, int(main.size()) - 1) : int(main.size()) - 1);
      for (int r = 0; r < shown; ++r) {
        // The output's row 0 holds the titles, so row r of the tab is row r + 1 here.
        const QJsonArray row = main[r + 1].toArray();
        for (int col = 1; col < page->agrid->ColCount(); ++col)
          ASSERT_EQ(page->agrid->Cell(col, page->agrid->VisibleRow(r)), row[col].toString()) << r << "," << col;
      }
      if (c.kind) {
        const QJsonArray summary = tab["summary"].toArray();
        ASSERT_EQ(page->bgrid->RowCount() + 1, summary.size());
        // Starts at 1 for the same reason: the titles come first in the output, while the grid's
        // row 0 is already data.
        for (int r = 1; r < summary.size(); ++r)
          for (int col = 0; col < page->bgrid->ColCount(); ++col)
            EXPECT_EQ(page->bgrid->Cell(col, r - 1), summary[r].toArray()[col].toString()) << r << "," << col;
      }
    }
  }
}

TEST_F(SearchWindowTest, OnOffGridFilterAndCopy) {
  CheckAllTrackers();
  form->ReportsComboBox->setCurrentIndex(1);  // running and parking
  Search();
  TReportTabPage *page = form->TabOf("t3");
  ASSERT_TRUE(page);
  const int all = page->agrid->VisibleRowCount();
  // The strict comparisons further down need a tab with both on-rows and off-rows, otherwise the
  // filter would have nothing to remove.
  ASSERT_GT(all, 2);
  ASSERT_EQ(form->FilterComboBox->count(), 3);
  form->OPageControl->setCurrentWidget(page);
  form->FilterComboBox->setCurrentIndex(1);  // on-rows
  form->ApplyBtnClick();
  const int on = page->agrid->VisibleRowCount();
  EXPECT_GT(on, 0);
  EXPECT_LT(on, all);
  // Column 1 holds the state in the same words as the filter's entry, so the texts can be compared
  // directly.
  for (int r = 0; r < on; ++r) EXPECT_EQ(page->agrid->Cell(1, page->agrid->VisibleRow(r)), form->FilterComboBox->itemText(1));
  // Entry 0 means no filter. Getting the full count back shows that filtering hides rows and does
  // not delete them.
  form->FilterComboBox->setCurrentIndex(0);
  form->ApplyBtnClick();
  EXPECT_EQ(page->agrid->VisibleRowCount(), all);
  // The context menu's copy gives the selected cells as shown.
  page->agrid->SelectRow(0);
  // The action's object name ends with the id of its tab, here t3.
  QAction *copy = page->agrid->findChild<QAction *>("Copy1t3");
  ASSERT_TRUE(copy);
  copy->trigger();
  // The copied cells are separated by tabs and include the row number as field 0, so field 1 is
  // column 1. value() gives an empty text if there are fewer fields, which fails the check without
  // crashing.
  EXPECT_EQ(QApplication::clipboard()->text().split('\t').value(1), page->agrid->ShownCell(1, 0));
}

TEST_F(SearchWindowTest, SavedTabsLoadBackOnPageOneWithTheirTypeReportAndColumns) {
  CheckAllTrackers();
  form->ReportsComboBox->setCurrentIndex(0);
  Search();
  // A hidden column stays hidden: the file keeps every column, the chooser hides it again.
  form->ColumnsCheckListBox->item(1)->setCheckState(Qt::Unchecked);
  form->ApplySettingsBtnClick();
  form->OPageControl->setCurrentIndex(0);
  ASSERT_TRUE(form->SaveToolBarButton->isEnabled());
  // Given without an extension on purpose: saving has to add .obak itself, and no file may appear
  // under the bare name.
  const QString chosen = folder.path() + "/saved";
  // Stands in for the file dialog and answers at once through done. One function serves both ways:
  // a save gets the bare name, a load the full one.
  form->ChooseBackupFile = [&](bool save, const QString &suggested, const std::function<void(const QString &)> &done) {
    EXPECT_TRUE(suggested.startsWith("OperationData_") || !save);
    done(save ? chosen : chosen + ".obak");
  };
  QString message;
  ASSERT_TRUE(RunBackup(form, &TSearchPanelsForm::SaveToolBarButtonClick, &message));
  EXPECT_EQ(message, Lang.messages_labels.backupsaved);
  ASSERT_TRUE(QFileInfo::exists(chosen + ".obak"));
  EXPECT_FALSE(QFileInfo::exists(chosen));

  // Other tabs and another type on screen; the load replaces them.
  form->ReportsComboBox->setCurrentIndex(1);
  Search();
  // The type is moved away from the saved one, so that finding index 1 after the load proves it
  // came from the file.
  form->TrackersTypeComboBox->setCurrentIndex(0);
  form->draw_trackersList();
  ASSERT_TRUE(RunBackup(form, &TSearchPanelsForm::LoadToolBarButtonClick));
  EXPECT_EQ(TabCaptions(form->OPageControl), (QStringList{"V1 | D1", "V2 | D2", "V3 | D3"}));
  EXPECT_EQ(form->TrackersTypeComboBox->currentIndex(), 1);
  EXPECT_EQ(form->ReportsComboBox->currentIndex(), 0);
  TReportTabPage *page = form->TabOf("t2");  // found by its tracker id through the account data
  ASSERT_TRUE(page);
  EXPECT_EQ(page->Report().Criteria.VehicleReg, "V2");
  EXPECT_EQ(page->Report().RecordsCount, 20000);
  EXPECT_EQ(page->agrid->RowCount(), 10);
  EXPECT_EQ(page->PagerFrom->text(), "1");
  // 20000 records at 10 a page make 2000 pages.
  EXPECT_EQ(page->PagerTo->text(), " 2000 ");
  EXPECT_EQ(page->agrid->ShownCell(0, 0), "1");
  // Chooser item 1 is grid column 2, the one unticked before saving.
  EXPECT_TRUE(page->agrid->ColumnHidden(2));
  EXPECT_FALSE(page->agrid->ColumnHidden(1));
  EXPECT_EQ(page->infogrid->Cell(1, 3), "V2");
}

TEST_F(SearchWindowTest, LoadedOnOffTabsFilterTheirRows) {
  CheckAllTrackers();
  form->ReportsComboBox->setCurrentIndex(1);
  Search();
  const int all = form->TabOf("t3")->agrid->VisibleRowCount();
  // This path already ends in .obak, and the same path serves both save and load, so saving must
  // not add the extension a second time.
  const QString path = folder.path() + "/onoff.obak";
  form->ChooseBackupFile = [&](bool, const QString &, const std::function<void(const QString &)> &done) { done(path); };
  QString message;
  ASSERT_TRUE(RunBackup(form, &TSearchPanelsForm::SaveToolBarButtonClick, &message));
  ASSERT_TRUE(RunBackup(form, &TSearchPanelsForm::LoadToolBarButtonClick));
  TReportTabPage *page = form->TabOf("u3");  // on/off tabs are known by their unit
  ASSERT_TRUE(page);
  EXPECT_EQ(page->agrid->VisibleRowCount(), all);
  form->OPageControl->setCurrentWidget(page);
  form->FilterComboBox->setCurrentIndex(2);  // off-rows
  form->ApplyBtnClick();
  const int off = page->agrid->VisibleRowCount();
  // Strictly between none and all: a filter that does nothing and one that hides everything both
  // fail.
  EXPECT_GT(off, 0);
  EXPECT_LT(off, all);
  for (int r = 0; r < off; ++r) EXPECT_EQ(page->agrid->Cell(1, page->agrid->VisibleRow(r)), form->FilterComboBox->itemText(2));
}

TEST_F(SearchWindowTest, ABadBackupIsRefusedAndTheOpenTabsStay) {
  CheckAllTrackers();
  form->ReportsComboBox->setCurrentIndex(1);
  Search();
  const QStringList before = TabCaptions(form->OPageControl);
  QFile bad(folder.path() + "/bad.obak");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // The text begins with the signature of a ZIP archive, so a look at the first four bytes would
  // accept it. The refusal has to come from trying to read the rest.
  bad.write("PK\x03\x04 not really an archive");
  // Closed before the load so that the bytes are on disk when the file is opened again.
  bad.close();
  form->ChooseBackupFile = [&](bool, const QString &, const std::function<void(const QString &)> &done) {
    done(bad.fileName());
  };
  QString message;
  EXPECT_FALSE(RunBackup(form, &TSearchPanelsForm::LoadToolBarButtonClick, &message));
  // The message names the file without its folder and then gives the reason.
  EXPECT_TRUE(message.startsWith("bad.obak was not loaded: ") && message.contains("not a backup file"))
      << message.toStdString();
  EXPECT_EQ(TabCaptions(form->OPageControl), before);
  // The controls must come back after a failed load too, or the window could not be used again.
  EXPECT_TRUE(form->LoadToolBarButton->isEnabled());
  EXPECT_TRUE(main->SearchToolBarButton->isEnabled());
}

TEST_F(SearchWindowTest, WorkbookAndPrintPreviewOfTheTabsAsShown) {
  CheckAllTrackers();
  form->ReportsComboBox->setCurrentIndex(0);
  EXPECT_FALSE(form->ExportToExcelToolBarButton->isEnabled());
  // Any image will do here. It only has to be present so that the search can be seen to drop it.
  form->FChartImage = QImage(20, 20, QImage::Format_RGB32);
  Search();
  EXPECT_TRUE(form->FChartImage.isNull());  // a chart of the earlier tabs is gone with them
  TReportTabPage *page = form->TabOf("t1");  // 25 records, 10 a page
  ASSERT_TRUE(page);
  form->OPageControl->setCurrentWidget(page);
  EXPECT_TRUE(form->ExportToExcelToolBarButton->isEnabled());
  EXPECT_TRUE(form->PrintPreviewToolBarButton->isEnabled());
  // Leaving the first page matters: the checks below tell an export of the page on screen from one
  // of the first ten records or of all 25.
  page->PagerNext->click();  // records 11 to 20

  const QString book = folder.filePath("out.xlsx");
  form->ExportToExcelToolBarButton->click();
  EXPECT_EQ(SaveAs(main.get(), folder.filePath("out")), Lang.messages_labels.exportcompleted);  // ".xlsx" added
  const QJsonArray sheets = test::ReadWorkbook(book)["sheets"].toArray();
  ASSERT_EQ(sheets.size(), 3);
  EXPECT_EQ(sheets[2].toObject()["name"].toString(), "V3 | D3");
  const QJsonObject first = sheets[0].toObject();
  // Titles are in row 3 and data starts in row 4, so the ten rows of the page fill A4 to A13 and
  // A14 must be empty. Sheet column A is grid column 1, as the row number is not exported.
  EXPECT_EQ(test::CellText(first, "A3"), page->agrid->ColumnTitle(1));
  EXPECT_EQ(test::CellText(first, "A4"), page->agrid->ShownCell(1, 0));
  EXPECT_EQ(test::CellText(first, "A13"), page->agrid->ShownCell(1, 9));
  EXPECT_EQ(test::CellText(first, "A14"), "");

  form->PrintPreviewToolBarButton->click();
  TPrintPreviewForm *preview = nullptr;
  // The preview does not have to exist when the click returns, so it is looked up by name for up
  // to 10 seconds. The lambda also stores the pointer it finds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (preview = main->findChild<TPrintPreviewForm *>("PrintPreviewForm")); }, 10000));
  EXPECT_FALSE(preview->PageView->pixmap().isNull());
  EXPECT_EQ(preview->PageCountLabel->text(), "/ " + QString::number(preview->Report().PageCount()));
  const QString pdf = folder.filePath("page.pdf");
  preview->PdfButton->click();
  EXPECT_EQ(SaveAs(preview, pdf), Lang.messages_labels.exportcompleted);
  // The text is read back from the finished file, so the checks cover what was written and not
  // just what the preview shows.
  const QString text = test::PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Page 1/%1").arg(preview->Report().PageCount())));
  for (int r = 0; r < 10; ++r) EXPECT_TRUE(text.contains(page->agrid->ShownCell(1, r))) << r;
  preview->close();
}
