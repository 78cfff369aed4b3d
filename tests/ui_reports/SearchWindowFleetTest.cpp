// The fleet summary in the search window: the last entry of every type's
// report list runs on the worker over the ticked trackers and shows one tab
// holding the core summary's rows; it sorts, hides chosen columns, exports as
// shown, and a backup save refuses it plainly.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QProgressBar>
#include <QToolButton>

#include "reports/ChartSeries.h"
#include "reports/FleetSummary.h"
#include "reports/ReportKinds.h"
#include "reports/forms/TChartsForm.h"
#include "support/OutputFiles.h"
#include "ui_reports/SearchWindowFixture.h"

namespace {

std::vector<TVehicleRec> FixtureVehicles() {
  std::vector<TVehicleRec> out;
  for (int k = 1; k <= 3; ++k) {
    const QString n = QString::number(k);
    out.push_back({"t" + n, "u" + n, "V" + n, "D" + n, "5"});
  }
  return out;
}

void ChooseFleet(TSearchPanelsForm *form) {
  const int fleet = static_cast<int>(ReportList(TTrackerModel::PX740).size());
  ASSERT_EQ(form->ReportsComboBox->count(), fleet + 1);
  form->ReportsComboBox->setCurrentIndex(fleet);
  EXPECT_EQ(form->ReportsComboBox->currentText(), LangSnapshot(Lang)(u"reports_labels", u"fleet"));
}

}  // namespace

TEST_F(SearchWindowTest, FleetSummaryIsOneTabOfTheCoreSummarysRows) {
  CheckAllTrackers();
  ChooseFleet(form);
  // The fleet tab has no state filter; its columns are the summary's own.
  EXPECT_FALSE(form->GridDataFilteringGroupBox->isEnabled());
  ASSERT_EQ(form->ColumnsCheckListBox->count(), FleetShownColumns - 1);
  EXPECT_EQ(form->ColumnsCheckListBox->item(fcDistance - 1)->text(), FleetTitles(LangSnapshot(Lang))[fcDistance]);
  for (const int split : {0, 1}) {  // one segment, then daily
    SCOPED_TRACE(split);
    form->SplitDataComboBox->setCurrentIndex(split);
    if (split) form->DateTimePickerTo->setDateTime(QDateTime(QDate(2026, 3, 3), QTime(0, 0)));  // two days
    QList<int> steps;
    const auto c =
        QObject::connect(form->WaitingForm->ProgressBar1, &QProgressBar::valueChanged, [&](int v) { steps << v; });
    EXPECT_FALSE(Search());
    QObject::disconnect(c);
    EXPECT_EQ(form->WaitingForm->ProgressBar1->maximum(), 3);
    EXPECT_EQ(steps.value(steps.size() - 1), 3);  // every vehicle counted
    ASSERT_EQ(form->OPageControl->count(), 1);
    auto *page = qobject_cast<TReportTabPage *>(form->OPageControl->widget(0));
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->Report().Fleet);
    const TReportTab want = FleetSummary(FixtureVehicles(), form->Choices(), DirectSource());
    EXPECT_EQ(form->OPageControl->tabText(0), want.Caption);
    const TTextTable &rows = want.Main.Rows;
    ASSERT_EQ(rows.RowCount(), 3 * (split ? 2 : 1) + 1);  // a row per vehicle (and day), the totals
    ASSERT_EQ(page->agrid->VisibleRowCount(), rows.RowCount());
    for (int r = 0; r < rows.RowCount(); ++r)
      for (int c = 1; c < FleetColumnCount; ++c)
        ASSERT_EQ(page->agrid->Cell(c, page->agrid->VisibleRow(r)), rows.Cell(c, r)) << r << "," << c;
    EXPECT_TRUE(page->agrid->ColumnHidden(fcRowKind));
    EXPECT_EQ(page->agrid->ColumnHidden(fcDay), split == 0) << "the day shows with the daily split only";
    EXPECT_FALSE(page->pager->isVisibleTo(page));

    // The chart: a point per vehicle row of the chosen column, the totals left out.
    ASSERT_TRUE(form->ChartToolBarButton->isEnabled());
    form->ChartToolBarButton->click();
    for (const int measure : {0, 2}) {  // distance, then running hours
      form->ChartsForm->ChartsTypeComboBox->setCurrentIndex(measure);
      form->ChartsForm->CreateChartBtnClick();
      const TChartData &data = form->ChartsForm->Data();
      ASSERT_EQ(data.Series.size(), 1u);
      ASSERT_EQ(data.Series[0].Points.size(), static_cast<size_t>(rows.RowCount() - 1));
      for (int r = 0; r + 1 < rows.RowCount(); ++r) {
        const TChartPoint &p = data.Series[0].Points[static_cast<size_t>(r)];
        EXPECT_TRUE(p.Label.startsWith(rows.Cell(fcVehicle, r))) << p.Label.toStdString();
        EXPECT_DOUBLE_EQ(p.Value,
                         measure ? rows.Cell(fcRunning, r).toDouble() / 3600 : rows.Cell(fcDistance, r).toDouble());
      }
    }
    form->ChartsForm->hide();
  }
}

