// The search window's export menu: tracks of every tab or of the active one as
// GPX or KML, read back with gpsbabel, and on/off periods as the grid filters them.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QTimeZone>
#include <QToolButton>

#include "support/TrackFiles.h"
#include "widgets/TRibbonDropDown.h"
#include "ui_reports/SearchWindowFixture.h"

namespace {

// The view need not end in a zero byte, so its length is passed along with its pointer. The
// pattern matches gpsbabel's date and time columns joined by one blank, as the tests below join
// them: "0" gives "1970/01/01 00:00:00". A text that is not a number also reads as 0.
QString Utc(const std::string_view &unixSeconds) {
  return QDateTime::fromSecsSinceEpoch(QByteArray(unixSeconds.data(), qsizetype(unixSeconds.size())).toLongLong(),
                                       QTimeZone::utc())
      .toString("yyyy/MM/dd HH:mm:ss");
}

}  // namespace

TEST_F(SearchWindowTest, ExportMenuWritesTracksOfEveryTabOrTheActiveOne) {
  ASSERT_EQ(test::TrackToolsMissing(), "") << "not installed (scripts/packages.txt)";
  CheckAllTrackers();
  form->ReportsComboBox->setCurrentIndex(0);
  EXPECT_FALSE(form->ExportTracksToolBarButton->isEnabled());
  Search();
  EXPECT_TRUE(form->ExportTracksToolBarButton->isEnabled());
  QStringList entries;
  for (const QAction *a : form->ExportTracksToolBarButton->menu()->actions())
    if (!a->isSeparator()) entries << a->text();
  EXPECT_EQ(entries, (QStringList{Lang.commands_block.gpxalltabs, Lang.commands_block.gpxactivetab,
                                  Lang.commands_block.kmlalltabs, Lang.commands_block.kmlactivetab}));

  // Under Xvfb with VANTREL_SCREENSHOTS set, the open menu is also saved as a picture to look at.
  if (const QString shots = qEnvironmentVariable("VANTREL_SCREENSHOTS"); !shots.isEmpty()) {
    main->resize(1280, 800);
    main->show();
    form->OPageControl->setCurrentIndex(0);
    main->ToolsMenuButtonControl->Open();
    QToolButton *button = form->ExportTracksToolBarButton;
    QTest::qWait(300);
    main->ToolsMenuButtonControl->grab().save(shots + "/29-tools-panel.png");
    // The click opens the menu as a user's does and runs it until the picture is taken.
    QTimer::singleShot(500, [&] {
      QApplication::primaryScreen()->grabWindow(0).save(shots + "/29-export-menu.png");
      // Hiding the menu ends its event loop, and that is what lets the mouseClick below return.
      button->menu()->hide();
    });
    QTest::mouseClick(button, Qt::LeftButton);
    main->ToolsMenuButtonControl->hide();
  }

  form->GpxAllTabsAction->trigger();
  EXPECT_EQ(SaveAs(main.get(), folder.filePath("all")), Lang.messages_labels.exportcompleted);  // ".gpx" added
  const QString all = folder.filePath("all.gpx");
  EXPECT_EQ(test::XmlProblem(all), "");
  EXPECT_EQ(test::BabelTrackNames(all, "gpx"), (QStringList{"V1 | D1", "V2 | D2", "V3 | D3"}));
  const auto points = test::BabelPoints(all, "gpx", true);
  // A fatal check, because the loop below indexes up to points.size() - 1, which is 20099 for 25 +
  // 20000 + 75 points.
  ASSERT_EQ(points.size(), 25u + 20000u + 75u);
  // Point k of the file is record k of the tabs in order.
  std::vector<std::string_view> times;
  // The vector holds views into the tabs' own records and not copies, so no search may run between
  // here and the comparison. The ids must stand in tab order, since that order makes index k agree
  // with point k.
  for (const char *id : {"t1", "t2", "t3"}) {
    const TResultGrid &records = *form->TabOf(id)->Report().Records;
    // DataRow turns the i-th data record into its row in Rows, and CellBytes wants the latter.
    // Column 1 holds the record's time in Unix seconds.
    for (int i = 0; i < records.DataRowCount(); ++i) times.push_back(records.Rows.CellBytes(1, records.DataRow(i)));
  }
  // The indexes sit on the seams between tabs: 0 and 24 are the first and last point of t1, 25 and
  // 20024 those of t2 (25 + 20000 - 1), and the last is the end of t3. A lost or doubled point at
  // a seam would shift the times after it.
  for (const size_t k : {size_t(0), size_t(24), size_t(25), size_t(20024), points.size() - 1})
    EXPECT_EQ(points[k]["Date"] + " " + points[k]["Time"], Utc(times[k])) << k;

  // The tab has to be current before the action runs, because the active-tab entries export
  // whichever tab is in front. The 75 points expected below are the share of t3 in the full
  // export.
  form->OPageControl->setCurrentWidget(form->TabOf("t3"));
  form->KmlActiveTabAction->trigger();
  EXPECT_EQ(SaveAs(main.get(), folder.filePath("t3.kml")), Lang.messages_labels.exportcompleted);
  EXPECT_EQ(test::XmlProblem(folder.filePath("t3.kml")), "");
  EXPECT_EQ(test::BabelTrackNames(folder.filePath("t3.kml"), "kml"), QStringList{"V3 | D3"});
  EXPECT_EQ(test::BabelPoints(folder.filePath("t3.kml"), "kml", true).size(), 75u);
}

TEST_F(SearchWindowTest, ExportedPeriodsAreTheRowsTheGridShows) {
  ASSERT_EQ(test::TrackToolsMissing(), "") << "not installed (scripts/packages.txt)";
  CheckAllTrackers();
  form->ReportsComboBox->setCurrentIndex(1);  // running and parking
  Search();
  TReportTabPage *page = form->TabOf("t3");
  ASSERT_TRUE(page);
  form->OPageControl->setCurrentWidget(page);
  form->FilterComboBox->setCurrentIndex(1);  // on-rows
  form->ApplyBtnClick();
  const int on = page->agrid->VisibleRowCount();
  // Some rows must stay and some must go. With none or all of them shown, the comparison below
  // would hold even if the export ignored the filter.
  ASSERT_GT(on, 0);
  ASSERT_LT(on, page->agrid->RowCount());

  form->GpxActiveTabAction->trigger();
  const QString file = folder.filePath("on.gpx");
  EXPECT_EQ(SaveAs(main.get(), file), Lang.messages_labels.exportcompleted);
  // The last argument is false here, where the track test passes true; what comes back must be one
  // named mark for each shown row.
  const auto marks = test::BabelPoints(file, "gpx", false);
  ASSERT_EQ(static_cast<int>(marks.size()), on);
  for (int r = 0; r < on; ++r) {
    // VisibleRow maps the position r among the shown rows to the table row, which is what Cell and
    // CellBytes take. Using r directly would read rows that the filter hides.
    const int row = page->agrid->VisibleRow(r);
    // The name only has to begin with the text of column 1, so more text may follow it.
    EXPECT_TRUE(marks[static_cast<size_t>(r)]["Name"].startsWith(page->agrid->Cell(1, row))) << r;
    EXPECT_EQ(marks[static_cast<size_t>(r)]["Description"], "V3 | D3");
    EXPECT_EQ(marks[static_cast<size_t>(r)]["Date"] + " " + marks[static_cast<size_t>(r)]["Time"],
              Utc(page->agrid->Table().CellBytes(2, row)));
  }
}
