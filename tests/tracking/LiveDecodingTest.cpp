// Live answers: decoding per tracker type, the icon rules, the answer checks and the grid row choice.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "map/LiveBatches.h"
#include "map/LiveDecoding.h"

namespace vantrel {
namespace {

// Language texts that name themselves, so a test reads which key was used.
QString Lang(QStringView section, QStringView key) { return section.toString() + '/' + key.toString(); }
// What Lang returns for section common_labels with the keys _on and _off.
const QString On = "common_labels/_on", Off = "common_labels/_off";

// Several cases set facts that match two rules at once, which is what pins the order: a stale
// position wins over input 1, input 1 over a power cut, and idling (input 2 on) over a geofence.
// Swapping two rules in ChooseLiveIcons shows up here as a wrong picture.
TEST(LiveIcons, FirstMatchingRuleWins) {
  struct Case {
    const char *what;
    TIconFacts facts;
    const char *vehicle, *alarm;
  };
  // Starts each case from a limit of 90, so a speed of 30 raises no alarm unless the case lowers
  // the limit. The lambdas passed in capture nothing, as they must to convert to a plain function
  // pointer.
  const auto facts = [](void (*set)(TIconFacts &)) {
    TIconFacts f;
    f.limit = 90;
    set(f);
    return f;
  };
  // The limit is optional and 0 is a real value: 30 is over a limit of 0 and gives speedlimit.png,
  // while 300 with no limit gives no alarm. With input 2 off as well, the same 30 over 0 gives
  // breakdown.png, so that rule comes before the speed limit.
  const Case cases[] = {
      {"stale, signal on", facts([](TIconFacts &f) { f.stale = true, f.input1On = true; }), "icon_7_lost.gif", "none"},
      {"signal off", facts([](TIconFacts &f) { f.signalOff = true; }), "icon_7_lost.gif", "GPSoff.png"},
      {"input 1", facts([](TIconFacts &f) { f.input1On = true, f.powerCut = true; }), "icon_7_alarm.gif", "emergency.png"},
      {"power cut", facts([](TIconFacts &f) { f.powerCut = true; }), "icon_7_alarm.gif", "PowerOff.png"},
      {"idle in a geofence", facts([](TIconFacts &f) { f.input2On = true, f.insideGeofence = true; }), "icon_7_idle.gif", "none"},
      {"stopped in a geofence", facts([](TIconFacts &f) { f.input2Off = true, f.insideGeofence = true; }), "icon_7_alarm.gif", "geo-fence.png"},
      {"stopped", facts([](TIconFacts &) {}), "icon_7_stop.gif", "none"},
      {"moving, limit 0", facts([](TIconFacts &f) { f.speed = 30, f.limit = 0; }), "icon_7_alarm.gif", "speedlimit.png"},
      {"moving, input 2 off", facts([](TIconFacts &f) { f.speed = 30, f.limit = 0, f.input2Off = true; }), "icon_7_alarm.gif", "breakdown.png"},
      {"moving, limit unknown", facts([](TIconFacts &f) { f.speed = 300, f.limit.reset(); }), "icon_7_driver.gif", "none"},
      {"moving in a geofence", facts([](TIconFacts &f) { f.speed = 30, f.insideGeofence = true; }), "icon_7_alarm.gif", "geo-fence.png"},
      {"driving", facts([](TIconFacts &f) { f.speed = 30; }), "icon_7_driver.gif", "none"},
  };
  for (const Case &c : cases) {
    const TLiveIcons icons = ChooseLiveIcons("7", c.facts);
    EXPECT_EQ(icons.vehicle, c.vehicle) << c.what;
    EXPECT_EQ(icons.alarm, c.alarm) << c.what;
  }
}

// Each case lists only the columns it cares about; a column missing from cells is not checked.
TEST(LiveStatus, DecodedPerTrackerType) {
  struct Case {
    const char *ttype, *data, *inputs;
    double lat;
    std::map<int, QString> cells;
    bool powerCut;
  };
  // PX580: binary fields; "\x12\x34" reads as hexadecimal digits "1234".
  const QString px580 = QString("1|x|8|000101100001110|") + QChar(0x12) + QChar(0x34) + ',' + QChar(0x05) + QChar(0x00) +
                        "|12|" + QChar(0x1F) + "|0|" + QChar(0x50);
  // In type 5 the state 23 sets both the text of column 12 and powerCut, and the last field is
  // text written as hexadecimal pairs: 31 32 33 are the characters 1, 2, 3, hence
  // AnalogValue(123). The unknown type 99 must leave its cells empty rather than borrow another
  // type's layout.
  const Case cases[] = {
      {"2", "1,3,0,30,9,17,,,,1,,,,,1,0,1,0", "", 25,
       {{11, On}, {12, On}, {13, "common_labels/_low"}, {14, On}, {15, Off}, {16, On}, {17, Off}, {18, "n/a"},
        {19, Off}, {24, ""}, {28, "30"}, {30, "9"}, {31, "17"}},
       false},
      {"5", "1,23,7,21,,,,,,0,,,,,,,,1,0,,,,,,,313233", "", 25,
       {{11, On}, {12, "External Power Off"}, {13, "n/a"}, {14, On}, {15, Off}, {19, On}, {24, AnalogValue(123)},
        {30, "7"}, {31, "21"}, {16, "n/a"}},
       true},
      {"8", "0,1,5,9,,,,,,1,0,1,,,,,,1,0,1", "23", 25,
       {{11, Off}, {12, "SOS Pressed"}, {15, On}, {16, Off}, {19, Off}, {20, On}, {21, Off}, {24, "0"}}, false},
      {"9", "0,10,81", "", 0, {{11, Off}, {12, "gprs_labels/input1 common_labels/_on"}, {14, "1"}, {15, Off}, {19, Off}}, false},
      {"10", "1,8,20,1,0,1,0,512,1,0", "", 25,
       {{11, On}, {12, ""}, {14, Off}, {15, On}, {16, Off}, {19, Off}, {20, On}, {24, AnalogValue(512)}, {30, "8"}, {31, "20"}},
       false},
      {"99", "1,1,1", "", 25, {{11, ""}, {12, ""}}, false},
  };
  for (const Case &c : cases) {
    const TLiveStatus s = DecodeLiveStatus(c.ttype, c.data, c.inputs, c.lat, 55, Lang);
    for (const auto &[col, text] : c.cells) EXPECT_EQ(s.cells[size_t(col)], text) << "type " << c.ttype << " column " << col;
    EXPECT_EQ(s.powerCut, c.powerCut) << "type " << c.ttype;
  }
  // Decoded apart from the table because its data holds a zero character, which would end a const
  // char * early.
  const TLiveStatus s = DecodeLiveStatus("6", px580, "", 25, 55, Lang);
  EXPECT_EQ(s.cells[11], On);
  EXPECT_EQ(s.cells[12], "External power cut alarm");  // 0x50 -> "50"
  EXPECT_TRUE(s.powerCut);
  // Characters of 000101100001110 are counted from 1. The seventh is 1 and reads On; the fifteenth
  // is 0 and reads On too, because column 19 takes its output the other way round.
  EXPECT_EQ(s.cells[14], On);                           // character 7 of f3
  EXPECT_EQ(s.cells[19], On);                           // Off/On(character 15)
  // Each byte gives two digits: 0x12 0x34 becomes 1234, and 0x05 0x00 becomes 0500, that is 500.
  EXPECT_EQ(s.cells[24], AnalogValue(1234));
  EXPECT_EQ(s.cells[25], AnalogValue(500));
  EXPECT_EQ(s.cells[31], "1F");
  // A state field of many characters reads as a number beyond every state code.
  EXPECT_EQ(DecodeLiveStatus("6", "1|x|8|0|0|12|1F|0|" + QString(12, 'A'), "", 25, 55, Lang).cells[12], "");
}

QByteArray Body(const char *json) { return QByteArray(json); }

TEST(LiveAnswers, OnlyAnswersWithANumericTimeAndPositionCount) {
  // Each text breaks one condition: members missing, not JSON, an array instead of an object, a
  // time that is no number, a decimal comma, a latitude beyond 90, nan, a time too large for 64
  // bits and a negative time. The nan case matters because Qt converts it without an error and it
  // compares false with both ends of a range.
  for (const char *bad : {"{}", "gm_time=<b>", "[1,2]", R"({"gm_time":"x","gm_lat":"1","gm_lng":"2"})",
                          R"({"gm_time":"1","gm_lat":"25,2","gm_lng":"2"})", R"({"gm_time":"1","gm_lat":"95","gm_lng":"2"})",
                          R"({"gm_time":"1","gm_lat":"nan","gm_lng":"2"})",
                          R"({"gm_time":"1e300","gm_lat":"1","gm_lng":"2"})",
                          R"({"gm_time":"-5","gm_lat":"1","gm_lng":"2"})"}) {
    QString why;
    EXPECT_FALSE(ParseLiveAnswer(Body(bad), &why)) << bad;
    EXPECT_FALSE(why.isEmpty()) << bad;
  }
  // gm_lng is a JSON number here and the other two are strings; both forms are accepted.
  const auto ok = ParseLiveAnswer(Body(R"({"gm_time":"1700000000","gm_lat":"25.5","gm_lng":55.25})"));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->time, 1700000000);
  EXPECT_DOUBLE_EQ(ok->lng, 55.25);
}

TLiveAnswer Answer(const char *json) {
  // ASSERT_TRUE returns without a value and so cannot be used in this function. A failed parse is
  // reported by EXPECT_TRUE and the test goes on with an empty answer.
  auto a = ParseLiveAnswer(QByteArray(json));
  EXPECT_TRUE(a);
  return a.value_or(TLiveAnswer{});
}

TEST(LiveRows, CellsIconsAndBadNumbers) {
  const qint64 now = 1700000000;
  TLiveAnswer a = Answer(R"({"gm_time":"1700000000","gm_lat":"25.1","gm_lng":"55.1","gm_speed":"0","gm_ori":"90",
      "gm_mileage":"100.5","gm_data":"1,1,3,30,9,17,,,,0,,,,,0,1,0,0"})");
  TTrackerObj t{};
  t.id = "7", t.UnitID = "U7", t.drivername = "O'Hara", t.VehicleReg = "Van 7", t.ttype = "1", t.img = "3",
  t.SpeedLimit = "80", t.MileageInit = "10", t.mileagereset = "0.5";
  // Must come before BuildLiveRow, which gets no tracker of its own: name, unit, limit and mileage
  // settings reach it only as members of a.json.
  AddTrackerMembers(a.json, t);
  // Corners are latitude, then longitude, so 25.1, 55.1 lies inside. The row is built with Far
  // ahead of it in the list, so naming simply the first geofence would fail.
  const TGFObj yard{"1", "Yard", "(25,55),(25.2,55),(25.2,55.2),(25,55.2)"};
  TLiveRow row = BuildLiveRow(a, {TGFObj{"2", "Far", "(1,1),(1,2),(2,2)"}, yard}, now, Lang);
  EXPECT_EQ(row.cells[2], "O'Hara");
  EXPECT_EQ(row.cells[4], "U7");
  EXPECT_EQ(row.cells[9], "0");
  EXPECT_EQ(row.cells[10], "90 E");
  EXPECT_EQ(row.cells[26], "Yard");
  // 100.5 from the answer, less the 0.5 of mileagereset, plus the 10 of MileageInit.
  EXPECT_EQ(row.cells[27], "110");
  EXPECT_EQ(row.cells[29], "80");
  EXPECT_EQ(row.icons.vehicle, "icon_3_idle.gif");  // stopped, input 2 on, inside a geofence
  EXPECT_EQ(row.icons.alarm, "none");

