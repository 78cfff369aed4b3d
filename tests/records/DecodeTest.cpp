// Decoding of stored status texts into the record-grid columns of each model.
#include <gtest/gtest.h>

#include <map>

#include "records/TRecordDecoder.h"
#include "records/TrackerModels.h"

using namespace vantrel;

namespace {

// Takes the place of the label lookup: a label becomes its "section/key" path, so the tests can
// check which keys a column uses without depending on any language.
QString Key(QStringView section, QStringView key) {
  return section.toString() + "/" + key.toString();
}

// The cases fill this aggregate by position, so inserting or reordering a member silently shifts
// values in each case. New members belong at the end, with a default, so that the shorter cases
// still compile.
struct TDecodeCase {
  // Used in failure messages and, after cleaning, as the test's name suffix, so it must stay
  // distinct once punctuation and spaces have become underscores.
  const char *name;
  const char *ttype;
  // Selects a wiring variant within a model. PX580 with "25" takes input2 from position 3 and
  // input5 from position 6 without inverting it, so both read "1"; with "23" it leaves both cells
  // empty. M7 with "23" swaps input2 and input3: the same text that plainly gives 1 and 0 then
  // gives 0 and 1, and idling drops to 0.
  const char *inputs;
  // Number bases differ by model. The analog fields of PX740, PX580 and M7 are hexadecimal, so
  // "400" is 1024 and reads "100", and "200" is 512 and reads "33.33". GB3600 writes the same 1024
  // in decimal. The PX580 signal field is hexadecimal too: "1F" becomes "31".
  const char *data;
  std::map<TField, std::string> expected;  // "" = the cell stays empty
  // At speed 0 and limit 100 a case is neither moving nor overspeeding. To change the speed, a
  // case must also repeat the position, because these are filled in this order.
  const char *lat = "24.5", *lng = "46.5", *speed = "0", *limit = "100";
};

// Holds no state. Each case builds its own search, columns and decoder, so a value carried from
// one record to the next cannot leak between cases.
class DecodeCase : public testing::TestWithParam<TDecodeCase> {};

// Goes through the column number because the same field sits in different columns per model. The
// caller must check Has first: a field the model lacks has no cell to index.
std::string CellOf(const TRecordDecoder &d, const TColumnDefs &defs, TField f) {
  return std::string(d.Cells()[defs.Col(f)]);
}

// Decodes one record with a fresh decoder, then compares the cells the case lists. Fields left out
// of the expected map are not checked, so a case can concentrate on the rule it is about.
TEST_P(DecodeCase, WritesTheModelsColumns) {
  const TDecodeCase &c = GetParam();
  TTrackingSearch s;
  s.TrType = c.ttype;
  s.Inputs = c.inputs;
  // Passed as text because a limit may not be a number: speed 80 against "60" sets overspeed,
  // while against "n/a" it gives "0".
  s.SpeedLimit = c.limit;
  // The model is dereferenced without a check, so a case's ttype must be a code that belongs to a
  // model.
  const TColumnDefs defs = BuildColumnDefs(*ModelOfTType(s.TrType), Key);
  TRecordDecoder d(s, defs, {});
  const std::string data = c.data;
  // The values are time, latitude, longitude, speed, direction, status text and mileage, then a
  // moving flag. The flag comes from comparing the speed's text with "0", so a case written with
  // "0.0" would count as moving.
  d.Decode({"1700000000", c.lat, c.lng, c.speed, "90", data, "1234.5", std::string_view(c.speed) == "0" ? "0" : "1"},
           false);
  for (const auto &[field, value] : c.expected) {
    // An assertion rather than an expectation, since reading the cell of an absent column would
    // index outside the row. The comparison below is an expectation, so one wrong cell does not
    // hide the others.
    ASSERT_TRUE(defs.Has(field)) << c.name << " field " << static_cast<int>(field);
    EXPECT_EQ(CellOf(d, defs, field), value) << c.name << " field " << static_cast<int>(field);
  }
  // These three come from the record itself, not from the status text, so they must arrive
  // unchanged for each model, even when the text is too short.
  EXPECT_EQ(CellOf(d, defs, TField::time), "1700000000");
  EXPECT_EQ(CellOf(d, defs, TField::mileage), "1234.5");
  EXPECT_EQ(CellOf(d, defs, TField::direction), "90");
}

using F = TField;
// PX580 input/output field: 3 → input5 (or input2 with "25"), 4 input4, 5 input3 inverted, 6 input2 inverted
// (or input5 with "25"), 7 input1, 11..15 output5..output1.
const char *Px580 = "1|2|x|XXX10011XXX10110|400,200|x|1F|x|05";

// The PX740 cases vary one condition at a time: field 5 at 5, GPS quality at 3 or longitude
// "0.000" each clears signal, whereas "q" and "zz" fail no comparison and leave it "1". In the
// plain PX580 text, positions 3 to 7 hold 1, 0, 0, 1, 1. With positions 5 and 6 inverted this
// gives input5 1, input4 0, input3 1, input2 0 and input1 1. Positions 11 to 15 hold 1, 0, 1, 1, 0
// for output5 down to output1.
INSTANTIATE_TEST_SUITE_P(
    Models, DecodeCase,
    testing::Values(
        TDecodeCase{"ZR",
                    "1",
                    "",
                    "1,1,3,60,9,25,x,x,x,1,x,x,x,x,1,0,1,0",
                    {{F::signal, "1"},
                     {F::power, "1"},
                     {F::State, "3"},
                     {F::timeinterval, "60"},
                     {F::gpsqsignal, "9"},
                     {F::gsmqsignal, "25"},
                     {F::output1, "1"},
                     {F::input1, "1"},
                     {F::input2, "0"},
                     {F::input3, "1"},
                     {F::input4, "0"},
                     {F::overspeed, "0"},
                     {F::running, "0"},
                     {F::idling, "0"}}},
        // ZR keeps its own signal at latitude 0; every other model clears it.
        TDecodeCase{"ZR at lat 0",
                    "4",
                    "",
                    "1,1,3,60,9,25,x,x,x,1,x,x,x,x,1,1,1,0",
                    {{F::signal, "1"}, {F::idling, "1"}},
                    "0",
                    "12"},
        TDecodeCase{"PX740",
                    "5",
                    "",
                    "1,35,9,20,0,1,0,0,0,1,0,0,0,0,0,0,0,1,1,0,0,0,0,0,0,400",
                    {{F::signal, "1"},
                     {F::State, "35"},
                     {F::gpsqsignal, "9"},
                     {F::gsmqsignal, "20"},
                     {F::output1, "1"},
                     {F::input1, "1"},
                     {F::input2, "1"},
                     {F::ad1, "100"},
                     {F::idling, "1"},
                     {F::extpoweroff, "0"}}},
        TDecodeCase{"PX740 field 5 above 4",
                    "5",
                    "",
                    "1,35,9,20,0,5,0,0,0,1,0,0,0,0,0,0,0,1,1,0,0,0,0,0,0,0",
                    {{F::signal, "0"}, {F::ad1, "0"}}},
        TDecodeCase{"PX740 GPS quality below 4",
                    "5",
                    "",
                    "1,35,3,20,0,1,0,0,0,1,0,0,0,0,0,0,0,1,1,0,0,0,0,0,0,0",
                    {{F::signal, "0"}, {F::gpsqsignal, "3"}}},
        TDecodeCase{"PX740 lng 0",
                    "5",
                    "",
                    "1,35,9,20,0,1,0,0,0,1,0,0,0,0,0,0,0,1,1,0,0,0,0,0,0,0",
                    {{F::signal, "0"}},
                    "24.5",
                    "0.000"},
        TDecodeCase{"PX740 event 23", "5", "", "1,23,9,20,0,1", {{F::extpoweroff, "1"}, {F::input1, ""}, {F::ad1, ""}}},
        // Too few fields and non-numbers where numbers are compared: empty cells, no match, no crash.
        TDecodeCase{"PX740 short text", "5", "1", "1,35", {{F::signal, "1"}, {F::gpsqsignal, ""}, {F::input2, ""}}},
        TDecodeCase{"PX740 non-numeric checks",
                    "5",
                    "",
                    "1,35,q,20,0,zz,0,0,0,1,0,0,0,0,0,0,0,1,1,0,0,0,0,0,0,xyz",
                    {{F::signal, "1"}, {F::ad1, ""}}},
        TDecodeCase{"PX580 plain",
                    "6",
                    "",
                    Px580,
                    {{F::signal, "1"},
                     {F::State, "5"},
                     {F::input1, "1"},
                     {F::input2, "0"},
                     {F::input3, "1"},
                     {F::input4, "0"},
                     {F::input5, "1"},
                     {F::output1, "0"},
                     {F::output2, "1"},
                     {F::output3, "1"},
                     {F::output4, "0"},
                     {F::output5, "1"},
                     {F::ad1, "100"},
                     {F::ad2, "33.33"},
                     {F::gsmqsignal, "31"}}},
        TDecodeCase{"PX580 variant 25", "6", "25", Px580, {{F::input5, "1"}, {F::input2, "1"}, {F::input3, "1"}}},
        TDecodeCase{"PX580 other variant", "6", "23", Px580, {{F::input5, ""}, {F::input2, ""}, {F::input3, "1"}}},
        TDecodeCase{"PX580 check field 1", "6", "", "1|5|x|XXX10011XXX10110|400,200|x|1F|x|05", {{F::signal, "0"}}},
        TDecodeCase{"PX580 short io field",
                    "6",
                    "",
                    "1|2|x|XXX1|400|x|1F|x|5",
                    {{F::input5, "1"}, {F::input1, ""}, {F::output1, ""}, {F::ad1, "100"}, {F::ad2, ""}}},
        TDecodeCase{"PX580 analog values off the scale",
                    "6",
                    "",
                    "1|2|x|XXX10011XXX10110|800,FFF|x|1F|x|05",
                    {{F::ad1, ""}, {F::ad2, ""}, {F::gsmqsignal, "31"}}},
        TDecodeCase{"PX26",
                    "7",
                    "",
                    "1,35,9,20,0,1,0,0,0,0,0,0,0,0,0,0,0,1",
                    {{F::signal, "1"},
                     {F::State, "35"},
                     {F::input1, "1"},
                     {F::gpsqsignal, "9"},
                     {F::gsmqsignal, "20"},
                     {F::idling, ""}}},
        TDecodeCase{"M7 plain",
                    "8",
                    "",
                    "1,22,9,20,0,1,0,0,0,1,0,1,0,0,0,0,0,1,1,0,0,0,0,0,0,200",
                    {{F::signal, "1"},
                     {F::State, "22"},
                     {F::input1, "1"},
                     {F::input2, "1"},
                     {F::input3, "0"},
                     {F::output1, "1"},
                     {F::output2, "0"},
                     {F::output3, "1"},
                     {F::ad1, "33.33"},
                     {F::extpoweroff, "0"},
                     {F::idling, "1"}}},
        TDecodeCase{"M7 variant 23",
                    "8",
                    "23",
                    "1,22,9,20,0,1,0,0,0,1,0,1,0,0,0,0,0,1,1,0,0,0,0,0,0,200",
                    {{F::input2, "0"}, {F::input3, "1"}, {F::idling, "0"}}},
        TDecodeCase{"LW452 input 1",
                    "9",
                    "",
                    "x,10,81",
                    {{F::signal, "1"},
                     {F::State, "81"},
                     {F::input1, "1"},
                     {F::input2, "0"},
                     {F::output1, "1"},
                     {F::extpoweroff, "0"}}},
        TDecodeCase{
            "LW452 power cut", "9", "", "x,01,89", {{F::input1, "0"}, {F::output1, "0"}, {F::extpoweroff, "1"}}},
        TDecodeCase{"LW452 lat 0", "9", "", "x,01,80", {{F::signal, "0"}}, "0", "12"},
        TDecodeCase{"GB3600",
                    "10",
                    "",
                    "1,8,20,1024,1,0,1,x,1,0",
                    {{F::signal, "1"},
                     {F::gpsqsignal, "8"},
                     {F::gsmqsignal, "20"},
                     {F::ad1, "100"},
                     {F::input1, "1"},
                     {F::input2, "0"},
                     {F::input3, "1"},
                     {F::output1, "1"},
                     {F::output2, "0"}}},
        TDecodeCase{"overspeed",
                    "10",
                    "",
                    "1,8,20,0,0,0,0,x,0,0",
                    {{F::overspeed, "1"}, {F::running, "1"}},
                    "24.5",
                    "46.5",
                    "80",
                    "60"},
        TDecodeCase{"speed limit not a number",
                    "10",
                    "",
                    "1,8,20,0,0,0,0,x,0,0",
                    {{F::overspeed, "0"}},
                    "24.5",
                    "46.5",
                    "80",
                    "n/a"}),
    [](const testing::TestParamInfo<TDecodeCase> &info) {
      std::string n = info.param.name;
      // GoogleTest accepts only letters, digits and underscores in these names, so "LW452 lat 0"
      // becomes "LW452_lat_0". The cast matters because isalnum is undefined for negative char
      // values.
      for (char &ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

// The expected values follow 100 * v / (2048 - v): 1024 / 1024 gives 100, and 512 / 1536 gives
// 33.33. Whole results carry no decimals.
TEST(TrackerModels, AnalogValue) {
  EXPECT_EQ(AnalogValue(1024), "100");
  EXPECT_EQ(AnalogValue(0), "0");
  // Shows rounding rather than truncation, which would give 0.04.
  EXPECT_EQ(AnalogValue(1), "0.05");  // 4.885 hundredths
  EXPECT_EQ(AnalogValue(512), "33.33");
  // No reading where the divisor is zero or negative.
  EXPECT_EQ(AnalogValue(2048), "");
  // The divisor is 2048 - 4095 = -2047, so the result is empty text instead of a negative reading.
  EXPECT_EQ(AnalogValue(4095), "");
}

TEST(TrackerModels, HeadingAndCodeWords) {
  EXPECT_EQ(HeadingText(45), "45 NE");
  EXPECT_EQ(HeadingText(90), "90 E");
  EXPECT_EQ(HeadingText(360), "360 N");
  // 200 lies nearer to south (180) than to southwest (225), yet reads SW, so the name is not that
  // of the nearest of the eight points.
  EXPECT_EQ(HeadingText(200), "200 SW");
  // 360 is still accepted as north; beyond it the text is empty, without even the number.
  EXPECT_EQ(HeadingText(361), "");
  EXPECT_EQ(EventName(38), "");
  EXPECT_EQ(EventName(23), "External Power Off");
  // The trailing space is part of the stored text and must match.
  EXPECT_EQ(StateName(53), "GPS antenna cut alarm ");
  EXPECT_EQ(StateName(6), "");
}

TEST(TrackerModels, TypeCodesAndNames) {
  EXPECT_EQ(TTypeName("4"), "ZR");
  EXPECT_EQ(TTypeName("10"), "GB3600");
  // A code without a model comes back as its own text, so a list still has something to show.
  EXPECT_EQ(TTypeName("11"), "11");
  EXPECT_EQ(*ModelOfTType(u"4"), TTrackerModel::ZR);
  // Code 4 decodes as ZR but is absent from the codes listed for ZR, so the two lookups are not
  // inverses of each other.
  EXPECT_FALSE(TypeCodes(TTrackerModel::ZR).contains("4"));
}

TEST(TrackerModels, ColumnLayouts) {
  const TColumnDefs px580 = BuildColumnDefs(2, Key);
  EXPECT_EQ(px580.Col(F::overspeed), 23);
  EXPECT_EQ(px580.Col(F::gsmqsignal), 24);
  // PX580 reports no GPS quality, so it has no such column, and asking for its cell would be an
  // error.
  EXPECT_FALSE(px580.Has(F::gpsqsignal));
  EXPECT_TRUE(px580.Fields[static_cast<int>(F::overspeed)].visible);
  EXPECT_FALSE(px580.Fields[static_cast<int>(F::running)].visible);
  const TColumnDefs zr = BuildColumnDefs(0, Key);
  EXPECT_EQ(zr.Col(F::extpoweroff), 24);
  // The label joins two looked-up texts with a space.
  EXPECT_EQ(zr.Fields[static_cast<int>(F::extpoweroff)].lbl, "gprs_labels/externalpower common_labels/_off");
  // A field without a column still has an entry in Fields, marked by column -1.
  EXPECT_EQ(zr.Fields[static_cast<int>(F::vehicle)].col, -1);
  // Every model: time .. State in columns 1..7; the table's last columns per model.
  const int lastCol[] = {24, 20, 26, 17, 23, 17, 21};
  // lastCol is indexed by model number, so a new model needs its entry at the matching place, or
  // the loop reads past the array.
  for (int m = 0; m < ModelCount; ++m) {
    const TColumnDefs d = BuildColumnDefs(m, Key);
    // Relies on the enumerators from time to State being consecutive and in column order;
    // inserting one between them shifts the expected columns.
    for (int f = static_cast<int>(F::time); f <= static_cast<int>(F::State); ++f)
      EXPECT_EQ(d.Fields[f].col, f - static_cast<int>(F::time) + 1);
    // The count includes column 0, so ZR, whose last column is 24, has 25.
    EXPECT_EQ(d.ColCount(), lastCol[m] + 1) << m;
  }
}

}  // namespace
