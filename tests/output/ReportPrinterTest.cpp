// Printed reports checked in the PDF files a user gets: A4 landscape, "Page k/N"
// on every page, every cell of a wide grid and of a summary present, columns by
// position (untitled or repeated titles never merge), and a cancelled or failed
// write that leaves the old file.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "reports/ReportSheets.h"
#include "reports/TReportPrinter.h"
#include "support/OutputFiles.h"

using namespace vantrel;
using vantrel::test::PdfInfo;
using vantrel::test::PdfPages;
using vantrel::test::PdfText;

namespace {

// The smallest document with a full header: a title, two middle lines, two right-hand lines and a
// single grid. The tests vary only the titles and the rows.
TPrintDocument OneGrid(const QStringList &titles, const std::vector<QStringList> &rows) {
  TPrintDocument doc;
  doc.Title = "Report title";
  doc.Middle = {"from here", "to there"};
  doc.Right = {"Vehicle: V1", "Driver: D1"};
  doc.Sections.push_back({std::make_shared<TListGrid>(titles, rows), true});
  return doc;
}

// Every page's footer reads "Page k/N".
void ExpectNumberedPages(const QString &path, int pages) {
  // A wrong count ends the check here, before each page is searched for a footer that would name
  // the wrong total.
  ASSERT_EQ(PdfPages(path), pages);
  for (int k = 1; k <= pages; ++k)
    EXPECT_TRUE(PdfText(path, k).contains(QStringLiteral("Page %1/%2").arg(k).arg(pages))) << "page " << k;
}

TEST(ReportPrinter, ThirtyColumnGridOnA4LandscapeWithEveryCell) {
  QTemporaryDir dir;
  const QString path = dir.filePath("wide.pdf");
  QStringList titles;
  std::vector<QStringList> rows(3);
  for (int c = 1; c <= 30; ++c) {
    titles << QStringLiteral("Title%1").arg(c);
    // Each cell names its own row and column, for example r2c7, so a lost cell can be told from
    // the message.
    for (int r = 0; r < 3; ++r) rows[static_cast<size_t>(r)] << QStringLiteral("r%1c%2").arg(r + 1).arg(c);
  }
  // The pages are laid out without a file or a painter, so the count is known before anything is
  // written and can be held against the PDF.
  const TReportPrinter report(OneGrid(titles, rows));
  ASSERT_GT(report.PageCount(), 1);  // too wide for one page: continued on the next
  report.WritePdf(path);

  const QString info = PdfInfo(path);
  // Takes the size from the information text, in points of 1/72 inch: 297 / 25.4 * 72 = 841.89 and
  // 210 / 25.4 * 72 = 595.28. The tolerance of one point allows for rounding.
  const QRegularExpressionMatch size = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(info);
  ASSERT_TRUE(size.hasMatch()) << info.toStdString();
  EXPECT_NEAR(size.captured(1).toDouble(), 841.89, 1);  // 297 mm wide
  EXPECT_NEAR(size.captured(2).toDouble(), 595.28, 1);  // 210 mm high
  ExpectNumberedPages(path, report.PageCount());
  // Without a page number the text of the whole document is returned, since the columns are spread
  // over several pages.
  const QString text = PdfText(path);
  for (int c = 0; c < titles.size(); ++c) {
    EXPECT_TRUE(text.contains(titles[c])) << titles[c].toStdString();
    for (const QStringList &row : rows) EXPECT_TRUE(text.contains(row[c])) << row[c].toStdString();
  }
  // The header on the first page only.
  EXPECT_TRUE(PdfText(path, 1).contains("Report title"));
  EXPECT_TRUE(PdfText(path, 1).contains("Driver: D1"));
  // The title block takes up room on page 1 only; the pages after it continue the grid.
  EXPECT_FALSE(PdfText(path, 2).contains("Report title"));
}

TEST(ReportPrinter, ColumnsByPositionNeverMerge) {
  QTemporaryDir dir;
  const QString path = dir.filePath("months.pdf");
  // Two untitled columns and a month name twice (two years).
  const TReportPrinter report(
      OneGrid({"", "", "January", "January"}, {{"aa1", "bb1", "cc1", "dd1"}, {"aa2", "bb2", "cc2", "dd2"}}));
  report.WritePdf(path);
  const QString text = PdfText(path);
  // Both titles must stand side by side. A layout that looked columns up by title would merge the
  // two months, and the two untitled columns as well.
  EXPECT_TRUE(QRegularExpression(R"(January\s+January)").match(text).hasMatch()) << text.toStdString();
  // The four cells of a row must follow each other in column order with nothing but space between
  // them, so a swapped or shifted column fails too.
  for (const char *line : {R"(aa1\s+bb1\s+cc1\s+dd1)", R"(aa2\s+bb2\s+cc2\s+dd2)"})
    EXPECT_TRUE(QRegularExpression(line).match(text).hasMatch()) << line << "\n" << text.toStdString();
}

TEST(ReportPrinter, LongGridsCountTheirPagesAndEndWithTheLastRow) {
  QTemporaryDir dir;
  const QString path = dir.filePath("long.pdf");
  std::vector<QStringList> rows;
  // 500 rows are enough to pass the five pages asked for below.
  for (int r = 1; r <= 500; ++r) rows.push_back({QStringLiteral("row%1").arg(r), "x"});
  const TReportPrinter report(OneGrid({"Name", "Value"}, rows));
  report.WritePdf(path);
  ExpectNumberedPages(path, report.PageCount());
  const int pages = report.PageCount();
  ASSERT_GT(pages, 5);
  // The last row has to be on the last page, so no empty page may follow it.
  EXPECT_TRUE(PdfText(path, pages).contains(QRegularExpression(R"(\brow500\b)")));
  EXPECT_TRUE(PdfText(path, 2).contains("Name"));  // titles repeated on each page
  const QString all = PdfText(path);
  // The word boundaries keep row1 from being found in row10 or row100. The numbers are samples
  // from the start, middle and end.
  for (int r : {1, 2, 77, 250, 499})
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral(R"(\brow%1\b)").arg(r))));
}