  // The same answer again with values that cannot be used. Each one may spoil its own cell only,
  // so the speed of 30 still has to appear.
  a.json["gm_ori"] = "400";
  a.json["gm_mileage"] = "n/a";
  a.json["tspeedlimit"] = "fast";
  a.json["gm_speed"] = "30";
  row = BuildLiveRow(a, {}, now + 25 * 3600, Lang);
  EXPECT_EQ(row.cells[10], "");
  EXPECT_EQ(row.cells[27], "");       // mileage not a number: that cell alone is empty
  EXPECT_EQ(row.cells[9], "30");
  EXPECT_EQ(row.icons.vehicle, "icon_3_lost.gif");  // 25 hours old
  EXPECT_EQ(row.icons.alarm, "none");
}

TEST(LiveRows, AUnitKeepsItsRowAndOnlyARowWithoutUnitIsReused) {
  // Grid rows count from 1 and the list from 0, hence the row - 1 in unitOf.
  const QStringList units = {"", "A", "B"};  // rows 1..3
  const auto unitOf = [&](int row) { return units[row - 1]; };
  // B stays in row 3 although row 1 is free. C has no row yet and takes the empty row 1; in the
  // full grid below it gets -1, which tells the caller to append.
  EXPECT_EQ(TrackingRowIndex(3, unitOf, "B"), 3);
  EXPECT_EQ(TrackingRowIndex(3, unitOf, "C"), 1);
  const QStringList full = {"A", "B"};
  EXPECT_EQ(TrackingRowIndex(2, [&](int row) { return full[row - 1]; }, "C"), -1);
}

