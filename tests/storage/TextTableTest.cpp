/*
 * Checks the in-memory text table, the filter conditions that choose its visible rows, and the
 * name check that guards database paths. Rows are added as text and addressed as Cell(column,
 * row). A filter leaves the stored rows in place and only changes which of them VisibleCount and
 * VisibleRow report, while sorting does renumber them.
 */
#include "storage/Schemas.h"
#include "storage/TTextTable.h"
#include "support/TestSupport.h"

using namespace vantrel;

// "=" compares the whole cell, "*x*" looks inside it, and "=*" accepts even an empty one. An empty
// cell equals 0 but fails ">=5", and text that is no number fails "> 0".
TEST(FilterCondition, Syntaxes) {
  struct Case {
    const char *condition;
    const char *cell;
    bool match;
  } cases[] = {
      {"=1", "1", true},      {"=1", "10", false},      {"=0", "", false},       {"=*", "", true},
      {"=*", "abc", true},    {"> 0", "0.0001", true},  {"> 0", "0", false},     {"> 0", "-3", false},
      {"> 0", "abc", false},  {">=24", "24", true},     {">=24", "23.9", false}, {">=5", "", false},
      {"*an*", "Ivan", true}, {"*AN*", "ivan", true},   {"*an*", "Ivo", false},  {"=Never", "never", true},
      {"<>1", "0", true},     {"*ü*", "Müller", true},  {"*Ü*", "MÜLLER", true}, {"<10", "9", true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TFilterCondition(0, QString::fromUtf8(c.condition)).Matches(c.cell), c.match)
        << c.condition << " on '" << c.cell << "'";
  // The third argument makes upper and lower case count.
  EXPECT_FALSE(TFilterCondition(0, "*AN*", true).Matches("ivan"));
}

TEST(TextTable, RowsCellsAndFilter) {
  TTextTable t(3);
  t.AddRow(QStringList{"1", "Ivan", "5"});
  t.AddRow(QStringList{"0", "Olga"});  // short row: missing cells are empty
  t.AddRow(QStringList{"1", "Ana", "12", "dropped"});
  EXPECT_EQ(t.RowCount(), 3);
  EXPECT_EQ(t.Cell(2, 1), "");
  EXPECT_EQ(t.Cell(1, 2), "Ana");
  // By default every condition must hold. Row 0 has the 1 but only 5, row 1 has 0, and row 2
  // passes with 1 and 12.
  TRowFilter f;
  f.Add(0, "=1");
  f.Add(2, ">=10");
  t.SetFilter(f);
  ASSERT_EQ(t.VisibleCount(), 1);
  EXPECT_EQ(t.VisibleRow(0), 2);
  t.AddRow(QStringList{"1", "Late", "99"});  // appended rows are filtered as they come
  EXPECT_EQ(t.VisibleCount(), 2);
  // With Or one match is enough: Ivan and Ana contain "an", Olga contains "lg", Late has neither.
  TRowFilter any(TRowFilter::TJoin::Or);
  any.Add(1, "*an*");
  any.Add(1, "*lg*");
  t.SetFilter(any);
  EXPECT_EQ(t.VisibleCount(), 3);
  t.SetCell(1, 1, QString("Olga 'O\"Neil'"));
  EXPECT_EQ(t.Cell(1, 1), "Olga 'O\"Neil'");
  EXPECT_EQ(t.Cell(0, 1), "0");
  t.ClearFilter();
  EXPECT_EQ(t.VisibleCount(), 4);
  t.SortByColumn(2, true, true);
  // Compared as text, "12" would come before "5" and put Ana first.
  EXPECT_EQ(t.Cell(1, 0), "Ivan");
  EXPECT_EQ(t.Cell(1, 3), "Olga 'O\"Neil'");  // empty (non-number) last
  // Cells given as views without an address (empty on/off cells of a loaded backup).
  const std::string_view views[] = {{}, "x", {}};
  // AddRow returns the new row's index, which is needed here because sorting has moved the others.
  const int row = t.AddRow(views, 3);
  EXPECT_EQ(t.Cell(0, row), "");
  EXPECT_EQ(t.Cell(1, row), "x");
  EXPECT_EQ(t.Cell(2, row), "");
}

// Live tracking writes the same rows every few seconds for hours: the bytes of
// replaced rows are given back, and contents and check marks survive that.
TEST(TextTable, RowsWrittenAgainAndAgainStayBounded) {
  TTextTable t(32);
  for (int r = 0; r < 500; ++r) t.AddRow(QStringList(32, QStringLiteral("first")));
  t.SetChecked(7, true);
  const size_t start = t.MemoryBytes();
  for (int round = 0; round < 100; ++round)
    for (int r = 0; r < 500; ++r) {
      QStringList cells(32, QStringLiteral("value %1 of round %2").arg(r).arg(round));
      // Odd rows are replaced whole and even rows in one cell, so both ways of leaving old bytes
      // behind are exercised.
      if (r % 2) t.SetRow(r, cells);
      else t.SetCell(5, r, cells[5]);
    }
  EXPECT_LT(t.MemoryBytes(), start + 8 * (1 << 20));  // 100 rounds wrote ~35 MB
  EXPECT_EQ(t.Cell(3, 499), "value 499 of round 99");
  EXPECT_EQ(t.Cell(5, 498), "value 498 of round 99");
  EXPECT_EQ(t.Cell(4, 498), "first");
  // Row 7 is odd, so its cells were replaced 100 times while its mark stayed.
  EXPECT_TRUE(t.Checked(7));
  EXPECT_EQ(t.CheckedCount(), 1);
  t.RemoveRow(0);
  // Removing row 0 moves the old row 499 down to 498.
  EXPECT_EQ(t.Cell(3, 498), "value 499 of round 99");
}

TEST(Identifiers, OnlyLettersDigitsUnderscore) {
  for (const char *good : {"abc", "A_1", "trk_9"}) EXPECT_TRUE(IsValidIdentifier(good)) << good;
  // "é" is a letter but not an ASCII one, and "../x" would climb out of the account folder.
  for (const char *bad : {"", "../x", "a b", "a;drop", "x'y", "a/b", "é"}) EXPECT_FALSE(IsValidIdentifier(QString::fromUtf8(bad))) << bad;
  EXPECT_THROW(Schemas::RecordDatabasePath("/data/acc", "../x"), EInvalidName);
  EXPECT_EQ(Schemas::RecordDatabasePath("/data/acc", "abc"), "/data/acc/abc");
  EXPECT_EQ(Schemas::TrackerTable("t1"), "gps_t1");
  // The trailing slash of the root is not doubled.
  EXPECT_EQ(Schemas::AccountFolder("/data/", "u1"), "/data/u1");
}
