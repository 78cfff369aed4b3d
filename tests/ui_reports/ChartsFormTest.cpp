// The chart window offscreen: opened from the search window after a daily
// report, every series kind drawn from the same values, the picture handed on
// after each change, and the picture saved through the save dialog.
#include <gtest/gtest.h>

#include <QAbstractBarSeries>
#include <QAreaSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QListWidget>
#include <QMessageBox>
#include <QPieSeries>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/TMainForm.h"
#include "options/TAPPlanguages.h"
#include "reports/forms/TChartsForm.h"
#include "reports/forms/TSearchPanelsForm.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TConnection.h"
#include "support/RecordFiles.h"
#include "widgets/TStringGrid.h"

using namespace vantrel;

namespace {

// Builds the twelve-row summary the chart form reads: row 0 holds the dates, row 2 the mileage,
// and the remaining cells stay "0". Column 0 is the row title, so value c lands in column c + 1:
// {10, 20, 30} puts "03/03/2026" and "30" in column 3. The date pattern writes the leading zero
// itself, so it fits at most nine values.
TChartTab Tab(const QString &caption, const QList<double> &mileage) {
  TChartTab tab{caption, std::vector<QStringList>(12, QStringList(mileage.size() + 1, "0"))};
  for (qsizetype c = 0; c < mileage.size(); ++c) {
    tab.Summary[0][c + 1] = QStringLiteral("0%1/03/2026").arg(c + 1);
    tab.Summary[2][c + 1] = QString::number(mileage[c]);
  }
  return tab;
}

// One name for each measure the form knows, numbered so that a test can tell from the chart title
// which one was drawn.
QStringList Measures() {
  QStringList m;
  for (int i = 0; i < ChartMeasureCount; ++i) m << "measure " + QString::number(i);
  return m;
}

class ChartsFormTest : public testing::Test {
 protected:
  void SetUp() override {
    form = std::make_unique<TChartsForm>();
    form->show();  // legend entries count as shown only in a shown chart
    // Connected before ShowFor, so the null picture sent when the tabs are handed over is
    // collected too. The first test counts on it as pictures[0].
    QObject::connect(form.get(), &TChartsForm::ChartBuilt, [this](const QImage &image) { pictures << image; });
    form->ShowFor({Tab("V1 | D1", {10, 20, 30}), Tab("V2 | D2", {5, 0, 7.5})}, Measures());
    // Charts are drawn from ticked tabs only, so every test starts with both ticked.
    for (int i = 0; i < form->CheckListBox->count(); ++i) form->CheckListBox->item(i)->setCheckState(Qt::Checked);
  }
  QChart *Chart() const { return form->Chart1->chart(); }

