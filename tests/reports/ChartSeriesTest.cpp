// What the chart window plots: the summary row of each measure, one series per
// tab and one point per segment, refused cells, and the saved picture's file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>

#include "reports/ChartSeries.h"

using namespace vantrel;

namespace {

// A summary grid of segments whose cell at (row, column) reads row * 100 + column.
TChartTab Tab(const QString &caption, const QStringList &headers) {
  // Twelve rows reach row 11, the last one a measure plots. Column 0 is kept for row labels, so a
  // grid for three headers is four cells wide and segment c stands in column c + 1.
  TChartTab tab{caption, std::vector<QStringList>(12, QStringList(headers.size() + 1))};
  for (qsizetype c = 0; c < headers.size(); ++c) tab.Summary[0][c + 1] = headers[c];
  for (int r = 1; r < 12; ++r) {
    tab.Summary[static_cast<size_t>(r)][0] = "label " + QString::number(r);
    for (qsizetype c = 1; c <= headers.size(); ++c)
      tab.Summary[static_cast<size_t>(r)][c] = QString::number(r * 100 + c);
  }
  return tab;
}

TEST(ChartSeries, EachMeasurePlotsItsSummaryRow) {
  // Measure m plots row rows[m]. Rows 4 and 7 are not plotted, so the row can't be worked out by
  // adding a constant: measure 1 is row 3, but measure 2 is row 5.
  const int rows[] = {2, 3, 5, 6, 8, 9, 10, 11};
  for (int m = 0; m < ChartMeasureCount; ++m) EXPECT_EQ(ChartMeasureRow(m), rows[m]) << m;
  // A measure just outside either end gives -1 instead of a row.
  EXPECT_EQ(ChartMeasureRow(-1), -1);
  EXPECT_EQ(ChartMeasureRow(ChartMeasureCount), -1);

  const std::vector<TChartTab> tabs = {Tab("V1 | D1", {"01/03/2026", "02/03/2026", "03/03/2026"}),
                                       Tab("V2 | D2", {"01/03/2026", "02/03/2026", "03/03/2026"})};
  for (int m = 0; m < ChartMeasureCount; ++m) {
    const TChartData data = ChartData(tabs, m);
    ASSERT_EQ(data.Series.size(), 2u);
    EXPECT_EQ(data.Series[0].Title, "V1 | D1");
    EXPECT_EQ(data.Series[1].Title, "V2 | D2");
    EXPECT_EQ(data.Categories, (QStringList{"01/03/2026", "02/03/2026", "03/03/2026"}));
    // For measure 0, which is row 2, the points must be 201, 202 and 203 under the three dates.
    // Both tabs hold the same numbers, so one expectation serves both series.
    for (const TChartSeries &s : data.Series)
      EXPECT_EQ(s.Points, (std::vector<TChartPoint>{{"01/03/2026", rows[m] * 100 + 1.0},
                                                    {"02/03/2026", rows[m] * 100 + 2.0},
                                                    {"03/03/2026", rows[m] * 100 + 3.0}}))
          << m;
  }
}

TEST(ChartSeries, DecimalCellsUnevenSegmentsAndNoTabs) {
  TChartTab a = Tab("A", {"03/2026"});
  a.Summary[2][1] = "12.345";
  // Row 11 is measure 7. The spaces around the number must not make the cell unreadable.
  a.Summary[11][1] = " -0.5 ";
  // B starts with a month that A lacks. The category list takes 03/2026 from A and then adds
  // 02/2026 from B, so it is not in calendar order.
  TChartTab b = Tab("B", {"02/2026", "03/2026"});
  const TChartData mileage = ChartData({a, b}, 0);
  EXPECT_EQ(mileage.Series[0].Points, (std::vector<TChartPoint>{{"03/2026", 12.345}}));
  // The categories run in the order the labels first appear.
  EXPECT_EQ(mileage.Categories, (QStringList{"03/2026", "02/2026"}));
  EXPECT_EQ(ChartData({a}, 7).Series[0].Points[0].Value, -0.5);
  // An empty tab list is not an error, unlike a tab whose grid can't be plotted.
  EXPECT_TRUE(ChartData({}, 0).Series.empty());
}

TEST(ChartSeries, RefusesWhatCannotBePlotted) {
  TChartTab bad = Tab("V9 | D9", {"01/03/2026", "02/03/2026"});
  // Row 3 is measure 1 and column 2 is the second segment, so the message has to name 02/03/2026
  // and quote the cell.
  bad.Summary[3][2] = "12 H";
  TChartTab empty = Tab("E", {"01/03/2026"});
  empty.Summary[2][1] = "";
  // A grid of two rows ends before row 2, the first one plotted. It follows a good tab in its
  // case, which shows that one bad tab refuses the whole chart.
  TChartTab historical{"H", {{"", ""}, {"", ""}}};
  const struct {
    std::vector<TChartTab> tabs;
    int measure;
    const char *names;
  } cases[] = {
      {{bad}, 1, "V9 | D9, 02/03/2026: \"12 H\""},
      {{empty}, 0, "E, 01/03/2026"},
      {{Tab("ok", {"x"}), historical}, 0, "H has no summary"},
      {{bad}, 8, "no such chart measure"},
      {{bad}, -1, "no such chart measure"},
  };
  for (const auto &c : cases) {
    try {
      ChartData(c.tabs, c.measure);
      // Reached when nothing was thrown. It records a failure without throwing, so the remaining
      // cases still run.
      ADD_FAILURE() << "accepted: " << c.names;
    } catch (const std::invalid_argument &e) {
      EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
    }
  }
  // The cell "12 H" is in row 3, while measure 0 reads row 2.
  EXPECT_NO_THROW(ChartData({bad}, 0));  // only the plotted row is read
}

TEST(ChartSeries, GalleryTextsAreTheLanguageTexts) {
  const TAPPlanguages lang;
  // A set drops duplicates, so its size equals the number of kinds just when no two kinds share a
  // text.
  QSet<QString> texts;
  for (int k = 0; k < SeriesKindCount; ++k) texts << SeriesKindText(static_cast<TSeriesKind>(k), lang);
  EXPECT_EQ(texts.size(), SeriesKindCount);
  EXPECT_EQ(SeriesKindText(TSeriesKind::HorizBar, lang), lang.chart_labels.horizbarseries);
  EXPECT_EQ(SeriesKindText(TSeriesKind::FastLine, lang), lang.chart_labels.fastlineseries);
}

TEST(ChartPicture, BmpAddedOnlyWhenMissing) {
  const struct {
    const char *chosen, *file;
  } cases[] = {{"route", "route.bmp"},
               {"route.bmp", "route.bmp"},
               {"ROUTE.BMP", "ROUTE.BMP"},
               {"route.png", "route.png.bmp"},
               {"/tmp/a.b/route", "/tmp/a.b/route.bmp"},
               {"route.bmp.bmp", "route.bmp.bmp"}};
  // The suffix is compared without regard to case and added after another one, so route.png
  // becomes route.png.bmp. The dot in the folder name a.b does not count as a suffix.
  for (const auto &c : cases) EXPECT_EQ(ChartFileName(c.chosen), c.file) << c.chosen;
}

TEST(ChartPicture, WrittenWholeOrNotAtAll) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage image(64, 48, QImage::Format_RGB32);
  image.fill(QColor(10, 120, 200));
  const QString file = dir.path() + "/chart.bmp";
  // An empty text means success; a failure returns its reason.
  ASSERT_EQ(SaveChartPicture(image, file), "");
  QImage back(file, "BMP");
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back.size(), image.size());
  // BMP keeps these colours exactly, so the pixel can be compared without a tolerance.
  EXPECT_EQ(back.pixelColor(5, 5), QColor(10, 120, 200));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"chart.bmp"});  // no temporary left

  // A failed save names why and leaves the earlier picture as it was.
  EXPECT_NE(SaveChartPicture(QImage(), file), "");
  // A missing folder is reported, not created.
  EXPECT_NE(SaveChartPicture(image, dir.path() + "/missing/chart.bmp"), "");
  EXPECT_EQ(QImage(file, "BMP").size(), image.size());
}

}  // namespace
