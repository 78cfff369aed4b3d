// Shown texts of report cells: times, on/off words by type, code words,
// durations, type and report names.
#include <gtest/gtest.h>

#include "Units/FunctionsUnit.h"
#include "reports/ReportDisplay.h"

using namespace vantrel;

namespace {

QString Key(QStringView section, QStringView key) {
  return section.toString() + "/" + key.toString();
}

TEST(ReportDisplay, HistoricalCells) {
  struct TCase {
    TTrackerModel model;
    TField field;
    const char *raw, *shown;
  };
  const TCase cases[] = {
      {TTrackerModel::PX740, TField::output1, "1", "common_labels/_off"},  // inverted for PX740
      {TTrackerModel::ZR, TField::output1, "1", "common_labels/_on"},      // plain for ZR
      {TTrackerModel::ZR, TField::input1, "2", "2"},                       // neither on nor off
      {TTrackerModel::ZR, TField::input1, "", ""},
      {TTrackerModel::ZR, TField::State, "2", "common_labels/_short"},
      {TTrackerModel::ZR, TField::power, "3", "common_labels/_low"},
      {TTrackerModel::PX740, TField::State, "38", ""},  // no event word: shown empty
      {TTrackerModel::M7, TField::State, "23", "External Power Off"},
      {TTrackerModel::PX580, TField::State, "50", "External power cut alarm"},
      {TTrackerModel::PX580, TField::output5, "0", "common_labels/_on"},
      {TTrackerModel::LW452, TField::State, "89", "gprs_labels/externalpower common_labels/_off"},
      {TTrackerModel::LW452, TField::output1, "1", "common_labels/_on"},
      {TTrackerModel::GB3600, TField::State, "7", "7"},
      {TTrackerModel::GB3600, TField::speed, "1", "1"},
  };
  for (const TCase &c : cases) {
    const TColumnDefs defs = BuildColumnDefs(c.model, Key);
    EXPECT_EQ(HistoricalDisplayText(defs, defs.Col(c.field), c.raw, 0, Key), c.shown)
        << static_cast<int>(c.model) << " " << static_cast<int>(c.field) << " " << c.raw;
  }
  const TColumnDefs zr = BuildColumnDefs(TTrackerModel::ZR, Key);
  const int64_t t = DateTimeToUnixSeconds(EncodeDateTime(2026, 3, 1, 13, 5, 9));
  EXPECT_EQ(HistoricalDisplayText(zr, 1, QString::number(t), 3600, Key), "01/03/2026 02:05:09 PM");
}

TEST(ReportDisplay, OnOffAndInfoCells) {
  const int64_t midnight = DateTimeToUnixSeconds(EncodeDateTime(2026, 3, 2));
  EXPECT_EQ(OnOffDisplayText(2, QString::number(midnight), 0), "02/03/2026");  // time left out at midnight
  EXPECT_EQ(OnOffDisplayText(3, QString::number(midnight - 3600), 3600), "02/03/2026");
  EXPECT_EQ(OnOffDisplayText(4, "7200", 0), "2 H 0 M 0 S");
  EXPECT_EQ(OnOffDisplayText(5, "7200", 0), "7200");
  EXPECT_EQ(InfoDisplayText(5, 1, "4", "4", Key), "ZR");
  EXPECT_EQ(InfoDisplayText(0, 1, "5", "5", Key), "reports_labels/externalpower");
  EXPECT_EQ(InfoDisplayText(0, 1, "3", "7", Key), "reports_labels/geofence");  // PX26 has no idling entry
  EXPECT_EQ(InfoDisplayText(0, 1, "12", "5", Key), "12");                      // beyond the list: unchanged
  EXPECT_EQ(InfoDisplayText(0, 0, "x", "5", Key), "x");
}

}  // namespace