  std::unique_ptr<TChartsForm> form;
  QList<QImage> pictures;
};

// One button click builds the first chart, then the gallery box redraws it in each kind. Whatever
// the kind's own layout, the loop reduces the chart to names and values per tab and compares both
// with the same expected lists.
TEST_F(ChartsFormTest, EverySeriesKindShowsOneSeriesPerTabAndOnePointPerDay) {
  ASSERT_EQ(pictures.size(), 1);
  EXPECT_TRUE(pictures[0].isNull());  // given tabs, nothing is built yet
  EXPECT_FALSE(form->Created());
  form->CreateChartBtn->click();
  ASSERT_TRUE(form->Created());
  EXPECT_EQ(Chart()->title(), "measure 0");
  ASSERT_EQ(form->ComboBoxGallery->count(), SeriesKindCount);
  EXPECT_EQ(form->ComboBoxGallery->itemText(4), Lang.chart_labels.barseries);

  for (int k = 0; k < SeriesKindCount; ++k) {
    const auto kind = static_cast<TSeriesKind>(k);
    const qsizetype before = pictures.size();
    form->ComboBoxGallery->setCurrentIndex(k);
    // Setting a combo box to the index it already has emits no change, so kind 0 keeps the picture
    // made by the button.
    if (k != 0) {
      EXPECT_EQ(pictures.size(), before + 1) << k;  // a new picture for each kind
    }
    EXPECT_FALSE(pictures.back().isNull());
    const QList<QAbstractSeries *> series = Chart()->series();
    QList<QList<qreal>> values;
    QStringList names;
    // The bar kinds group their bars by day: a single series holds one bar set per tab, so names
    // and values come from the sets instead of the series.
    if (kind == TSeriesKind::Bar || kind == TSeriesKind::HorizBar) {
      ASSERT_EQ(series.size(), 1) << k;
      auto *bars = static_cast<QAbstractBarSeries *>(series[0]);
      EXPECT_EQ(bars->type(),
                kind == TSeriesKind::Bar ? QAbstractSeries::SeriesTypeBar : QAbstractSeries::SeriesTypeHorizontalBar);
      for (QBarSet *set : bars->barSets()) {
        names << set->label();
        QList<qreal> v;
        for (int i = 0; i < set->count(); ++i) v << set->at(i);
        values << v;
      }
    } else {
      ASSERT_EQ(series.size(), 2) << k;
      for (QAbstractSeries *s : series) {
        QList<qreal> v;
        // Each tab has its own pie, with one slice per day. A pie has no axis to carry the dates,
        // so they are checked on the slice labels.
        if (auto *pie = qobject_cast<QPieSeries *>(s)) {
          EXPECT_EQ(pie->slices()[2]->label(), "03/03/2026");
          for (QPieSlice *slice : pie->slices()) v << slice->value();
        } else {
          auto *xy = qobject_cast<QXYSeries *>(s);
          // An area series is not an XY series, so the cast above gives null for it and the values
          // are read from its upper line.
          if (auto *area = qobject_cast<QAreaSeries *>(s)) xy = area->upperSeries();
          ASSERT_NE(xy, nullptr) << k;
          const bool horizontal = kind == TSeriesKind::HorizArea;
          for (const QPointF &p : xy->points()) v << (horizontal ? p.x() : p.y());
          // Only the day's position is checked here: the expected point borrows its value from the
          // point itself. The third day must sit at 2 on the x axis, or on the y axis for the
          // horizontal area, where the values run along x.
          EXPECT_EQ(xy->at(2), horizontal ? QPointF(xy->at(2).x(), 2) : QPointF(2, xy->at(2).y()));
        }
        names << s->name();
        values << v;
      }
    }
    EXPECT_EQ(names, (QStringList{"V1 | D1", "V2 | D2"})) << k;
    QCoreApplication::processEvents();  // the legend lays out its entries
    QStringList legend;
    // Qt makes a legend marker for each pie slice, six for two pies of three days, so only the
    // visible ones are counted.
    for (QLegendMarker *marker : Chart()->legend()->markers())
      if (marker->isVisible()) legend << marker->label();
    EXPECT_EQ(legend, (QStringList{"V1 | D1", "V2 | D2"})) << k;  // pies too: one entry per tab
    EXPECT_EQ(values, (QList<QList<qreal>>{{10, 20, 30}, {5, 0, 7.5}})) << k;
  }
}

TEST_F(ChartsFormTest, OnlyTickedTabsNothingWithoutAMeasureAndBadCellsTold) {
  form->CheckListBox->item(0)->setCheckState(Qt::Unchecked);
  form->CreateChartBtnClick();
  ASSERT_EQ(Chart()->series().size(), 1);
  EXPECT_EQ(Chart()->series()[0]->name(), "V2 | D2");

  // A cell that is no number: the user is told, the chart stays as it was.
  TChartTab bad = Tab("V3 | D3", {1, 2});
  // Row 2, column 2 is the mileage of the second day, inside the measure about to be drawn.
  bad.Summary[2][2] = "n/a";
  // The chart of V2 is still up at this point. The checks below hold only if it is gone and
  // nothing of V3 was drawn.
  form->ShowFor({bad}, Measures());
  form->CheckListBox->item(0)->setCheckState(Qt::Checked);
  form->CreateChartBtnClick();
  auto *box = form->findChild<QMessageBox *>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->text().contains("n/a"));
  // The click has returned with the box still a child of the form, so the test has to answer it
  // itself.
  box->done(QMessageBox::Ok);
  EXPECT_FALSE(form->Created());
  EXPECT_TRUE(Chart()->series().isEmpty());