// A round's rows found once for many units: the same rows as a fresh look at
// the grid before each write, through reused empty rows, appends and repeats.
TEST(LiveRows, ARoundsLookupsMatchAFreshLookBeforeEachWrite) {
  struct TCase {
    QStringList grid;    // units of the data rows before the round
    QStringList writes;  // units written in the round, in order
  } const cases[] = {
      {{}, {"A", "B", "A", "C"}},
      {{"", "A", "", "B"}, {"C", "B", "D", "E", "C", "A"}},
      {{"A", "A", "B"}, {"A", "B", "Z"}},  // a unit listed twice keeps its first row
      {{"", ""}, {"", "X", ""}},           // an empty unit takes the first empty row, as a fresh look does
  };
  for (const TCase &c : cases) {
    QStringList grid = c.grid;
    // Captures the grid by reference, so the fresh look sees every row written or appended so far.
    // In the second case C takes row 1, B is found in 4, D takes 3, E is appended as row 5, and C
    // and A are found again in 1 and 2.
    const auto unitOf = [&grid](int row) { return grid[row - 1]; };
    TTrackingRows rows(int(grid.size()), unitOf);
    for (const QString &unit : c.writes) {
      const int expected = TrackingRowIndex(int(grid.size()), unitOf, unit);
      const int found = rows.Find(unit);
      ASSERT_EQ(found, expected) << c.grid.join(',').toStdString() << " writing " << unit.toStdString();
      int written = found;
      if (found < 0) {
        grid << unit;
        written = int(grid.size());
      } else {
        grid[found - 1] = unit;
      }
      // Needed after an append too: Find returned -1 then, and without the new row number a repeat
      // of that unit later in the round would be appended twice.
      rows.Written(written, unit);
    }
  }
}

