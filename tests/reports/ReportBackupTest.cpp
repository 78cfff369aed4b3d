// Backup files: round trips of on/off and historical tabs, files of earlier
// versions (Windows-1252, CR LF), how a save replaces a file, and a table of
// damaged and hostile archives that must be refused without writing anything.
#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "reports/ReportBackup.h"
#include "reports/ReportKinds.h"
#include "storage/Schemas.h"

using namespace vantrel;

namespace {

using TEntries = std::vector<std::pair<std::string, std::string>>;

QString Key(QStringView, QStringView key) {
  return key.toString();
}
const TLangText Lang = Key;

std::vector<QStringList> InfoRows(const QString &report, const QString &type) {
  return {{"reports", report}, {"start", "01/03/2026"}, {"end", "02/03/2026"}, {"vehicle", "V1"},
          {"driver", "D1"},    {"type", type},          {"records", "2"}};
}

// A running/parking tab of a PX740 with two periods.
TReportTab OnOffTab() {
  TReportTab tab;
  tab.Caption = "V1 | Dä";
  tab.Unit = "u1";
  tab.ReportIndex = ReportIndexOf(TTrackerModel::PX740, TReportKind::running);
  tab.Model = TTrackerModel::PX740;
  const TStateNames names = KindStateNames(TReportKind::running, Lang);
  tab.Main.Reset(OperationsTitles(Lang), 22);
  for (int r = 0; r < 2; ++r) {
    QStringList cells(22);
    cells[0] = QString::number(r + 1);
    cells[1] = r == 0 ? names.on : names.off;
    cells[2] = "1772352000";
    cells[4] = QString::number(600 * (r + 1));
    cells[5] = r == 0 ? "12.5" : "";
    cells[9] = "Zone \"A\", Nord";
    cells[20] = cells[4];
    cells[21] = r == 0 ? "1" : "2";
    tab.Main.Rows.AddRow(cells);
  }
  tab.Summary = {{"", "01/03/2026", "02/03/2026"}, {"on | time", "0 H 10 M 0 S", "0 H 0 M 0 S"}};
  tab.Info = InfoRows(QString::number(tab.ReportIndex), "5");
  return tab;
}

// A historical PX740 tab: count visible records (every sixth row is filtered out).
TReportTab HistoricalTab(int count) {
  TReportTab tab;
  tab.Caption = "V2 | Ωmega";
  tab.Unit = "u2";
  tab.Model = TTrackerModel::PX740;
  const TColumnDefs defs = BuildColumnDefs(tab.Model, Lang);
  tab.Main.Reset(HistoricalTitles(defs), defs.ColCount());
  tab.Records = std::make_shared<TResultGrid>();
  tab.Records->Reset(HistoricalTitles(defs), defs.ColCount());
  for (int r = 0, kept = 0; kept < count; ++r) {
    const bool hidden = r % 6 == 5;
    QStringList cells(defs.ColCount());
    for (int c = 1; c < defs.ColCount(); ++c) cells[c] = QStringLiteral("%1.%2").arg(r).arg(c);
    cells[2] = hidden ? "drop" : "keep";
    cells[3] = r % 7 == 0 ? "" : "Köln";            // empty and non-ASCII cells
    cells[4] = r == 3 ? "two\r\nlines" : cells[4];  // a line break cannot be kept
    tab.Records->Rows.AddRow(cells);
    kept += !hidden;
  }
  TRowFilter filter;
  filter.Add(2, "=keep");
  tab.Records->Rows.SetFilter(filter);
  tab.HasPager = count > 0;
  tab.RecordsCount = count;
  tab.Info = InfoRows("0", "5");
  return tab;
}

TEntries ReadEntries(const QString &path) {
  int error = 0;
  zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  EXPECT_NE(za, nullptr);
  TEntries entries;
  if (!za) return entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_file_t *f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    std::string data;
    char buffer[4096];
    for (zip_int64_t n; (n = zip_fread(f, buffer, sizeof buffer)) > 0;) data.append(buffer, static_cast<size_t>(n));
    zip_fclose(f);
    entries.emplace_back(zip_get_name(za, static_cast<zip_uint64_t>(i), 0), data);
  }
  zip_discard(za);
  return entries;
}

void WriteEntries(const QString &path, const TEntries &entries) {
  int error = 0;
  zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(za, nullptr);
  for (const auto &[name, data] : entries) {
    zip_source_t *s = zip_source_buffer(za, data.data(), data.size(), 0);
    ASSERT_GE(zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_RAW), 0) << name;
  }
  ASSERT_EQ(zip_close(za), 0);
}

