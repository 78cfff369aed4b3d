// The command line's report command on a small program folder.
#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimeZone>

#include "Units/FunctionsUnit.h"
#include "reports/FleetSummary.h"
#include "storage/Schemas.h"
#include "storage/TConfigDatabase.h"
#include "storage/TConnection.h"
#include "storage/TSettingsFile.h"
#include "support/OutputFiles.h"
#include "support/RecordFiles.h"
#include "support/TrackFiles.h"

using namespace vantrel;

namespace {

// What one run of the program left behind. The output stays as raw bytes because some tests
// compare it byte for byte with a file, while the error text is decoded for searching.
struct TRun {
  int code = -1;
  QByteArray out;
  QString err;
};

// A time on 1 March 2026 in the Unix seconds that records and raw reports hold.
int64_t At(int hour, int minute) {
  return DateTimeToUnixSeconds(EncodeDateTime(2026, 3, 1, hour, minute));
}

// Each test gets its own home folder with settings and configuration and its own data folder with
// one account and one tracker. The tests then start the real program through Run and judge it by
// exit code, output and files.
class CliReport : public testing::Test {
 protected:
  void SetUp() override {
    // The program is looked for relative to the test's own executable, so the current directory
    // does not matter. /proc makes this Linux only.
    cli = QFileInfo("/proc/self/exe").canonicalPath() + "/../vantrel-cli";
    // A skip in SetUp also keeps the test's body from running.
    if (!QFileInfo::exists(cli)) GTEST_SKIP() << "vantrel-cli not built";
    ASSERT_TRUE(home.isValid() && data.isValid());
    const QString homePath = home.path() + "/";
    TSettingsFile settings(TSettingsFile::FileNameIn(homePath));
    // With the zone at 0 a record made by At(8, 0) is shown as 08:00, so expected texts can be
    // read straight from the record times.
    settings.SetTimeZoneHours(0);
    // Together with the price below this fixes the expected amounts: 150 km at 0.5 l/km is 75 l,
    // and 75 l at 2 is 150.
    settings.SetLkm(0.5);
    settings.SetCost(2);
    TConfigDatabase config(TConfigDatabase::FileNameIn(homePath));
    // Six values are bound and the seventh column, active, is the literal 1. The last bound value,
    // acc, is also the name of the account folder written below.
    config.Connection().InsertData(
        "insert into Login_tbl (username,password,company,main,priv,db,active) values (?,?,?,?,?,?,1)",
        {"user1", "x", "Co", "0", "1", "acc"});
    ASSERT_TRUE(config.AddFolder(data.path()));
    const QString account =
        test::WriteAccountFolder(data.path(), "acc", {{"t1", "u1", "V1", "D1", "5", "trk_t1", "100", "0", "", ""}});
    const QString px740 = "1,35,9,20,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
    // Speed 50 at 08:00 and 08:10, then 0 at 08:20 and 08:30, while the mileage goes from 100 to
    // 250. This gives one running period of 1200 seconds and 150 km and one parking period of 600
    // seconds. Many expected values below rest on these four records.
    test::WriteRecords(account + "/trk_t1", {{At(8, 0), px740, "50", "100"},
                                             {At(8, 10), px740, "50", "250"},
                                             {At(8, 20), px740, "0", "250"},
                                             {At(8, 30), px740, "0", "250"}});
    const auto info = TConnection::Sqlite(Schemas::InfoDatabasePath(account));
    info->Connect(true);
    info->InsertData(Schemas::CreateGf);
  }
  // stdoutFile: where standard output goes instead of the pipe read back.
  TRun Run(const QStringList &args, const QString &machineZone = {}, const QString &stdoutFile = {}) {
    QProcess p;
    // With the output sent to a file the pipe stays empty, and so does the out field of the
    // result.
    if (!stdoutFile.isEmpty()) p.setStandardOutputFile(stdoutFile);
    if (!machineZone.isEmpty()) {
      // Setting an environment replaces the inherited one, so the zone is added to a copy of the
      // current variables.
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("TZ", machineZone);
      p.setProcessEnvironment(env);
    }
    // The home folder goes before the command, so no test touches the settings of the user who
    // runs it.
    p.start(cli, QStringList{"--home", home.path()} + args);
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), QString::fromUtf8(p.readAllStandardError())};
  }
  // The arguments for one day of tracker t1, written to standard output. The final "-" is the
  // output's name: tests that want a file replace it or remove it as the last item, so it has to
  // stay last and be the one item that is exactly "-".
  QStringList Base(const char *kind) const {
    return {"report", kind, "--tracker", "t1", "--from", "2026-03-01 00:00:00", "--to", "2026-03-02 00:00:00",
            "--out",  "-"};
  }
  QString cli;
  QTemporaryDir home, data;
};

