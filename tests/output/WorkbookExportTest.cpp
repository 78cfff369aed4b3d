// Workbooks read back with openpyxl: sheet names, where each text lands, that
// every cell is the exact text given (no formula, no number), and that a
// failed or cancelled export leaves the target as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include "reports/WorkbookExport.h"
#include "support/OutputFiles.h"

using namespace vantrel;
using vantrel::test::CellText;
using vantrel::test::ReadWorkbook;

namespace {

// Texts a spreadsheet would turn into formulas, numbers or dates if it were asked to guess.
const QStringList Tricky{"=1+1", "00123", "+49 30 1234", "1/2", "Ölçüm ütü", "@x", "-5"};

// Builds the grid as the report tabs do: a table of texts, the order of its rows and the columns
// to show. With numbering on, {"", "State", "From"} shows columns 1 and 2 under "State" and
// "From", and the first text of each row is left out because the grid counts its own rows.
std::shared_ptr<TTableGrid> GridOf(const QStringList &titles, const std::vector<QStringList> &rows, bool numbered) {
  auto table = std::make_shared<TTextTable>(static_cast<int>(titles.size()));
  for (const QStringList &r : rows) table->AddRow(r);
  // Every row is listed in its own order, so nothing is filtered or sorted.
  std::vector<int> list(rows.size()), columns;
  for (size_t i = 0; i < rows.size(); ++i) list[i] = static_cast<int>(i);
  // Numbered: column 0 of the rows stands where the row numbers go.
  for (int c = numbered ? 1 : 0; c < titles.size(); ++c) columns.push_back(c);
  // The titles are cut at the same place as the columns; both lists must have the same length or
  // the titles would stand over the wrong cells.
  return std::make_shared<TTableGrid>(table, list, columns, titles.mid(numbered ? 1 : 0), TTableGrid::TDisplay{},
                                      std::vector<int>{}, TRowNumbers{numbered, 1, false});
}

QJsonObject Sheet(const QJsonObject &book, int i) {
  return book["sheets"].toArray().at(i).toObject();
}

// Each cell is read back as a pair of text and type, and "s" is the type of a plain string. A
// formula, number or date has another type and ends the search. A book without sheets passes, so
// the callers check the number of sheets first.
bool NoFormulaAnywhere(const QJsonObject &book) {
  for (const auto &s : book["sheets"].toArray())
    for (const auto &cell : s.toObject()["cells"].toObject())
      if (cell.toArray().at(1).toString() != "s") return false;
  return true;
}

TEST(SheetNames, CleanedShortUniqueIgnoringCaseAndReserved) {
  struct TCase {
    QString wanted, expected;
  };
  // Sheet names may have at most 31 characters. The 40 are cut to 31, and the next name, equal
  // after the cut, loses four more to make room for " (2)": 27 + 4 = 31.
  const QString longName(40, 'x');
  // In order: each name is taken before the next is asked for.
  const TCase cases[] = {
      {"V1 | D1", "V1 | D1"},
      {"v1 | d1", "v1 | d1 (2)"},
      {"a[b]:c*d?e/f\\g", "abcdefg"},
      {"Chart", "Chart (2)"},
      {"chart", "chart (3)"},
      {"History", "History (2)"},
      {"'quoted'", "quoted"},
      {"", "Sheet"},
      {"[]", "Sheet (2)"},
      {longName, QString(31, 'x')},
      {longName + "y", QString(27, 'x') + " (2)"},
  };
  // One object for all the cases, because it remembers the names given out. "Chart" and "History"
  // count as taken from the start, so "Chart" becomes "Chart (2)" and then "chart", equal but for
  // its case, gets number 3. "[]" is empty once cleaned and so becomes a second "Sheet".
  TSheetNames names;
  for (const TCase &c : cases) EXPECT_EQ(names.Add(c.wanted), c.expected) << c.wanted.toStdString();
}

TEST(ReportsWorkbook, OnOffAndHistoricalSheetsAsLaidOut) {
  QTemporaryDir dir;
  const QString path = dir.filePath("out.xlsx");
  TReportSheet onOff;
  onOff.Caption = "V1 | D1";
  onOff.Title = "Running / Parking";
  onOff.Start = "01/03/2026";
  onOff.End = "02/03/2026";
  onOff.Vehicle = "V1";
  onOff.Driver = "D1";
  // Twelve lines, the first without a label, as in the on/off report.
  for (int r = 0; r < 12; ++r)
    onOff.Summary.push_back({r ? "label" + QString::number(r) : "", "s" + QString::number(r)});
  onOff.Main = GridOf({"", "State", "From"}, {{"1", "On", Tricky[0]}, {"2", "Off", ""}}, true);
  TReportSheet historical;
  historical.Caption = "v1 | d1";  // the same name in other case
  historical.Title = "Historical";
  // The leading "7" stands in the place of the row number and is dropped, so the seven texts of
  // Tricky fill columns A to G.
  historical.Main = GridOf({"", "A", "B", "C", "D", "E", "F", "G"}, {QStringList{"7"} + Tricky}, true);
  const TSheetLabels labels{"Start", "End", "Vehicle", "Driver", "App"};
  // Any image will do; what matters is that it is not null, as that decides whether a chart sheet
  // is added.
  QImage chart(40, 30, QImage::Format_RGB32);
  chart.fill(Qt::blue);
  ExportReportsToWorkbook({onOff, historical}, labels, chart, path);

  const QJsonObject book = ReadWorkbook(path);
  const QJsonArray sheets = book["sheets"].toArray();
  // A book that cannot be read has no sheets, so this stops before the cells are looked up.
  ASSERT_EQ(sheets.size(), 3) << "unreadable: " << path.toStdString();
  EXPECT_EQ(Sheet(book, 0)["name"].toString(), "V1 | D1");
  EXPECT_EQ(Sheet(book, 1)["name"].toString(), "v1 | d1 (2)");
  EXPECT_EQ(Sheet(book, 2)["name"].toString(), "Chart");
  EXPECT_TRUE(Sheet(book, 2)["drawing"].toBool());
  EXPECT_FALSE(Sheet(book, 0)["drawing"].toBool());
  // The picture is stored once, for the chart sheet alone.
  EXPECT_EQ(book["media"].toInt(), 1);
  EXPECT_TRUE(NoFormulaAnywhere(book));

  const QJsonObject s = Sheet(book, 0);
  // The title block takes rows 1 and 2 and summary line r stands on row 3 + r, which puts s11 on
  // row 14. The grid's titles follow on row 16 and its rows from 17. C16 is checked to show that
  // no further column was written.
  const std::pair<const char *, QString> onOffCells[] = {{"A1", "Running / Parking"},
                                                         {"B1", "Start"},
                                                         {"C1", "01/03/2026"},
                                                         {"D1", "Vehicle"},
                                                         {"E1", "V1"},
                                                         {"B2", "End"},
                                                         {"C2", "02/03/2026"},
                                                         {"D2", "Driver"},
                                                         {"E2", "D1"},
                                                         {"B3", "s0"},
                                                         {"A4", "label1"},
                                                         {"B14", "s11"},  // the summary, rows 3 to 14
                                                         {"A16", "State"},
                                                         {"B16", "From"},
                                                         {"A17", "On"},  // titles on row 16, numbers left out
                                                         {"B17", "=1+1"},
                                                         {"A18", "Off"},
                                                         {"B18", ""},
                                                         {"C16", ""}};
  for (const auto &[ref, text] : onOffCells) EXPECT_EQ(CellText(s, ref), text) << ref;

  const QJsonObject h = Sheet(book, 1);
  // Without a summary the grid moves up: titles on row 3, data on row 4.
  EXPECT_EQ(CellText(h, "A3"), "A");
  EXPECT_EQ(CellText(h, "G3"), "G");
  // Index 0 lands in column A, index 6 in G. Each text must come back letter for letter, "00123"
  // with its zeros and "=1+1" unevaluated.
  for (int c = 0; c < Tricky.size(); ++c)
    EXPECT_EQ(CellText(h, QString(QChar('A' + c)) + "4"), Tricky[c]) << Tricky[c].toStdString();
  EXPECT_EQ(CellText(h, "H4"), "");
  // Widths follow the longest text of each column, counted in characters.
  const QJsonObject widths = h["widths"].toObject();
  // The texts compared are "+49 30 1234" in C, the accented one in E and "-5" in G. Their lengths
  // fall from 11 to 9 to 2; counted in bytes, the accented text would be the longest.
  EXPECT_GT(widths["C"].toDouble(), widths["E"].toDouble());  // 11 characters, 9 (13 bytes)
  EXPECT_GT(widths["E"].toDouble(), widths["G"].toDouble());
  EXPECT_GT(widths["G"].toDouble(), 0);
}

TEST(ReportsWorkbook, NoChartNoChartSheetAndThirtyColumnsEndAtAD) {
  QTemporaryDir dir;
  const QString path = dir.filePath("wide.xlsx");
  QStringList titles{""}, row{"1"};
  // The comma joins both appends into the loop's one statement, so titles and values grow together
  // after the leading entry for the row number.
  for (int c = 1; c <= 30; ++c) titles << "T" + QString::number(c), row << "v" + QString::number(c);
  TReportSheet sheet;
  sheet.Caption = "Chart";  // reserved even without a chart
  sheet.Main = GridOf(titles, {row}, true);
  // A null image means no chart: neither a sheet nor a picture is stored. The empty labels are
  // allowed too.
  ExportReportsToWorkbook({sheet}, {}, QImage(), path);
  const QJsonObject book = ReadWorkbook(path);
  ASSERT_EQ(book["sheets"].toArray().size(), 1);
  EXPECT_EQ(book["media"].toInt(), 0);
  const QJsonObject s = Sheet(book, 0);
  EXPECT_EQ(s["name"].toString(), "Chart (2)");
  EXPECT_EQ(CellText(s, "A3"), "T1");
  // Columns A to Z are 1 to 26, so the 30th is AD. This shows that the letters carry over
  // correctly past Z.
  EXPECT_EQ(CellText(s, "AD3"), "T30");
  EXPECT_EQ(CellText(s, "AD4"), "v30");
  EXPECT_EQ(CellText(s, "AE4"), "");
}

TEST(GridWorkbook, HeadersThenTheGridFromRowThree) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sync.xlsx");
  // Two columns without a title must stay separate, and the texts that look like a number and a
  // formula must stay text here as well.
  const TListGrid grid({"Vehicle", "", ""}, {{"V1", "x", "00123"}, {"Ü2", "", "=A1"}});
  ExportGridToWorkbook(grid, "Sync", path, {"h1", "h2", "h3", "h4"});
  const QJsonObject book = ReadWorkbook(path);
  ASSERT_EQ(book["sheets"].toArray().size(), 1);
  const QJsonObject s = Sheet(book, 0);
  EXPECT_EQ(s["name"].toString(), "Sync");
  // The header texts fill each column downwards before moving right: h1 and h2 in A1 and A2, h3
  // and h4 in B1 and B2. The grid's titles then stand on row 3.
  const std::pair<const char *, QString> cells[] = {{"A1", "h1"},      {"A2", "h2"}, {"B1", "h3"}, {"B2", "h4"},
                                                    {"A3", "Vehicle"}, {"A4", "V1"}, {"B4", "x"},  {"C4", "00123"},
                                                    {"A5", "Ü2"},      {"C5", "=A1"}};
  for (const auto &[ref, text] : cells) EXPECT_EQ(CellText(s, ref), text) << ref;
  EXPECT_TRUE(NoFormulaAnywhere(book));
  // A new document is readable as others are, not private like its temporary file.
  EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::ReadOther);
}

TEST(WorkbookFailures, FailedOrCancelledExportLeavesTheTargetAsItWas) {
  QTemporaryDir dir;
  const QString path = dir.filePath("old.xlsx");
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  // A large grid, so the export has work left when the callback refuses to go on.
  std::vector<QStringList> rows(10000, QStringList{"a", "b"});
  const TListGrid grid({"A", "B"}, rows);
  // Cancelled at the first progress step.
  EXPECT_THROW(ExportGridToWorkbook(grid, "S", path, {}, [](int64_t, int64_t) { return false; }), EJobCancelled);
  // A folder that does not exist: the reason names the folder.
  try {
    ExportGridToWorkbook(grid, "S", dir.filePath("missing/new.xlsx"));
    // Reached only if no exception was thrown. A plain EXPECT_THROW could not look at the message.
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_TRUE(QString(e.what()).contains("missing")) << e.what();
  }
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "old");
  // Hidden files are listed too, since a temporary file may have a name starting with a dot. The
  // old document must be the one file in the folder after both failures.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.xlsx"});  // no temporary left
}

}  // namespace
