// The csv and json writers on a small tab: plain rows written from their stored
// bytes, and cells that need quoting or escaping, short rows and non-ASCII text.
#include <gtest/gtest.h>

#include <string>

#include "reports/TabTextWriters.h"

using namespace vantrel;

namespace {

TReportTab SmallTab() {
  TReportTab tab;
  tab.Caption = "C \"1\"";
  tab.Unit = "U";
  tab.Records = std::make_shared<TResultGrid>();
  tab.Records->Reset({"", "A", "B,1"}, 3);
  for (const QStringList &row : {QStringList{"1", "x", "y"}, QStringList{"2", "a,b", "q\"r"}, QStringList{"3"},
                                 QStringList{"4", "Köln", "line\nbreak"}, QStringList{"5", "tab\there", "back\\"}})
    tab.Records->Rows.AddRow(row);
  tab.Info = {{"reports", "0"}};
  return tab;
}

std::string Written(void (*write)(const std::vector<const TReportTab *> &, const TTabTextOptions &, const TByteSink &),
                    const std::vector<const TReportTab *> &tabs) {
  std::string out;
  write(tabs, TTabTextOptions{}, [&](std::string_view bytes) { out += bytes; });
  return out;
}

TEST(TabTextWriters, CsvQuotesOnlyWhatNeedsIt) {
  const TReportTab tab = SmallTab();
  const std::string rows = ",A,\"B,1\"\n1,x,y\n2,\"a,b\",\"q\"\"r\"\n3,,\n4,Köln,\"line\nbreak\"\n5,tab\there,back\\\n";
  EXPECT_EQ(Written(WriteTabsCsv, {&tab}), rows);
  EXPECT_EQ(Written(WriteTabsCsv, {&tab, &tab}), rows + "\n" + rows);  // a blank line between tabs
}

TEST(TabTextWriters, JsonEscapesQuotesBackslashesAndControls) {
  const TReportTab tab = SmallTab();
  EXPECT_EQ(Written(WriteTabsJson, {&tab}),
            "{\"tabs\":[{\"caption\":\"C \\\"1\\\"\",\"unit\":\"U\",\"info\":[[\"reports\",\"0\"]],\"main\":["
            "[\"\",\"A\",\"B,1\"],[\"1\",\"x\",\"y\"],[\"2\",\"a,b\",\"q\\\"r\"],[\"3\",\"\",\"\"],"
            "[\"4\",\"Köln\",\"line\\nbreak\"],[\"5\",\"tab\\there\",\"back\\\\\"]],\"summary\":[]}]}\n");
}

}  // namespace