TEST_F(SearchWindowTest, FleetTabSortsHidesColumnsExportsAsShownAndIsNoBackup) {
  CheckAllTrackers();
  ChooseFleet(form);
  EXPECT_FALSE(Search());
  auto *page = qobject_cast<TReportTabPage *>(form->OPageControl->widget(0));
  ASSERT_TRUE(page);

  // Counts sort as numbers (as texts 75 would come before 20000); the totals row stays last.
  const QString total = LangSnapshot(Lang)(u"common_labels", u"_total");
  struct TSort {
    int col;
    Qt::SortOrder order;
    QStringList vehicles;
  };
  const TSort sorts[] = {{fcRecords, Qt::AscendingOrder, {"V1", "V3", "V2", total}},
                         {fcVehicle, Qt::DescendingOrder, {"V3", "V2", "V1", total}},
                         {fcRecords, Qt::DescendingOrder, {"V2", "V3", "V1", total}}};
  QStringList order;
  for (const TSort &sort : sorts) {
    page->agrid->SortByColumn(sort.col, sort.order);
    order.clear();
    for (int r = 0; r < 4; ++r) order << page->agrid->ShownCell(fcVehicle, r);
    EXPECT_EQ(order, sort.vehicles) << sort.col;
  }

  form->ColumnsCheckListBox->item(fcDriver - 1)->setCheckState(Qt::Unchecked);
  form->ApplySettingsBtnClick();
  EXPECT_TRUE(page->agrid->ColumnHidden(fcDriver));
  EXPECT_FALSE(page->agrid->ColumnHidden(fcCost));
  EXPECT_TRUE(page->agrid->ColumnHidden(fcRowKind));

  ASSERT_TRUE(form->ExportToExcelToolBarButton->isEnabled());
  const QString book = folder.filePath("fleet.xlsx");
  form->ExportToExcelToolBarButton->click();
  EXPECT_EQ(SaveAs(main.get(), folder.filePath("fleet")), Lang.messages_labels.exportcompleted);
  const QJsonArray sheets = test::ReadWorkbook(book)["sheets"].toArray();
  ASSERT_EQ(sheets.size(), 1);
  const QJsonObject sheet = sheets[0].toObject();
  // The sheet follows the tab: sorted rows, the driver left out.
  QStringList titles, vehicles;
  for (const char col : QByteArray("BCDEFGHIJKLMNOPQ")) titles << test::CellText(sheet, QString(col) + "3");
  EXPECT_FALSE(titles.contains(page->agrid->ColumnTitle(fcDriver)));
  const int at = static_cast<int>(titles.indexOf(page->agrid->ColumnTitle(fcVehicle)));
  ASSERT_GE(at, 0);
  for (int r = 0; r < 4; ++r) vehicles << test::CellText(sheet, QString(QChar('B' + at)) + QString::number(4 + r));
  EXPECT_EQ(vehicles, order);

  // The backup format has no place for the fleet tab: Save says so and writes nothing.
  const QString chosen = folder.path() + "/saved";
  form->ChooseBackupFile = [&](bool, const QString &, const std::function<void(const QString &)> &done) {
    done(chosen);
  };
  QString message;
  EXPECT_FALSE(RunBackup(form, &TSearchPanelsForm::SaveToolBarButtonClick, &message));
  EXPECT_TRUE(message.contains("cannot hold the fleet summary")) << message.toStdString();
  EXPECT_FALSE(QFileInfo::exists(chosen + ".obak"));
  EXPECT_EQ(form->OPageControl->count(), 1);
}