std::string &Entry(TEntries &entries, const std::string &name) {
  for (auto &e : entries)
    if (e.first == name) return e.second;
  throw std::logic_error("no entry " + name);
}

class BackupTest : public testing::Test {
 protected:
  QString Path(const QString &name) const { return dir.path() + "/" + name; }
  std::vector<TReportTab> RoundTrip(const std::vector<const TReportTab *> &tabs) {
    SaveBackup(tabs, Path("round.obak"));
    return LoadBackup(Path("round.obak"), Lang);
  }
  QTemporaryDir dir;
};

TEST_F(BackupTest, EntriesOfEachTabInOrder) {
  const TReportTab a = OnOffTab(), b = HistoricalTab(3);
  SaveBackup({&a, &b}, Path("two.obak"));
  std::vector<std::string> names;
  for (const auto &e : ReadEntries(Path("two.obak"))) names.push_back(e.first);
  EXPECT_EQ(names, (std::vector<std::string>{"strs0", "ostrs0", "istrs0", "ini0.ini", "strs1", "ostrs1", "istrs1",
                                             "ini1.ini"}));
  TEntries entries = ReadEntries(Path("two.obak"));
  EXPECT_EQ(Entry(entries, "ini0.ini"), "[report]\r\ndriver_vehicle=V1 | Dä\r\nreport=1\r\ntype=5\r\nID=u1\r\n");
  // Summary: 3 columns of 2 rows, column by column, CR LF lines.
  EXPECT_EQ(Entry(entries, "ostrs0"),
            "3\r\n2\r\n\r\non | time\r\n01/03/2026\r\n0 H 10 M 0 S\r\n02/03/2026\r\n0 H 0 M 0 S\r\n");
  // The on/off grid's 16 shown columns, its filter columns left out.
  EXPECT_EQ(Entry(entries, "strs0").substr(0, 7), "16\r\n3\r\n");
}

TEST_F(BackupTest, OnOffTabComesBackWithItsFilterColumns) {
  const TReportTab saved = OnOffTab();
  const std::vector<TReportTab> tabs = RoundTrip({&saved});
  ASSERT_EQ(tabs.size(), 1u);
  const TReportTab &t = tabs[0];
  EXPECT_EQ(t.Caption, saved.Caption);
  EXPECT_EQ(t.Unit, "u1");
  EXPECT_EQ(t.ReportIndex, saved.ReportIndex);
  EXPECT_EQ(t.Model, TTrackerModel::PX740);
  EXPECT_EQ(t.Summary, saved.Summary);
  EXPECT_EQ(t.Info, saved.Info);
  EXPECT_EQ(t.FilterItems, (QStringList{"*", saved.Main.Rows.Cell(1, 0), saved.Main.Rows.Cell(1, 1)}));
  EXPECT_EQ(t.ChartMeasures.size(), 8);
  ASSERT_EQ(t.Main.Rows.RowCount(), 2);
  ASSERT_EQ(t.Main.ColCount(), 22);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 22; ++c) EXPECT_EQ(t.Main.Rows.Cell(c, r), saved.Main.Rows.Cell(c, r)) << r << "," << c;
  for (int c = 0; c < 16; ++c) EXPECT_EQ(t.Main.Title(c), saved.Main.Title(c));
}

// The description's type comes from the info grid only when that names the
// tab's model: the info grid of a loaded file may hold any text.
TEST_F(BackupTest, TheTypeSavedIsOneOfTheTabsModel) {
  const std::pair<const char *, QString> cases[] = {{"text", "x"}, {"another model's code", "9"}, {"empty", ""}};
  for (const auto &[what, info] : cases) {
    TReportTab saved = OnOffTab();
    saved.Info[5][1] = info;
    const std::vector<TReportTab> tabs = RoundTrip({&saved});
    ASSERT_EQ(tabs.size(), 1u) << what;
    EXPECT_EQ(tabs[0].Model, TTrackerModel::PX740) << what;
    EXPECT_EQ(tabs[0].Info[5][1], info) << what;
  }
  // A model of several codes keeps the one its info grid names.
  TReportTab zr = OnOffTab();
  zr.Model = TTrackerModel::ZR;
  zr.ReportIndex = ReportIndexOf(TTrackerModel::ZR, TReportKind::running);
  zr.Info[5][1] = "3";
  SaveBackup({&zr}, Path("code.obak"));
  TEntries entries = ReadEntries(Path("code.obak"));
  EXPECT_NE(Entry(entries, "ini0.ini").find("type=3\r\n"), std::string::npos);
  EXPECT_EQ(LoadBackup(Path("code.obak"), Lang)[0].Model, TTrackerModel::ZR);
}