  // With an empty measure list the form still counts as created, so Created() alone does not mean
  // that a series is there.
  form->ShowFor({Tab("V1 | D1", {1})}, {});
  form->CreateChartBtnClick();
  EXPECT_TRUE(form->Created());
  EXPECT_TRUE(Chart()->series().isEmpty());
}

TEST_F(ChartsFormTest, ZoomRedrawsAndThePictureIsSavedAsBmp) {
  form->CreateChartBtnClick();
  const qsizetype before = pictures.size();
  // A single change of the slider must give exactly one new picture.
  form->ZoomTrackBar->setValue(150);
  EXPECT_EQ(pictures.size(), before + 1);
  EXPECT_TRUE(form->ZoomLabel->text().endsWith(": 150"));

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  form->SaveChart->click();
  auto *dialog = form->findChild<QFileDialog *>("SaveChartDialog");
  ASSERT_NE(dialog, nullptr);
  // The dialog's answer is emitted directly instead of typed. The name has no suffix, and the file
  // is then looked for with ".bmp" added.
  emit dialog->fileSelected(dir.path() + "/route");
  dialog->close();
  const QImage saved(dir.path() + "/route.bmp", "BMP");
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), form->Chart1->size());
  // A suffix in capitals counts as present: adding another would give again.BMP.bmp, and the next
  // check would miss the file.
  EXPECT_TRUE(form->SaveChartTo(dir.path() + "/again.BMP"));
  EXPECT_TRUE(QFile::exists(dir.path() + "/again.BMP"));
  // The folder does not exist, so the save must report failure by its result.
  EXPECT_FALSE(form->SaveChartTo(dir.path() + "/no/such/route"));
  if (auto *box = form->findChild<QMessageBox *>()) box->done(QMessageBox::Ok);
}