TEST(LiveBatches, GroupsOfUpTo21WithoutDuplicates) {
  TLiveBatches b;
  for (int i = 1; i <= 22; ++i) EXPECT_TRUE(b.Add(QString::number(i)));
  EXPECT_FALSE(b.Add("5"));  // listed already (under another user, say)
  ASSERT_EQ(b.Batches().size(), 2u);
  EXPECT_EQ(b.Batches()[0].size(), 21);
  EXPECT_EQ(b.Batches()[1].size(), 1);
  // Makes 43 ids in all, split 21, 21 and 1, so the last batch holds 43 alone.
  for (int i = 23; i <= 43; ++i) b.Add(QString::number(i));
  ASSERT_EQ(b.Batches().size(), 3u);
  EXPECT_EQ(b.Batches()[2], QStringList{"43"});
  // Removing 3 leaves batches of 20, 21 and 1. Later ids do not move up to fill the gap, which is
  // why 44 then lands in the first batch.
  EXPECT_TRUE(b.Remove("3"));
  EXPECT_FALSE(b.Remove("3"));
  EXPECT_EQ(b.Ids().size(), 42);
  b.Add("44");  // the first batch has room again
  EXPECT_TRUE(b.Batches()[0].contains("44"));
}

}  // namespace
}  // namespace vantrel