TEST_F(BackupTest, HistoricalTabKeepsEveryFilteredRecordAndPagesFromOne) {
  const TReportTab saved = HistoricalTab(1000);
  const std::vector<TReportTab> tabs = RoundTrip({&saved});
  ASSERT_EQ(tabs.size(), 1u);
  const TReportTab &t = tabs[0];
  ASSERT_TRUE(t.Records);
  const TResultGrid &in = *saved.Records, &out = *t.Records;
  ASSERT_EQ(out.DataRowCount(), 1000);
  EXPECT_TRUE(t.HasPager);
  EXPECT_EQ(t.RecordsCount, 1000);
  EXPECT_EQ(t.LimitRecords, 10);
  EXPECT_EQ(t.ToPage, 100);
  EXPECT_EQ(out.Titles, in.Titles);
  EXPECT_EQ(t.Caption, "V2 | Ωmega");
  for (int i = 0; i < 1000; ++i)
    for (int c = 0; c < in.ColCount(); ++c) {
      QString expected = in.Rows.Cell(c, in.DataRow(i));
      expected.replace('\r', ' ').replace('\n', ' ');
      ASSERT_EQ(out.Rows.Cell(c, out.DataRow(i)), expected) << i << "," << c;
    }
  EXPECT_EQ(out.Rows.Cell(4, 3), "two  lines");
}

TEST_F(BackupTest, HistoricalTabWithoutRecordsKeepsItsEmptyGrid) {
  const TReportTab saved = HistoricalTab(0);
  TEntries entries;
  SaveBackup({&saved}, Path("empty.obak"));
  entries = ReadEntries(Path("empty.obak"));
  const std::string cols = std::to_string(saved.Records->ColCount());
  EXPECT_EQ(Entry(entries, "strs0").substr(0, cols.size() + 5), cols + "\r\n1\r\n");
  const std::vector<TReportTab> tabs = LoadBackup(Path("empty.obak"), Lang);
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0].Records->DataRowCount(), 0);
  EXPECT_FALSE(tabs[0].HasPager);
}

TEST_F(BackupTest, EarlierFilesInWindows1252WithCrLfLines) {
  // Built as an earlier version wrote them: ANSI text, CR LF, a summary of 2 x 2.
  std::string strs = "3\r\n2\r\n\r\n1\r\nTime\r\n1772352000\r\n\r\nM\xfcnchen \x80 5\r\n";
  WriteEntries(Path("old.obak"),
               {{"strs0", strs},
                {"ostrs0", "2\r\n2\r\n\r\n\r\n\r\n\r\n"},
                {"istrs0", "2\r\n2\r\nreports\r\ntype\r\n0\r\n9\r\n"},
                {"ini0.ini", "[report]\r\ndriver_vehicle=M\xfcller | Jos\xe9\r\nreport=0\r\ntype=9\r\nID=358\r\n"}});
  const std::vector<TReportTab> tabs = LoadBackup(Path("old.obak"), Lang);
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0].Caption, "Müller | José");
  EXPECT_EQ(tabs[0].Model, TTrackerModel::LW452);
  EXPECT_EQ(tabs[0].Unit, "358");
  ASSERT_EQ(tabs[0].Records->DataRowCount(), 1);
  EXPECT_EQ(tabs[0].Records->Rows.Cell(1, 0), "1772352000");
  EXPECT_EQ(tabs[0].Records->Rows.Cell(2, 0), "München € 5");
  EXPECT_EQ(tabs[0].Info[1], (QStringList{"type", "9"}));
}

TEST(BackupNames, ObakAddedOnlyWhenMissingAndTheDefaultName) {
  const std::pair<QString, QString> cases[] = {
      {"/d/report", "/d/report.obak"},       {"/d/report.obak", "/d/report.obak"},
      {"/d/report.OBAK", "/d/report.OBAK"},  {"/d/report.txt", "/d/report.txt.obak"},
      {"/d/my.report", "/d/my.report.obak"},
  };
  for (const auto &[chosen, saved] : cases) EXPECT_EQ(BackupFileName(chosen), saved) << chosen.toStdString();
  EXPECT_EQ(DefaultBackupName(QDateTime(QDate(2014, 1, 28), QTime(9, 5, 3))), "OperationData_2014-01-28_09-05-03");
}