// The search window's chart button after a daily report of two trackers over three
// days, and after one that is not split.
TEST(ChartFromSearch, DailyReportOfTwoTrackersGivesTwoSeriesOfThreeDays) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  test::SignInOwner(folder.path());
  const QString account = test::WriteAccountFolder(folder.path(), "acc1",
                                                   {{"t1", "u1", "V1", "D1", "5", "trk_t1", "100", "0", "", ""},
                                                    {"t2", "u2", "V2", "D2", "5", "trk_t2", "100", "0", "", ""}});
  TMDDic<QString, TTrackerObj>::TDictionary trackers;
  for (int k = 1; k <= 2; ++k) {
    std::vector<test::TStoredRecord> records;
    // Hours 0 to 71 run from 1 March 00:00 to 3 March 23:00, which fills three calendar days
    // exactly.
    for (int i = 0; i < 72; ++i) {  // a record an hour for three days, moving every other hour
      test::TStoredRecord r;
      r.time = DateTimeToUnixSeconds(EncodeDateTime(2026, 3, 1)) + i * 3600;
      r.speed = i % 2 ? "40" : "0";
      // The second tracker's mileage grows twice as fast, so the two tabs do not hold the same
      // figures.
      r.mileage = QString::number(i * k);
      // The tenth field alternates with the speed: 1 in the odd hours, 0 in the even ones.
      r.data = QStringLiteral("1,35,9,20,0,1,0,0,0,%1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0").arg(i % 2);
      records.push_back(r);
    }
    const TTrackerObj t = test::OwnerTracker(k);
    // The file name must match the one given in the tracker's account row above, trk_t1 or trk_t2.
    test::WriteRecords(account + "/trk_" + t.id, records);
    trackers.insert(t.id, t);
  }
  TrackersDic.Assign(trackers);
  test::OpenOwnerInfo(account);
  {
    // The window lives in this inner block so that it is gone before the owner is signed out. Its
    // source provider refers to folder and account, which outlive it.
    TMainForm main;
    auto *form = new TSearchPanelsForm(&main);
    form->HaveDataFolders = [] { return true; };
    form->SourceProvider = [&] {
      TReportSource s;
      s.AccountDb = "acc1";
      s.DataFolders = {folder.path()};
      s.InfoPath = account + "/info";
      return s;
    };
    form->Attach(&main);
    form->TrackersTypeComboBox->setCurrentIndex(1);  // PX740
    // The type change queues a redraw of the list; it runs here, before any tracker is ticked.
    QCoreApplication::processEvents();
    form->draw_usersList();
    form->draw_trackersList();
    ASSERT_EQ(form->TrackersStringGrid->RowCount(), 2);
    form->TrackersStringGrid->SetAllChecked(true);
    form->ReportsComboBox->setCurrentIndex(1);
    form->SplitDataComboBox->setCurrentIndex(1);  // daily
    form->DateTimePickerFrom->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    // The last second of 3 March keeps the span at three days.
    form->DateTimePickerTo->setDateTime(QDateTime(QDate(2026, 3, 3), QTime(23, 59, 59)));
    EXPECT_FALSE(form->ChartToolBarButton->isEnabled());

    bool done = false;
    QObject::connect(form, &TSearchPanelsForm::SearchFinished, [&](bool) { done = true; });
    form->SearchToolBarButtonClick();
    // The search ends through the event loop, so the wait keeps it running until the signal sets
    // the flag, for a minute at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    ASSERT_EQ(form->OPageControl->count(), 2);
    ASSERT_TRUE(form->ChartToolBarButton->isEnabled());
    EXPECT_EQ(main.Panels.ToolsPanel, form->ToolsPanel);
    EXPECT_FALSE(form->ChartToolBarButton->accessibleName().isEmpty());

    QImage picture;
    // Connected before the click, because opening the window from here also draws the chart at
    // once, with no press of its create button.
    QObject::connect(form->ChartsForm, &TChartsForm::ChartBuilt, [&](const QImage &i) { picture = i; });
    form->ChartToolBarButton->click();
    TChartsForm *charts = form->ChartsForm;
    EXPECT_TRUE(charts->isVisible());
    EXPECT_TRUE(charts->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(charts->Created());
    EXPECT_FALSE(picture.isNull());
    EXPECT_EQ(charts->ChartsTypeComboBox->count(), ChartMeasureCount);
    const QList<QAbstractSeries *> series = charts->Chart1->chart()->series();
    ASSERT_EQ(series.size(), 2);
    EXPECT_EQ(series[0]->name(), form->OPageControl->tabText(0));
    EXPECT_EQ(series[1]->name(), form->OPageControl->tabText(1));
    // Without a choice in the gallery the chart is drawn as lines.
    const auto *line = qobject_cast<QLineSeries *>(series[1]);
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->count(), 3);
    // The points are the second tab's summary: its on-mileage row, day by day.
    const auto &summary = qobject_cast<TReportTabPage *>(form->OPageControl->widget(1))->Report().Summary;
    // Column 0 of the summary is the row title, so the days are columns 1 to 3 while the line's
    // points count from 0.
    EXPECT_EQ(charts->Data().Categories, (QStringList{summary[0][1], summary[0][2], summary[0][3]}));
    for (int d = 0; d < 3; ++d) EXPECT_EQ(line->at(d).y(), summary[2][d + 1].toDouble()) << d;
    // Keeps the comparison above from passing on zeros alone.
    EXPECT_GT(line->at(0).y(), 0);
    charts->close();

    // One segment over the whole span: nothing to chart.
    form->SplitDataComboBox->setCurrentIndex(0);
    // Left true from the first search, the flag would end the next wait before the second search
    // had finished.
    done = false;
    form->SearchToolBarButtonClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 60000));
    EXPECT_EQ(form->OPageControl->count(), 2);
    // The button was enabled by the daily search, so the second search has to switch it off again
    // even though it also gives two tabs.
    EXPECT_FALSE(form->ChartToolBarButton->isEnabled());
  }
  test::SignOutOwner();
}

}  // namespace