TEST_F(CliReport, RunningReportAsJsonRawAndShown) {
  TRun r = Run(Base("running") + QStringList{"--format", "json"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QJsonObject tab = QJsonDocument::fromJson(r.out).object()["tabs"].toArray()[0].toObject();
  EXPECT_EQ(tab["caption"].toString(), "V1 | D1");
  EXPECT_EQ(tab["unit"].toString(), "u1");
  const QJsonArray main = tab["main"].toArray();
  ASSERT_EQ(main.size(), 3);  // titles and two periods
  // Row 0 holds the titles, so row 1 is the first period, here the running one.
  const QJsonArray on = main[1].toArray();
  // 08:00 to 08:20 is 20 minutes, or 1200 seconds. Without --display the main grid keeps such raw
  // numbers.
  EXPECT_EQ(on[4].toString(), "1200");
  // The mileage difference, 250 - 100.
  EXPECT_EQ(on[5].toString(), "150");
  EXPECT_EQ(on[6].toString(), "75");   // 150 km at 0.5 l/km
  EXPECT_EQ(on[7].toString(), "150");  // 75 l at 2 a litre
  // Summary row 10 is the fuel, and column 1 is the one segment of a report that is not split.
  EXPECT_EQ(tab["summary"].toArray()[10].toArray()[1].toString(), "75");
  // The raw report keeps the tracker type as stored, 5; the run with --display must turn the same
  // cell into PX740.
  EXPECT_EQ(tab["info"].toArray()[5].toArray()[1].toString(), "5");

  // The same report again, so that each raw cell checked above can be set against its shown text.
  r = Run(Base("running") + QStringList{"--format", "json", "--display"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QJsonObject shown = QJsonDocument::fromJson(r.out).object()["tabs"].toArray()[0].toObject();
  const QJsonArray row = shown["main"].toArray()[1].toArray();
  EXPECT_EQ(row[2].toString(), "01/03/2026 08:00:00 AM");
  EXPECT_EQ(row[4].toString(), "0 H 20 M 0 S");
  EXPECT_EQ(shown["info"].toArray()[5].toArray()[1].toString(), "PX740");
}

TEST_F(CliReport, DayColumnsFollowTheConfiguredZone) {
  // Records from 08:00 UTC on 1 March: 22:00 on 28 February ten hours west.
  TSettingsFile(TSettingsFile::FileNameIn(home.path() + "/")).SetTimeZoneHours(-10);
  // The span starts a day early so that the shifted day lies inside it. Its end, midnight on 2
  // March, must not open a third column.
  const TRun r = Run({"report", "running", "--tracker", "t1", "--from", "2026-02-28 00:00:00", "--to",
                      "2026-03-02 00:00:00", "--split", "daily", "--format", "json", "--out", "-"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QJsonArray summary =
      QJsonDocument::fromJson(r.out).object()["tabs"].toArray()[0].toObject()["summary"].toArray();
  // The day columns begin after an empty corner cell.
  EXPECT_EQ(summary[0].toArray(), (QJsonArray{"", "28/02/2026", "01/03/2026"}));
  // The running period lasts from 22:00 to 22:20 in the configured zone, so all of it belongs to
  // 28 February and the next day gets zero. The summary holds durations as texts even without
  // --display.
  EXPECT_EQ(summary[1].toArray()[1].toString(), "0 H 20 M 0 S");
  EXPECT_EQ(summary[1].toArray()[2].toString(), "0 H 0 M 0 S");
}

TEST_F(CliReport, HistoricalCsvHoldsEveryRecord) {
  const TRun r = Run(Base("historical") + QStringList{"--format", "csv"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QList<QByteArray> lines = r.out.trimmed().split('\n');
  // One line of titles and the four records from SetUp.
  ASSERT_EQ(lines.size(), 5);
  // The first cell of a record's line is empty here and the time follows it as Unix seconds.
  EXPECT_TRUE(lines[1].startsWith("," + QByteArray::number(At(8, 0)) + ",")) << lines[1].toStdString();
}

TEST_F(CliReport, OptionsNotGivenTakeTheSearchWindowsInitialValues) {
  // A record without a position fix is not valid: the window's alarm list starts
  // with the validity item ticked, so it leaves the record out.
  test::TStoredRecord unfixed{At(9, 0), "1,35,9,20,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", "0", "250"};
  // A latitude of 0 is what makes this record count as one without a fix.
  unfixed.lat = "0";
  // Adds to the four records from SetUp, which makes five.
  test::WriteRecords(data.path() + "/acc/trk_t1", {unfixed});
  struct TCase {
    QStringList alarms;
    // The number of records expected, without the line of titles.
    int records;
  } cases[] = {{{}, 4}, {{"--alarms", "1,2,2,2"}, 4}, {{"--alarms", "2,2,2,2"}, 5}};
  // Leaving the option out must give the same four records as 1 for the first item. With 2 there
  // the item is undecided and the record without a fix comes through as the fifth.
  for (const TCase &c : cases) {
    const TRun r = Run(Base("historical") + c.alarms + QStringList{"--format", "csv"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed().split('\n').size(), c.records + 1) << c.alarms.join(' ').toStdString();
  }
  // Help that is asked for is a success and goes to standard output, not to the error output.
  const TRun help = Run({"report", "--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.contains("initial values")) << help.out.toStdString();
  EXPECT_TRUE(help.out.contains("--alarms 1,2,2,...")) << help.out.toStdString();
}

TEST_F(CliReport, TimesSkippedByTheMachinesDaylightSavingAreValid) {
  // 02:30 on 29 March does not exist on a Berlin clock; the configured zone has no such gap.
  const TRun r = Run({"report", "historical", "--tracker", "t1", "--from", "2026-03-29 02:30:00", "--to",
                      "2026-03-29 03:00:00", "--format", "json", "--display", "--out", "-"},
                     "Europe/Berlin");
  // No stored record falls into this half hour, and the report must still succeed.
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QJsonObject tab = QJsonDocument::fromJson(r.out).object()["tabs"].toArray()[0].toObject();
  // The start must come back unchanged. If the time passed through the machine's own clock, 02:30
  // would be refused or moved out of the gap.
  EXPECT_EQ(tab["info"].toArray()[1].toArray()[1].toString(), "29/03/2026 02:30:00 AM");
}

TEST_F(CliReport, WorkbookAndPdfOfWholeTabs) {
  // Puts a file name where Base has "-", since neither format can be written to standard output.
  auto args = [&](const char *kind, const char *format, const QString &out) {
    QStringList a = Base(kind);
    a.removeLast();  // "-"
    return a << out << "--format" << format;
  };
  const QString running = data.filePath("running.xlsx"), historical = data.filePath("historical.xlsx");
  TRun r = Run(args("running", "xlsx", running));
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  r = Run(args("historical", "xlsx", historical));
  ASSERT_EQ(r.code, 0) << r.err.toStdString();

  QJsonObject sheet = test::ReadWorkbook(running)["sheets"].toArray().at(0).toObject();
  EXPECT_EQ(sheet["name"].toString(), "V1 | D1");
  EXPECT_EQ(test::CellText(sheet, "E1"), "V1");
  // The summary starts three rows further down on the sheet: summary row 10 is sheet row 13 and
  // row 11 is sheet row 14.
  EXPECT_EQ(test::CellText(sheet, "B13"), "75");   // fuel: summary row 10
  EXPECT_EQ(test::CellText(sheet, "B14"), "150");  // cost: summary row 11
  // The first period. Column 2 of the report's main grid lands in B and column 5, the distance, in
  // E.
  EXPECT_EQ(test::CellText(sheet, "B17"), "01/03/2026 08:00:00 AM");
  EXPECT_EQ(test::CellText(sheet, "E17"), "150");
  // Every record of a historical tab, not a page of them.
  sheet = test::ReadWorkbook(historical)["sheets"].toArray().at(0).toObject();
  // The four records fill rows 4 to 7, and the empty A8 shows that nothing follows them.
  EXPECT_EQ(test::CellText(sheet, "A4"), "01/03/2026 08:00:00 AM");
  EXPECT_EQ(test::CellText(sheet, "A7"), "01/03/2026 08:30:00 AM");
  EXPECT_EQ(test::CellText(sheet, "A8"), "");

  const QString pdf = data.filePath("running.pdf");
  r = Run(args("running", "pdf", pdf));
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // The pattern accepts widths of 841 and 842 points with any decimals, so rounding of the page
  // size does not matter.
  EXPECT_TRUE(QRegularExpression(R"(Page size:\s+84[12][.\d]* x 595[.\d]* pts \(A4\))").match(test::PdfInfo(pdf)).hasMatch())
      << test::PdfInfo(pdf).toStdString();  // A4 landscape
  const int pages = test::PdfPages(pdf);
  // With a single page the next check could not tell a page number from a page count.
  ASSERT_GE(pages, 2);
  // Both %1 take the same number, so a document of two pages must end with "Page 2/2". The total
  // has to be right on the last page.
  EXPECT_TRUE(test::PdfText(pdf, pages).contains(QStringLiteral("Page %1/%1").arg(pages)));
  EXPECT_TRUE(test::PdfText(pdf).contains("01/03/2026 08:00:00 AM"));

  // The missing folder is not created. The run ends with 3, the code for files that can't be read
  // or written, and the message names the path.
  r = Run(args("running", "xlsx", data.filePath("no/such/folder.xlsx")));
  EXPECT_EQ(r.code, 3) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("no/such")) << r.err.toStdString();
}

TEST_F(CliReport, RefusalsAndUsageErrors) {
  // The first field names the case in a failure, and message is a part of the error text that must
  // appear, not the whole of it.
  struct TCase {
    const char *what;
    QStringList args;
    int code;
    const char *message;
  };
  // Code 1 stands for arguments that can't be used and code 2 for a tracker that does not exist.
  // The reversed span is reversed by one second, from midnight on 2 March back to 23:59:59 the day
  // before. The year 0026 in the monthly case makes a span of 2000 years, which must be refused
  // instead of being split into months.
  const TCase cases[] = {
      {"xlsx to standard output", Base("running") + QStringList{"--format", "xlsx"}, 1, "--out must name a file"},
      {"pdf to standard output", Base("running") + QStringList{"--format", "pdf"}, 1, "--out must name a file"},
      {"backup to standard output", Base("running") + QStringList{"--format", "obak"}, 1, "--out FILE"},
      {"backup shown as a backup", QStringList{"backup", "show", "x.obak", "--format", "obak", "--out", "-"}, 1,
       "unknown format"},
      {"kind not offered", Base("input5") + QStringList{"--format", "json"}, 1, "not a report"},
      {"bad time",
       QStringList{"report", "running", "--tracker", "t1", "--from", "yesterday", "--to", "2026-03-02 00:00:00",
                   "--format", "json", "--out", "-"},
       1, "--from"},
      {"reversed span",
       QStringList{"report", "running", "--tracker", "t1", "--from", "2026-03-02 00:00:00", "--to",
                   "2026-03-01 23:59:59", "--split", "daily", "--format", "json", "--out", "-"},
       1, "--to is before --from"},
      {"daily span beyond the limit",
       QStringList{"report", "running", "--tracker", "t1", "--from", "0001-01-01 00:00:00", "--to",
                   "9999-12-31 23:59:59", "--split", "daily", "--format", "csv", "--out", "-"},
       1, "A daily report covers at most 100 years; 0001-01-01 to 9999-12-31 is longer."},
      {"monthly span beyond the limit",
       QStringList{"report", "idling", "--tracker", "t1", "--from", "0026-03-01 00:00:00", "--to",
                   "2026-03-02 00:00:00", "--split", "monthly", "--format", "json", "--out", "-"},
       1, "A monthly report covers at most 100 years"},
      {"no such tracker",
       QStringList{"report", "running", "--tracker", "zz", "--from", "2026-03-01 00:00:00", "--to",
                   "2026-03-02 00:00:00", "--format", "json", "--out", "-"},
       2, "no such tracker"},
  };
  for (const TCase &c : cases) {
    const TRun r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << c.what;
    EXPECT_TRUE(r.err.contains(c.message)) << c.what << ": " << r.err.toStdString();
  }
}

// The fleet summary of every tracker: one row each and the totals; a kind the
// type does not report stays empty; shown texts; a backup is refused.
TEST_F(CliReport, FleetSummaryOfEveryTracker) {
  // A second tracker without records whose type (PX26) has no idling report.
  const auto info = TConnection::Sqlite(Schemas::InfoDatabasePath(Schemas::AccountFolder(data.path(), "acc")));
  info->Connect(true);
  // The tracker names trk_t2 as its record file, but the test writes none. Its row must still
  // appear, with zero records.
  info->InsertData(
      "insert into trks (tid,unit,vehicle,driver,ttype,db,speedlimit,mileage,img,inputs) "
      "values (?,?,?,?,?,?,?,?,?,?)",
      {"t2", "u2", "V2", "D2", "7", "trk_t2", "100", "0", "", ""});
  // Appended after the other options in the runs below.
  const QStringList span{"--from", "2026-03-01 00:00:00", "--to", "2026-03-02 00:00:00"};
  TRun r = Run(QStringList{"report", "fleet", "--all", "--format", "json", "--out", "-"} + span);
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QJsonObject tab = QJsonDocument::fromJson(r.out).object()["tabs"].toArray()[0].toObject();
  EXPECT_EQ(tab["caption"].toString(), "Fleet Summary");
  const QJsonArray main = tab["main"].toArray();
  ASSERT_EQ(main.size(), 4);  // titles, two vehicles, totals
  // Row 1 is t1, row 2 is t2 and row 3 holds the totals; the columns are named by the fc
  // constants.
  auto cell = [&](int row, int col) { return main[row].toArray()[col].toString(); };
  EXPECT_EQ(cell(0, fcFirstStart), "First Start");
  EXPECT_EQ(cell(0, fcRunning), "Running | Time");
  struct TCase {
    int col;
    QString t1, t2, total;
  };
  // A tracker without records counts 0 for times, distance and cost but has empty cells for first
  // start, last stop and maximum speed, which have no value without a record. Those empty cells
  // leave the totals alone, so the maximum speed stays 50. The last stop is 08:20, when the
  // running period ends, and not 08:30, the time of the last record.
  const TCase cases[] = {{fcVehicle, "V1", "V2", "Total"},
                         {fcRecords, "4", "0", "4"},
                         {fcFirstStart, QString::number(At(8, 0)), "", QString::number(At(8, 0))},
                         {fcLastStop, QString::number(At(8, 20)), "", QString::number(At(8, 20))},
                         {fcRunning, "1200", "0", "1200"},
                         {fcParking, "600", "0", "600"},
                         {fcDistance, "150", "0", "150"},
                         {fcMaxSpeed, "50", "", "50"},
                         {fcFuel, "75", "0", "75"},  // 150 km at 0.5 l/km
                         {fcCost, "150", "0", "150"},
                         {fcOverspeedCount, "0", "0", "0"}};
  for (const TCase &c : cases) {
    EXPECT_EQ(cell(1, c.col), c.t1) << c.col;
    EXPECT_EQ(cell(2, c.col), c.t2) << c.col;
    EXPECT_EQ(cell(3, c.col), c.total) << c.col;
  }
  // Both cells are needed: t1 has an idling value, while t2's type does not report idling, so its
  // cell is empty and not 0.
  EXPECT_NE(cell(1, fcIdling), "");
  EXPECT_EQ(cell(2, fcIdling), "");

  r = Run(QStringList{"report", "fleet", "--tracker", "t1", "--split", "daily", "--display", "--format", "csv", "--out",
                      "-"} +
          span);
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  // Dropping empty parts removes the one after the final line break, so the count below is of real
  // lines.
  const QStringList lines = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
  // The titles, the one day of the span and the totals.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(
      lines[1].startsWith("1,V1,D1,u1,01/03/2026,4,01/03/2026 08:00:00 AM,01/03/2026 08:20:00 AM,"
                          "0 H 20 M 0 S,0 H 10 M 0 S,"))
      << lines[1].toStdString();

  // The workbook and the printed report: shown texts, the totals row unnumbered, the row kind never shown.
  const QString xlsx = data.filePath("fleet.xlsx"), pdf = data.filePath("fleet.pdf");
  // The file's suffix doubles as the name of the format, xlsx or pdf.
  for (const QString &out : {xlsx, pdf}) {
    r = Run(QStringList{"report", "fleet", "--all", "--format", QFileInfo(out).suffix(), "--out", out} + span);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
  }
  const QJsonObject sheet = test::ReadWorkbook(xlsx)["sheets"].toArray().at(0).toObject();
  EXPECT_EQ(sheet["name"].toString(), "Fleet Summary");
  QStringList sheetRows;  // the texts of columns A to R of each row, joined by "|"
  // Rows 1 to 8 take in the heading as well as the table. The checks below search these rows for a
  // text, so they do not depend on how many heading lines stand above the table.
  for (int row = 1; row <= 8; ++row) {
    QStringList cells;
    for (char col = 'A'; col <= 'R'; ++col) cells << test::CellText(sheet, QChar(col) + QString::number(row));
    sheetRows << cells.join('|');
  }
  // Without the daily split the day column, empty throughout, is left out.
  const QString titles =
      "|Vehicle|Driver|Unit ID|Records|First Start|Last Stop|Running | Time|Parking | Time|Idling | Time|"
      "Running | Mileage|Maximum Speed|Overspeed | Times|Overspeed | Time|Fuel Consumption|Cost||";
  EXPECT_TRUE(sheetRows.contains(titles)) << sheetRows.join('\n').toStdString();
  // If no row matches, value(0) gives an empty text and the checks fail with the whole sheet
  // printed.
  const QString v1 = sheetRows.filter("|V1|").value(0);
  EXPECT_TRUE(v1.startsWith("1|V1|D1|u1|4|01/03/2026 08:00:00 AM|01/03/2026 08:20:00 AM|0 H 20 M 0 S|0 H 10 M 0 S|"))
      << sheetRows.join('\n').toStdString();
  // Fuel and cost are columns O and P. The two bars at the end mean that Q and R are empty, so a
  // row kind written there would be noticed.
  EXPECT_TRUE(v1.endsWith("|75|150||")) << v1.toStdString();
  // The leading bar means that column A, the row number, is empty on the totals row. There must be
  // exactly one such row.
  EXPECT_EQ(sheetRows.filter(QRegularExpression("^\\|Total\\|")).size(), 1) << sheetRows.join('\n').toStdString();
  const QString printed = test::PdfText(pdf);
  for (const char *text : {"Fleet Summary", "V1", "V2", "Total", "0 H 20 M 0 S", "01/03/2026 08:20:00 AM"})
    EXPECT_TRUE(printed.contains(text)) << text;

  const QString backup = data.filePath("fleet.obak");
  r = Run(QStringList{"report", "fleet", "--all", "--format", "obak", "--out", backup} + span);
  // The arguments themselves are accepted, so the refusal ends with 3 and not with 1, and no file
  // may be left behind.
  EXPECT_EQ(r.code, 3);
  EXPECT_TRUE(r.err.contains("cannot hold the fleet summary")) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(backup));

  // Neither --all nor --tracker, then both at once, then a monthly split, which the fleet summary
  // does not offer.
  for (const QStringList &args :
       {QStringList{"report", "fleet", "--format", "json", "--out", "-"} + span,
        QStringList{"report", "fleet", "--all", "--tracker", "t1", "--format", "json", "--out", "-"} + span,
        QStringList{"report", "fleet", "--all", "--split", "monthly", "--format", "json", "--out", "-"} + span}) {
    r = Run(args);
    EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
  }

  // A tracker whose record file is not a database: named on stderr with the
  // file, the others' rows written all the same, exit 3.
  info->InsertData(
      "insert into trks (tid,unit,vehicle,driver,ttype,db,speedlimit,mileage,img,inputs) "
      "values (?,?,?,?,?,?,?,?,?,?)",
      {"t3", "u3", "V3", "D3", "5", "trk_t3", "100", "0", "", ""});
  const QString broken = Schemas::RecordDatabasePath(Schemas::AccountFolder(data.path(), "acc"), "trk_t3");
  QFile file(broken);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // These bytes do not begin with SQLite's file header, so opening the tracker's records fails.
  file.write(QByteArray(8192, 'x'));
  // Closing writes out the buffer before the program reads the file.
  file.close();
  r = Run(QStringList{"report", "fleet", "--all", "--format", "json", "--out", "-"} + span);
  EXPECT_EQ(r.code, 3);
  EXPECT_TRUE(r.err.contains("t3 (V3) failed: ")) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(broken)) << r.err.toStdString();
  const QJsonArray rows = QJsonDocument::fromJson(r.out).object()["tabs"].toArray()[0].toObject()["main"].toArray();
  // The tracker that failed gets no row at all, so the totals still stand in row 3 and still count
  // the four records of t1.
  ASSERT_EQ(rows.size(), 4);  // titles, t1, t2, totals
  EXPECT_EQ(rows[1].toArray()[fcVehicle].toString(), "V1");
  EXPECT_EQ(rows[2].toArray()[fcVehicle].toString(), "V2");
  EXPECT_EQ(rows[3].toArray()[fcRecords].toString(), "4");
}

TEST_F(CliReport, OutputLostOnAFullDiskFailsNamingStandardOutput) {
  // Saved while output still works, because one of the cases below shows it.
  const QString backup = home.path() + "/r.obak";
  QStringList save = Base("running") + QStringList{"--format", "obak"};
  save[save.indexOf("-")] = backup;
  ASSERT_EQ(Run(save).code, 0);
  // Reports raw and shown, a saved report, the tracker list and the help text. Short output can
  // stay in a buffer until it is flushed at the end, so a failure there has to change the exit
  // code too.
  const QStringList cases[] = {
      Base("historical") + QStringList{"--format", "csv"},
      Base("running") + QStringList{"--format", "json", "--display"},
      {"backup", "show", backup, "--format", "csv", "--out", "-"},
      {"trackers", "--format", "json"},
      {"report", "--help"},
  };
  for (const QStringList &args : cases) {
    // Linux's /dev/full accepts being opened and then fails writes as a full disk would.
    const TRun r = Run(args, {}, "/dev/full");
    EXPECT_EQ(r.code, 3) << args.join(' ').toStdString();
    EXPECT_TRUE(r.err.contains("cannot write to standard output: No space left on device"))
        << args.join(' ').toStdString() << ": " << r.err.toStdString();
  }
}

TEST_F(CliReport, TextsALanguageFileLacksAreShownInEnglishWithAWarning) {
  ASSERT_TRUE(QDir(home.path()).mkpath("lang"));
  // The complete English texts, placed beside the partial file so that missing ones can be taken
  // from them.
  ASSERT_TRUE(QFile::copy(VANTREL_SOURCE_DIR "/resources/lang/English.ini", home.filePath("lang/English.ini")));
  const QString partial = home.filePath("lang/Partial.ini");
  QFile file(partial);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A language file with its own name and a single text. Parking, which the report also shows, is
  // missing.
  file.write("[main]\nlanguagefile=Partial\n[gprs_labels]\nrunning=En marche\n");
  file.close();
  // Changes just the language; the zone, consumption and cost from SetUp stay in the settings.
  TSettingsFile(TSettingsFile::FileNameIn(home.path() + "/")).SetLanguage("Partial");
  const TRun r = Run(Base("running") + QStringList{"--format", "csv", "--display"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(",En marche,")) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(",Parking,")) << r.out.toStdString();
  // One warning for the whole file, however many texts it lacks.
  EXPECT_EQ(r.err.count("warning"), 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("The language file " + partial + " lacks")) << r.err.toStdString();
}

TEST_F(CliReport, ReportsReadADataFolderOnReadOnlyMedia) {
  // Stored as synchronisation stores record files: with the write-ahead log,
  // whose readers normally keep a shared-memory file beside the file.
  {
    // The block closes this connection before the program runs. SQLite then removes the log and
    // shared-memory files, so the record file stands alone in its folder as it would on read-only
    // media.
    const auto db = TConnection::Sqlite(data.filePath("acc/trk_t1"));
    db->Connect(true);
    // The journal mode is stored in the database file, so it still holds after the connection is
    // closed. The statement answers with the mode now in force.
    ASSERT_EQ(db->ReadDataArray("PRAGMA journal_mode=WAL", 1), QStringList{"wal"});
  }
  const QStringList args = Base("running") + QStringList{"--format", "json"};
  // The same report from the writable folder is the reference for the read-only one.
  const TRun writable = Run(args);
  ASSERT_EQ(writable.code, 0) << writable.err.toStdString();
  // The data folder mounted read-only over itself, in a mount namespace that ends with the command.
  QProcess p;
  // In the script $1 is the data folder, which is bound over itself as read-only. After the shift
  // the remaining arguments are the program and its options, and exec puts the program in the
  // shell's place, so its exit code comes through. Code 97 marks a mount that failed and can't be
  // confused with a result of the report.
  p.start("unshare", QStringList{"-m", "sh", "-c", "mount --bind -o ro \"$1\" \"$1\" || exit 97; shift; exec \"$@\"",
                                 "sh", data.path(), cli, "--home", home.path()} +
                         args);
  const bool finished = p.waitForFinished(60000);
  const QByteArray err = p.readAllStandardError();
  // Where the machine does not allow namespaces or mounts, the report has not been tried at all,
  // so the test is skipped and not failed.
  if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() == 97 || err.startsWith("unshare"))
    GTEST_SKIP() << "no read-only bind mount here: " << err.toStdString();
  EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
  // Both outputs are parsed first, so the comparison is of content and not of layout.
  EXPECT_EQ(QJsonDocument::fromJson(p.readAllStandardOutput()), QJsonDocument::fromJson(writable.out));
}

TEST_F(CliReport, AConfigurationFileThatIsNoDatabaseIsNamedAndSetAsideOnlyWhenAsked) {
  const QString config = TConfigDatabase::FileNameIn(home.path() + "/");
  // A configuration that works must not be moved away: the command ends with 2 and says so.
  TRun r = Run({"config", "set-aside"});
  EXPECT_EQ(r.code, 2);
  EXPECT_TRUE(r.err.contains("works; nothing was changed")) << r.err.toStdString();
  // A short readable text and 4096 equal bytes, so that neither the size nor the kind of content
  // decides whether the file is recognised as no database.
  const QByteArray junk[] = {QByteArray("[accounts]\nuser1=admin\n"), QByteArray(4096, '\xa5')};
  for (const QByteArray &bytes : junk) {
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    // A report and an account command both need the configuration, and both must name the file and
    // the command that sets it aside.
    for (const QStringList &args : {Base("running") + QStringList{"--format", "json"}, QStringList{"account", "list"}}) {
      r = Run(args);
      EXPECT_EQ(r.code, 3) << args.join(' ').toStdString();
      EXPECT_TRUE(r.err.contains("The configuration file cannot be used: " + config + " is not a database."))
          << r.err.toStdString();
      EXPECT_TRUE(r.err.contains("\"vantrel-cli config set-aside\" sets it aside")) << r.err.toStdString();
      // The statement goes to the log lines, not into the message.
      for (const QString &line : r.err.split('\n'))
        if (line.startsWith("vantrel-cli:")) EXPECT_FALSE(line.contains("Create Table", Qt::CaseInsensitive)) << line.toStdString();
      // Checked after each command, because opening a database can create or change a file. The
      // second command must also find the same bytes.
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_EQ(file.readAll(), bytes);  // left as it was
      file.close();
    }
    r = Run({"config", "set-aside"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // What remains after the fixed opening words and the line break is the new file's path.
    const QString aside = QString::fromUtf8(r.out).trimmed().remove(0, QStringLiteral("set aside as ").size());
    EXPECT_TRUE(aside.startsWith(config + ".damaged-")) << aside.toStdString();
    QFile kept(aside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Setting aside moves the content without changing it, so it can still be recovered by hand.
    EXPECT_EQ(kept.readAll(), bytes);
    // Clears the way for the second kind of content, which is then written over the fresh
    // configuration.
    kept.remove();
    r = Run({"account", "list"});  // a fresh, empty configuration
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // The account user1 from SetUp went away with the old file, so the list is empty.
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(CliReport, SettingsInUtf16AreReadAndKeptAndAnUnreadableFileIsNeverRewritten) {
  const QString settings = TSettingsFile::FileNameIn(home.path() + "/");
  const QString text = QStringLiteral("[settings]\ntimezone=-10\n");
  // The file closes when the lambda returns, so the bytes are on disk before the next run. Writing
  // replaces the whole settings file, including what SetUp put there.
  auto write = [&](const QByteArray &bytes) {
    QFile f(settings);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  };
  // Gives no bytes if the file can't be opened, which makes the comparisons below fail.
  auto contents = [&] {
    QFile f(settings);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QStringList daily{"report", "running", "--tracker", "t1", "--from", "2026-02-28 00:00:00", "--to",
                          "2026-03-02 00:00:00", "--split", "daily", "--format", "json", "--out", "-"};
  // Reads summary row 1, the running time, in the first day's column. A missing key gives an empty
  // text here, not a crash.
  auto firstDay = [](const TRun &r) {
    return QJsonDocument::fromJson(r.out)["tabs"][0]["summary"][1][1].toString();
  };

  // The byte order mark in front is how the program knows that this is UTF-16.
  write(QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom).encode(text));
  TRun r = Run(daily);
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(firstDay(r), "0 H 20 M 0 S");  // ten hours west: the records fall on 28 February
  Run({"update", "check"});                 // writes the time of the check, whatever the check finds
  // Skips the two bytes of the mark before decoding.
  const QString back = QStringDecoder(QStringConverter::Utf16LE).decode(contents().mid(2));
  // The rewritten file must keep its encoding and its mark, and the check below wants the old
  // lines kept in front of the new one.
  EXPECT_TRUE(contents().startsWith("\xff\xfe"));
  EXPECT_TRUE(back.startsWith(text + "LastCheck=")) << back.toStdString();

  // The same text without the mark. The program does not guess the encoding and treats the file as
  // unreadable.
  const QByteArray unmarked = QStringEncoder(QStringConverter::Utf16LE).encode(text);
  write(unmarked);
  r = Run(daily);
  // A report just reads the settings, so it goes on with a warning.
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("warning: " + settings + " cannot be read: it is neither UTF-8 text nor UTF-16 text"))
      << r.err.toStdString();
  // This command has to write to the settings. Doing so would replace lines it could not read, so
  // it ends with 3 and leaves the file alone.
  r = Run({"update", "check"});
  EXPECT_EQ(r.code, 3);
  EXPECT_TRUE(r.err.contains(settings + " cannot be read") && r.err.contains("it was left as it was"))
      << r.err.toStdString();
  EXPECT_EQ(contents(), unmarked);
}

TEST_F(CliReport, BackupShowWritesWhatTheReportWrote) {
  for (const char *kind : {"historical", "running"}) {
    SCOPED_TRACE(kind);
    const QString file = home.path() + "/" + kind + ".obak";
    QStringList save = Base(kind) + QStringList{"--format", "obak"};
    // Base holds "-" as an item of its own, so indexOf finds the output's name, and the save goes
    // to the file.
    save[save.indexOf("-")] = file;
    TRun r = Run(save);
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const TRun report = Run(Base(kind) + QStringList{"--format", "json", "--display"});
    ASSERT_EQ(report.code, 0) << report.err.toStdString();
    r = Run({"backup", "show", file, "--format", "json", "--display", "--out", "-"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // The backup must lead to the same document as the report it was saved from, including the
    // shown texts.
    EXPECT_EQ(QJsonDocument::fromJson(r.out), QJsonDocument::fromJson(report.out));
    // Two outputs that both failed to parse would compare equal, so the main grid must also hold
    // something.
    EXPECT_FALSE(QJsonDocument::fromJson(r.out)["tabs"][0]["main"].toArray().isEmpty());
  }
}

TEST_F(CliReport, BackupShowRefusesAHostileFileAndWritesNothing) {
  const QString file = home.path() + "/hostile.obak", out = home.path() + "/out.csv";
  QStringList save = Base("running") + QStringList{"--format", "obak"};
  save[save.indexOf("-")] = file;
  // Starts from a backup the program wrote itself, so the added entry is the one thing that can
  // cause the refusal.
  ASSERT_EQ(Run(save).code, 0);
  // An entry that would land beside the program folder if it were extracted.
  int error = 0;
  zip_t *za = zip_open(QFile::encodeName(file).constData(), 0, &error);
  ASSERT_TRUE(za);
  // libzip does not copy this buffer and reads it when the archive is closed, so it has to live
  // until then. The length leaves out the terminating zero: 9 bytes of the 10.
  static const char data[] = "1\r\n1\r\nx\r\n";
  ASSERT_GE(zip_file_add(za, "../evil", zip_source_buffer(za, data, sizeof data - 1, 0), 0), 0);
  // The archive is written here, so the program must not be started before this has succeeded.
  ASSERT_EQ(zip_close(za), 0);
  const TRun r = Run({"backup", "show", file, "--format", "csv", "--out", out});
  EXPECT_EQ(r.code, 3);
  EXPECT_TRUE(r.err.contains("unexpected entry \"../evil\"")) << r.err.toStdString();
  // The refusal comes before any output, so no partial file is left.
  EXPECT_FALSE(QFileInfo::exists(out));
  // From the home folder "../evil" leads to its parent, where nothing may appear.
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(home.path()).path() + "/evil"));
}

TEST_F(CliReport, TracksAsGpxAndKmlHoldTheReportsPointsAndPeriods) {
  // Missing tools fail this test and do not skip it, and the message says where they are listed.
  ASSERT_EQ(test::TrackToolsMissing(), "") << "not installed (scripts/packages.txt)";
  // With every alarm item undecided a record without a fix is in the report but not on the track.
  test::TStoredRecord unfixed{At(9, 0), "1,35,9,20,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0", "0", "250"};
  unfixed.lat = "0";
  test::WriteRecords(data.path() + "/acc/trk_t1", {unfixed});
  const QStringList all{"--alarms", "2,2,2,2"};
  // The CSV of the same records is the reference for the points in both track formats.
  const TRun csv = Run(Base("historical") + all + QStringList{"--format", "csv"});
  ASSERT_EQ(csv.code, 0) << csv.err.toStdString();
  QList<QByteArray> records = csv.out.trimmed().split('\n');
  records.removeFirst();  // titles
  ASSERT_EQ(records.size(), 5);
  // Puts the file in place of "-" and adds the alarm items, so these runs select the same records
  // as the CSV.
  auto out = [&](const char *kind, const QString &file, const char *format) {
    QStringList a = Base(kind) + all;
    a[a.indexOf("-")] = file;
    return a << "--format" << format;
  };
  const QString backup = home.filePath("h.obak");
  ASSERT_EQ(Run(out("historical", backup, "obak")).code, 0);
  for (const char *format : {"gpx", "kml"}) {
    SCOPED_TRACE(format);
    const QString file = home.filePath(QStringLiteral("h.%1").arg(format));
    const TRun r = Run(out("historical", file, format));
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    // Five records were selected: four have a position, and the one without a fix is counted as
    // left out and not dropped silently.
    EXPECT_TRUE(r.err.contains("4 points written; 1 records or periods without a valid position or time left out"))
        << r.err.toStdString();
    EXPECT_EQ(test::XmlProblem(file), "");
    const auto points = test::BabelPoints(file, format, true);
    // The loop below indexes the points, so a wrong count has to stop the test here.
    ASSERT_EQ(points.size(), 4u);
    // Counts points separately from records, because the record without a fix has no point and
    // must not move the index on.
    size_t k = 0;
    for (const QByteArray &line : records) {
      const QList<QByteArray> cells = line.split(',');  // time, lat and lng follow the row number
      // A latitude of 0 marks the record without a fix.
      if (cells[2] == "0") continue;
      // The times in the track are compared in UTC, so the machine's zone has no part in the
      // result.
      const QDateTime time = QDateTime::fromSecsSinceEpoch(cells[1].toLongLong(), QTimeZone::utc());
      EXPECT_EQ(points[k]["Latitude"].toDouble(), cells[2].toDouble());
      EXPECT_EQ(points[k]["Longitude"].toDouble(), cells[3].toDouble());
      EXPECT_EQ(points[k]["Date"] + " " + points[k]["Time"], time.toString("yyyy/MM/dd HH:mm:ss"));
      ++k;
    }
    EXPECT_EQ(test::BabelTrackNames(file, format), QStringList{"V1 | D1"});
    // The saved report shows the same file.
    const TRun shown = Run({"backup", "show", backup, "--format", format, "--out", "-"});
    ASSERT_EQ(shown.code, 0) << shown.err.toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Byte for byte, so the track made from the backup may not differ even in layout from the one
    // made from the report.
    EXPECT_EQ(shown.out, written.readAll());
  }
  // An on/off report: a mark per period of the json's main grid.
  const TRun json = Run(Base("running") + all + QStringList{"--format", "json"});
  ASSERT_EQ(json.code, 0) << json.err.toStdString();
  const QJsonArray periods = QJsonDocument::fromJson(json.out)["tabs"][0]["main"].toArray();
  const QString marks = home.filePath("running.gpx");
  const TRun r = Run(out("running", marks, "gpx"));
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_FALSE(r.err.contains("left out")) << r.err.toStdString();
  const auto waypoints = test::BabelPoints(marks, "gpx", false);
  // The grid's first row is its titles, so there is one mark fewer than rows.
  ASSERT_EQ(static_cast<qsizetype>(waypoints.size()), periods.size() - 1);
  for (qsizetype i = 1; i < periods.size(); ++i) {
    // Column 2 is the period's start in Unix seconds and column 12 its latitude. Row i goes with
    // mark i - 1 because of the titles.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(periods[i][2].toString().toLongLong(), QTimeZone::utc());
    EXPECT_EQ(waypoints[i - 1]["Date"] + " " + waypoints[i - 1]["Time"], start.toString("yyyy/MM/dd HH:mm:ss"));
    EXPECT_EQ(waypoints[i - 1]["Latitude"].toDouble(), periods[i][12].toString().toDouble());
    // The mark's name begins with the period's text from column 1 and may go on after it.
    EXPECT_TRUE(waypoints[i - 1]["Name"].startsWith(periods[i][1].toString())) << i;
  }
}

}  // namespace