TEST_F(BackupTest, ASaveReplacesTheFileOnlyWhenComplete) {
  const QString path = Path("keep.obak");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not yet replaced");
  }
  const TReportTab tab = HistoricalTab(3000);  // several pieces of text
  int calls = 0;
  EXPECT_THROW(SaveBackup({&tab}, path, [&](int64_t, int64_t) { return ++calls < 2; }), EJobCancelled);
  QFile check(path);
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(check.readAll(), "not yet replaced");
  check.close();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.obak"});  // no temporary file left

  int64_t last = 0, total = 0;
  SaveBackup({&tab}, path, [&](int64_t done, int64_t all) { return last = done, total = all, true; });
  EXPECT_EQ(last, total);
  EXPECT_EQ(LoadBackup(path, Lang)[0].RecordsCount, 3000);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"keep.obak"});

  EXPECT_THROW(SaveBackup({&tab}, Path("missing/folder.obak")), std::runtime_error);
  EXPECT_FALSE(QFileInfo::exists(Path("missing")));
}

TEST_F(BackupTest, FillReplaySourceFindsTheTrackerByUnit) {
  const auto info = TConnection::Sqlite(Path("info"));
  info->Connect(true);
  info->InsertData(Schemas::CreateTrks);
  info->InsertData(
      "insert into trks (tid,unit,vehicle,driver,ttype,db,speedlimit,mileage,img,inputs) "
      "values ('t1','u1','V1','D1','5','trk_t1','80','7','car.png','23')");
  TReportTab tab;
  tab.Unit = "u1";
  FillReplaySource(tab, *info);
  EXPECT_EQ(tab.Criteria.id, "t1");
  EXPECT_EQ(tab.Criteria.UnitID, "u1");
  EXPECT_EQ(tab.Criteria.VehicleReg, "V1");
  EXPECT_EQ(tab.Criteria.Driver, "D1");
  EXPECT_EQ(tab.Criteria.TrType, "5");
  EXPECT_EQ(tab.Criteria.DB, "trk_t1");
  EXPECT_EQ(tab.Criteria.SpeedLimit, "80");
  EXPECT_EQ(tab.Criteria.Image, "car.png");
  EXPECT_EQ(tab.Criteria.Inputs, "23");
  tab.Unit = "u9";
  FillReplaySource(tab, *info);
  EXPECT_EQ(tab.Criteria.UnitID, "u9");
  EXPECT_TRUE(tab.Criteria.id.isEmpty() && tab.Criteria.VehicleReg.isEmpty() && tab.Criteria.TrType.isEmpty());
}

// --- damaged and hostile files -------------------------------------------------------------

struct THostileCase {
  const char *name;
  std::function<void(TEntries &)> spoil;
  const char *why;         // in the refusal's message
  QByteArray rename = {};  // "from=to": entry names patched in the written file
};