TEST(ReportPrinter, OnOffTabPrintsItsOneSegmentSummaryFirst) {
  QTemporaryDir dir;
  const QString path = dir.filePath("onoff.pdf");
  auto tab = std::make_shared<TReportTab>();
  tab->Caption = "V1 | D1";
  tab->ReportIndex = 1;
  tab->Model = TTrackerModel::PX740;
  tab->Info = {{"Report", "x"},  {"Start", "01/03/2026"}, {"End", "02/03/2026"}, {"Vehicle", "V1"},
               {"Driver", "D1"}, {"Type", "5"},           {"Records", "4"}};
  // Twelve summary lines in all: a date without a label, then Measure1 to Measure11 with the
  // values 1.5 to 11.5.
  tab->Summary.push_back({"", "01/03/2026"});
  for (int r = 1; r < 12; ++r)
    tab->Summary.push_back({QStringLiteral("Measure%1").arg(r), QStringLiteral("%1.5").arg(r)});
  // The row below fills just the first six of the 22 columns; the rest stay empty.
  tab->Main.Rows.SetColCount(22);
  // Times are in seconds since 1970: 1772352000 is 1 March 2026, 08:00 UTC, and the second is 1200
  // seconds later. The duration 1200 is printed as "0 H 20 M 0 S".
  tab->Main.Rows.AddRow(QStringList{"0", "OnWord", "1772352000", "1772353200", "1200", "150"});
  // Returns the key itself as the text, so the printed label is "vehicle" in small letters and no
  // language file is needed.
  const TLangText lang = [](QStringView, QStringView key) { return key.toString(); };
  const TReportSheet sheet = ReportSheetOf(tab, {}, lang, 0);
  const TReportPrinter report(PrintDocumentOf(sheet, SheetLabels(lang)));
  report.WritePdf(path);
  ExpectNumberedPages(path, report.PageCount());
  const QString first = PdfText(path, 1);
  for (const QStringList &row : tab->Summary)
    for (const QString &cell : row)
      if (!cell.isEmpty()) {
        // The first line's label is empty and skipped, as every text contains an empty one.
        EXPECT_TRUE(first.contains(cell)) << cell.toStdString();
      }
  EXPECT_TRUE(first.contains("vehicle: V1"));
  // The main grid from the next page, times and durations as shown.
  ASSERT_GE(report.PageCount(), 2);
  // The summary has the first page to itself, even where there would be room for the single row of
  // the main grid.
  EXPECT_FALSE(first.contains("OnWord"));
  const QString main = PdfText(path);
  EXPECT_TRUE(main.contains("OnWord"));
  EXPECT_TRUE(main.contains("01/03/2026 08:00:00 AM")) << main.toStdString();
  EXPECT_TRUE(main.contains("0 H 20 M 0 S"));
}

TEST(ReportPrinter, EmptyGridStillPrintsItsTitlesOnOnePage) {
  const TReportPrinter report(OneGrid({"Only", "Titles"}, {}));
  EXPECT_EQ(report.PageCount(), 1);
  QImage page(800, 560, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter p(&page);
  // The same factor for both directions: the page's width is stretched to the image's 800 pixels
  // and its proportions are kept.
  p.scale(800 / TReportPrinter::PageWidth(), 800 / TReportPrinter::PageWidth());
  report.PaintPage(p, 0);
  // Painting has to be finished before the pixels are read from the image.
  p.end();
  EXPECT_NE(page.pixelColor(5, 5), QColor(Qt::white));  // the title at the top left
}

TEST(ReportPrinter, CancelledOrFailedWriteLeavesTheOldFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("old.pdf");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  // Enough rows for the progress callback to be asked more than once, so the write is stopped
  // after it has begun.
  std::vector<QStringList> rows(200, QStringList{"a"});
  const TReportPrinter report(OneGrid({"A"}, rows));
  // Returning false cancels: the callback agrees while done is below 2 and then refuses, which
  // raises EJobCancelled in the middle of the write.
  EXPECT_THROW(report.WritePdf(path, [](int64_t done, int64_t) { return done < 2; }), EJobCancelled);
  // A folder that does not exist is an error and is not created.
  EXPECT_THROW(report.WritePdf(dir.filePath("missing/new.pdf")), std::runtime_error);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The old bytes are intact, so a write may replace the target only once it has succeeded.
  EXPECT_EQ(f.readAll(), "old");
}

}  // namespace