// The fleet lists the vehicles of every type (and only the fleet does), each
// summed up as its own type: t3 as a PX26, whose type has no idling report.
TEST_F(SearchWindowTest, FleetListsEveryTypeAndSumsEachVehicleAsItsOwnType) {
  TTrackerObj t3 = TrackersDic.Value("t3");
  t3.ttype = "7";
  TrackersDic.AddOrSetValue("t3", t3);
  InfoConnection->InsertData("update trks set ttype=? where tid=?", {"7", "t3"});
  form->draw_trackersList();
  auto listed = [&] {
    QStringList ids;
    for (int r = 0; r < form->TrackersStringGrid->RowCount(); ++r)
      ids << form->TrackersStringGrid->Cell(4, r) + (form->TrackersStringGrid->Checked(r) ? "+" : "");
    return ids;
  };
  ASSERT_EQ(listed(), (QStringList{"t1", "t2"}));
  form->TrackersStringGrid->Table().SetChecked(1, true);
  // To the fleet and back: the list follows, ticks of vehicles still listed stay.
  const int fleet = form->ReportsComboBox->count() - 1;
  form->ReportsComboBox->setCurrentIndex(fleet);
  EXPECT_EQ(listed(), (QStringList{"t1", "t2+", "t3"}));
  form->ReportsComboBox->setCurrentIndex(1);
  EXPECT_EQ(listed(), (QStringList{"t1", "t2+"}));
  form->ReportsComboBox->setCurrentIndex(fleet);
  // Another type keeps the fleet chosen and every vehicle listed.
  form->TrackersTypeComboBox->setCurrentIndex(static_cast<int>(TTrackerModel::PX26));
  QCoreApplication::processEvents();
  EXPECT_EQ(form->ReportsComboBox->currentIndex(), form->ReportsComboBox->count() - 1);
  EXPECT_EQ(listed(), (QStringList{"t1", "t2", "t3"}));

  form->TrackersStringGrid->SetAllChecked(true);
  EXPECT_FALSE(Search());
  auto *page = qobject_cast<TReportTabPage *>(form->OPageControl->widget(0));
  ASSERT_TRUE(page);
  std::vector<TVehicleRec> vehicles = FixtureVehicles();
  vehicles[2].vtype = "7";
  const TTextTable &want = FleetSummary(vehicles, form->Choices(), DirectSource()).Main.Rows;
  ASSERT_EQ(want.RowCount(), 4);
  ASSERT_EQ(page->agrid->VisibleRowCount(), 4);
  for (int r = 0; r < 4; ++r)
    for (int c = 1; c < FleetColumnCount; ++c)
      EXPECT_EQ(page->agrid->Cell(c, page->agrid->VisibleRow(r)), want.Cell(c, r)) << r << "," << c;
  EXPECT_NE(want.Cell(fcIdling, 0), "");
  EXPECT_EQ(want.Cell(fcIdling, 2), "") << "a kind the vehicle's type does not report stays empty";
}

// A vehicle whose record file cannot be read is left out of the tab and named,
// with the file, when the run ends; the others' rows stand.
TEST_F(SearchWindowTest, FleetLeavesOutAVehicleWhoseRecordsCannotBeReadAndSaysWhy) {
  const QString broken = Schemas::RecordDatabasePath(Schemas::AccountFolder(folder.path(), "acc1"), "trk_t3");
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(8192, 'x'));
  file.close();
  CheckAllTrackers();
  ChooseFleet(form);
  QString message;
  CloseNextMessageBox(message);
  EXPECT_FALSE(Search());
  EXPECT_TRUE(message.startsWith(Lang.messages_labels.fleetleftout)) << message.toStdString();
  EXPECT_TRUE(message.contains("V3: ")) << message.toStdString();
  EXPECT_TRUE(message.contains(broken)) << message.toStdString();
  auto *page = qobject_cast<TReportTabPage *>(form->OPageControl->widget(0));
  ASSERT_TRUE(page);
  const TTextTable &want =
      FleetSummary({FixtureVehicles()[0], FixtureVehicles()[1]}, form->Choices(), DirectSource()).Main.Rows;
  ASSERT_EQ(page->agrid->VisibleRowCount(), 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 1; c < FleetColumnCount; ++c)
      EXPECT_EQ(page->agrid->Cell(c, page->agrid->VisibleRow(r)), want.Cell(c, r)) << r << "," << c;
}