TEST_F(BackupTest, DamagedAndHostileFilesAreRefusedWithoutWritingAnything) {
  const TReportTab tab = HistoricalTab(5);
  SaveBackup({&tab}, Path("good.obak"));
  const TEntries good = ReadEntries(Path("good.obak"));
  const QString outside = dir.path() + "/outside";
  const std::string absolute = (dir.path() + "/absolute").toStdString();
  auto setMain = [](std::string text) { return [text](TEntries &e) { Entry(e, "strs0") = text; }; };
  auto setIni = [](const std::string &key, const std::string &value) {
    return [key, value](TEntries &e) {
      std::string &ini = Entry(e, "ini0.ini");
      const size_t at = ini.find(key + "=");
      ini.replace(at, ini.find("\r\n", at) - at, key + "=" + value);
    };
  };
  const THostileCase cases[] = {
      {"entry climbing out", [](TEntries &e) { e.emplace_back("../outside/x", "1\r\n1\r\nx\r\n"); },
       "unexpected entry \"../outside/x\""},
      {"absolute entry", [&](TEntries &e) { e.emplace_back(absolute, "1\r\n1\r\nx\r\n"); }, "unexpected entry \"/"},
      {"entry in a folder", [](TEntries &e) { e.emplace_back("sub/strs0", "1\r\n1\r\nx\r\n"); },
       "unexpected entry \"sub/strs0\""},
      {"missing entry", [](TEntries &e) { e.erase(e.begin() + 2); }, "holds no report"},
      // libzip writes no name twice: the copy is renamed in the file's bytes.
      {"entry twice", [](TEntries &e) { e.emplace_back("ostrsZ", e[1].second); }, "", "ostrsZ=ostrs0"},
      {"fewer than four entries", [](TEntries &e) { e.resize(3); }, "holds no report"},
      {"too many entries",
       [](TEntries &e) {
         for (int i = 0; i < 4000; ++i) e.emplace_back("x" + std::to_string(i), "");
       },
       "more than 4000 entries"},
      {"zero columns", setMain("0\r\n1\r\n"), "column count of strs0 is below 1"},
      {"negative rows", setMain("1\r\n-1\r\nx\r\n"), "row count of strs0 is not a whole number"},
      {"count not a number", setMain("3x\r\n1\r\na\r\nb\r\nc\r\n"), "column count of strs0 is not a whole number"},
      {"fractional count", setMain("1.5\r\n1\r\nx\r\n"), "column count of strs0 is not a whole number"},
      {"no counts", setMain(""), "does not start with its counts"},
      {"absurd columns", setMain("2000000\r\n1\r\n"), "more than 1024 columns"},
      {"rows beyond the cap", setMain("1\r\n999999999\r\n"), "more than 100000000 rows"},
      {"more cells than bytes", setMain("4\r\n100000\r\nx\r\n"), "cannot hold 4 x 100000 cells"},
      {"fewer lines than counts", setMain("2\r\n3\r\na\r\nb\r\nc\r\nd\r\ne\r\n"),
       "strs0 has fewer lines than its counts"},
      {"summary over its cap", [](TEntries &e) { Entry(e, "ostrs0") = "1\r\n1\r\n" + std::string(5 << 20, 'x'); },
       "ostrs0 is larger than"},
      {"info cells beyond its bytes", [](TEntries &e) { Entry(e, "istrs0") = "2\r\n7\r\nx\r\n"; },
       "cannot hold 2 x 7 cells"},
      {"info fewer lines", [](TEntries &e) { Entry(e, "istrs0") = "2\r\n2\r\nabcdefgh\r\n"; },
       "istrs0 has fewer lines than its counts"},
      {"unknown type", setIni("type", "99"), "unknown tracker type"},
      {"report beyond the type's list", setIni("report", "40"), "a report this tracker type does not have"},
      {"negative report", setIni("report", "-1"), "a report this tracker type does not have"},
      {"unit with a quote", setIni("ID", "u1' or '1'='1"), "invalid unit id"},
      {"unit with a path", setIni("ID", "../u1"), "invalid unit id"},
      {"no unit", setIni("ID", ""), "invalid unit id"},
  };
  for (const THostileCase &c : cases) {
    SCOPED_TRACE(c.name);
    TEntries entries = good;
    c.spoil(entries);
    const QString path = Path("hostile.obak");
    WriteEntries(path, entries);
    if (!c.rename.isEmpty()) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadWrite));
      const QList<QByteArray> names = c.rename.split('=');
      const QByteArray bytes = f.readAll().replace(names[0], names[1]);
      f.seek(0);
      f.write(bytes);
    }
    try {
      LoadBackup(path, Lang);
      ADD_FAILURE() << "loaded";
    } catch (const EBackupRefused &e) {
      EXPECT_TRUE(QString(e.what()).contains(c.why)) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(absolute)));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{"good.obak", "hostile.obak"}));
  }
  // A cut archive and a file that is no archive at all.
  QFile whole(Path("good.obak"));
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray bytes = whole.readAll();
  for (const QByteArray &data : {bytes.left(bytes.size() / 2), bytes.mid(40), QByteArray("plain text\r\n")}) {
    QFile cut(Path("cut.obak"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cut.write(data);
    cut.close();
    EXPECT_THROW(LoadBackup(Path("cut.obak"), Lang), EBackupRefused);
  }
  // A damaged compressed stream (the data of the main entry overwritten).
  QByteArray spoilt = bytes;
  const qsizetype at = spoilt.indexOf("strs0") + 5;
  for (qsizetype i = at + 4; i < at + 40 && i < spoilt.size(); ++i) spoilt[i] = static_cast<char>(0xA5);
  QFile bad(Path("bad.obak"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(spoilt);
  bad.close();
  EXPECT_THROW(LoadBackup(Path("bad.obak"), Lang), EBackupRefused);
}

}  // namespace
