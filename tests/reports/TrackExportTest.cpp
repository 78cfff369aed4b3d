// The GPX and KML writers read back by independent readers: gpsbabel turns the
// files into csv (points, times, counts) and xmllint checks they are
// well-formed and reads single values (names, spans, speeds) by XPath.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>

#include "reports/TrackExport.h"
#include "support/TrackFiles.h"

using namespace vantrel;

namespace {

// Builds report tabs in memory, sends them through the track writers and compares what comes back
// with the values the tabs were made from. TrackTab lays out raw records, which become track
// points; PeriodTab lays out on/off periods, which become single marks. Most tests go through the
// fixture's Write, which puts one file into a temporary folder, and then read it with Babel or
// XPath. Small helpers turn the input texts into the form the readers give, so one table serves as
// both input and expectation. The piece-size test calls WriteTracks with its own sink instead, and
// the cancel test calls WriteTrackFile directly.
struct TRec {
  QString time, lat, lng, speed, course, signal;
};

// A historical PX740 tab of the vehicle and driver with these records.
TReportTab TrackTab(const QString &vehicle, const QString &driver, const std::vector<TRec> &recs) {
  TReportTab tab;
  tab.Model = TTrackerModel::PX740;
  // Columns are looked up by field in the model's own definitions, so the records stay in the
  // right cells if the column order changes.
  const TColumnDefs defs = BuildColumnDefs(tab.Model, {});
  tab.Records = std::make_shared<TResultGrid>();
  tab.Records->Reset(defs.Titles(), defs.ColCount());
  for (const TRec &r : recs) {
    // Cells that are not set below stay empty strings, as for a record without those fields.
    QStringList cells(defs.ColCount());
    cells[defs.Col(TField::time)] = r.time;
    cells[defs.Col(TField::lat)] = r.lat;
    cells[defs.Col(TField::lng)] = r.lng;
    cells[defs.Col(TField::speed)] = r.speed;
    cells[defs.Col(TField::direction)] = r.course;
    cells[defs.Col(TField::signal)] = r.signal;
    tab.Records->Rows.AddRow(cells);
  }
  tab.Caption = "caption";
  // The vehicle and driver entries give the track its name ("V1 | D1"). The caption above is a
  // different text, so the name test would notice if it were used instead.
  tab.Info = {{"reports", "0"}, {"from", ""}, {"to", ""}, {"vehicle", vehicle}, {"driver", driver}, {"type", "5"}};
  return tab;
}

// One period as the grid's texts, times in Unix seconds and duration in seconds. An empty end
// means still running, and kind is "1" for on and "2" for off.
struct TPeriodRow {
  QString state, start, end, duration, lat, lng, kind;
};

// An on/off tab (running) with these periods in its main grid.
TReportTab PeriodTab(const QString &vehicle, const QString &driver, const std::vector<TPeriodRow> &periods) {
  TReportTab tab;
  tab.ReportIndex = 1;
  // The columns below are fixed numbers up to 21, so the grid needs 22 of them.
  tab.Main.Reset({}, 22);
  for (const TPeriodRow &p : periods) {
    QStringList cells(22);
    cells[1] = p.state;
    cells[2] = p.start;
    cells[3] = p.end;
    // Both columns get the raw seconds, so the "1 H 0 M 0 S" in a mark's name has to be made from
    // "3600".
    cells[4] = cells[20] = p.duration;
    cells[12] = p.lat;
    cells[13] = p.lng;
    cells[21] = p.kind;
    tab.Main.Rows.AddRow(cells);
  }
  tab.Info = {{"reports", "1"}, {"from", ""}, {"to", ""}, {"vehicle", vehicle}, {"driver", driver}, {"type", "5"}};
  return tab;
}

// The day in UTC as gpsbabel's csv shows it, whatever the time zone of the machine: 1772352000
// gives 2026/03/01, and Clock gives 08:00:00 for it.
QString Date(const QString &unix) {
  return QDateTime::fromSecsSinceEpoch(unix.toLongLong(), QTimeZone::utc()).toString("yyyy/MM/dd");
}
QString Clock(const QString &unix) {
  return QDateTime::fromSecsSinceEpoch(unix.toLongLong(), QTimeZone::utc()).toString("HH:mm:ss");
}
// The form both XML formats use, with the Z of UTC: 1772352000 gives 2026-03-01T08:00:00Z.
QString Iso(const QString &unix) {
  return QDateTime::fromSecsSinceEpoch(unix.toLongLong(), Qt::UTC).toString(Qt::ISODate);
}
// Six decimals, as the points read back have them: "24.5" becomes "24.500000" and "+24.123456"
// loses its sign. The comparison is thus of values, not of how the record wrote them.
QString Degrees(const QString &text) {
  return QString::number(text.toDouble(), 'f', 6);
}

class TrackExport : public testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so a missing tool is reported once by
  // name and not as a row of odd mismatches.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(test::TrackToolsMissing(), "") << "not installed (scripts/packages.txt)";
  }
  // Writes the tabs into a file of the format; the file must be well-formed XML.
  QString Write(TTrackFormat format, const std::vector<TTrackTab> &tabs, TTrackCounts *counts = nullptr) {
    // The name depends on the format only, so a second Write of the same format replaces the first
    // file. Read a file before writing the next one.
    const QString path = dir.filePath("out." + TrackFormatSuffix(format));
    const TTrackCounts c = WriteTrackFile(format, tabs, {}, path);
    if (counts) *counts = c;
    // EXPECT, as ASSERT cannot be used in a function that returns a value; the test goes on with
    // the path.
    EXPECT_EQ(test::XmlProblem(path), "");
    return path;
  }
  // Reads the track points if tracks is true and the waypoints if not, each as a map from column
  // title to text.
  static std::vector<QHash<QString, QString>> Babel(const QString &path, TTrackFormat format, bool tracks) {
    return test::BabelPoints(path, TrackFormatSuffix(format), tracks);
  }
  static QString XPath(const QString &path, const QString &expression) { return test::XPathValue(path, expression); }

  QTemporaryDir dir;
};

// Every record either becomes a point or is left out for want of a valid fix or time.
const struct TRecordCase {
  TRec rec;
  // The expected counts are summed from this flag, so a new case needs no other change.
  bool valid;
  const char *what;
} RecordCases[] = {
    {{"1772352000", "24.5", "46.5", "40", "90", "1"}, true, "a plain fix"},
    {{"1772352002", "-33.865143", "151.2099", "0", "359", "1"}, true, "south and east"},
    {{"1772352004", "90", "-180", "", "", "1"}, true, "on the limits, no speed or course"},
    {{"951782400", "+24.123456", "-0.5", "12.5", "7", "1"}, true, "a leap day, a plus sign"},
    {{"1772352006", "24.5", "46.5", "40", "90", "0"}, false, "the tracker reported no fix"},
    {{"1772352008", "0", "0", "0", "0", "1"}, false, "0, 0"},
    {{"1772352010", "0.000", "-0", "0", "0", "1"}, false, "0, 0 written otherwise"},
    {{"1772352012", "90.01", "46.5", "40", "90", "1"}, false, "latitude beyond 90"},
    {{"1772352014", "24.5", "-180.5", "40", "90", "1"}, false, "longitude beyond 180"},
    {{"1772352016", "", "46.5", "40", "90", "1"}, false, "no latitude"},
    {{"1772352018", "24,5", "46.5", "40", "90", "1"}, false, "a comma"},
    {{"1772352020", "2.45e1", "46.5", "40", "90", "1"}, false, "an exponent"},
    {{"1772352022", "24.5.1", "46.5", "40", "90", "1"}, false, "two points"},
    {{"", "24.5", "46.5", "40", "90", "1"}, false, "no time"},
    {{"17723520x", "24.5", "46.5", "40", "90", "1"}, false, "a time that is no number"},
    {{"1772352024", "24.6", "46.6", "x", "-", "1"}, true, "speed and course that are no numbers"},
};

TEST_F(TrackExport, PointsTimesAndCountsReadBackByGpsbabel) {
  std::vector<TRec> recs;
  for (const TRecordCase &c : RecordCases) recs.push_back(c.rec);
  const TReportTab tab = TrackTab("V1", "D1", recs);
  for (const TTrackFormat format : {TTrackFormat::Gpx, TTrackFormat::Kml}) {
    SCOPED_TRACE(TrackFormatSuffix(format).toStdString());
    TTrackCounts counts;
    const QString path = Write(format, {{&tab}}, &counts);
    const auto points = Babel(path, format, true);
    int valid = 0;
    for (const TRecordCase &c : RecordCases) valid += c.valid;
    // Of the 16 cases 5 are valid, so 5 are written and 11 left out; together they account for
    // every record.
    EXPECT_EQ(counts.Written, valid);
    EXPECT_EQ(counts.LeftOut, static_cast<int64_t>(std::size(RecordCases)) - valid);
    // Fatal, because the loop below indexes points by the number of valid cases.
    ASSERT_EQ(static_cast<int>(points.size()), valid);
    // Counts written points only, since a left-out case has no point: the last case is compared
    // with points[4]. The leap day in 2000 stands fourth after records of 2026, so this also shows
    // that points keep the order of the records and are not sorted by time.
    size_t k = 0;
    for (const TRecordCase &c : RecordCases) {
      if (!c.valid) continue;
      const auto &p = points[k++];
      EXPECT_EQ(p["Latitude"], Degrees(c.rec.lat)) << c.what;
      EXPECT_EQ(p["Longitude"], Degrees(c.rec.lng)) << c.what;
      EXPECT_EQ(p["Date"], Date(c.rec.time)) << c.what;
      EXPECT_EQ(p["Time"], Clock(c.rec.time)) << c.what;
    }
  }
}

TEST_F(TrackExport, SpeedAndCourseTravelWithTheirPoints) {
  const TReportTab tab = TrackTab("V1", "D1",
                                  {{"1772352000", "24.5", "46.5", "40", "90", "1"},
                                   {"1772352002", "24.5", "46.5", "7", "8", "0"},  // left out: no fix
                                   {"1772352004", "24.6", "46.6", "", "181.5", "1"}});
  const QString gpx = Write(TTrackFormat::Gpx, {{&tab}});
  auto point = [&](int k, const char *name) {
    // Elements are matched by local name because an unprefixed XPath name does not match an
    // element in a default namespace. The extension values must also be in the writer's own
    // namespace. A missing element reads as an empty string.
    return XPath(gpx, QStringLiteral("string((//*[local-name()='trkpt'])[%1]/*[local-name()='extensions']/"
                                     "*[local-name()='%2' and namespace-uri()='%3'])")
                          .arg(k)
                          .arg(name, TrackExtensionsNs));
  };
  EXPECT_EQ(point(1, "speed"), "40");
  EXPECT_EQ(point(1, "course"), "90");
  // The second point is the third record, since the one without a fix has no point. Its empty
  // speed must neither hide its course nor take over the 7 of the record left out.
  EXPECT_EQ(point(2, "speed"), "");
  EXPECT_EQ(point(2, "course"), "181.5");

  // KML: one value per point in each array, in the order of the track's times.
  const QString kml = Write(TTrackFormat::Kml, {{&tab}});
  auto values = [&](const char *name) {
    QStringList out;
    // Asks for one value more than there are points; the empty third place shows that the left-out
    // record added nothing to the arrays.
    for (int k = 1; k <= 3; ++k)
      out << XPath(kml, QStringLiteral("string((//*[local-name()='SimpleArrayData' and @name='%1']/*)[%2])")
                            .arg(name)
                            .arg(k));
    return out;
  };
  EXPECT_EQ(values("speed"), (QStringList{"40", "", ""}));
  EXPECT_EQ(values("course"), (QStringList{"90", "181.5", ""}));
  EXPECT_EQ(XPath(kml, "count(//*[local-name()='when'])"), "2");
  EXPECT_EQ(XPath(kml, "count(//*[local-name()='coord'])"), "2");
}

TEST_F(TrackExport, NamesWithMarkupAndArabicRoundTrip) {
  const QString marked = QStringLiteral("A&B <\"x\"> 'y'"), arabic = QStringLiteral("شاحنة ٣"),
                driver = QStringLiteral("سائق");
  const TReportTab first = TrackTab(marked, driver, {{"1772352000", "24.5", "46.5", "40", "90", "1"}});
  const TReportTab second = TrackTab(arabic, "", {{"1772352002", "24.6", "46.6", "40", "90", "1"}});
  // A control character has no place in XML: it is dropped, the rest stays.
  const TReportTab third = TrackTab(QStringLiteral("bell\x07 here"), "", {{"1772352004", "24.7", "46.7", "", "", "1"}});
  // The separator appears only if there is a driver: the second and third tabs have none and are
  // named by the vehicle alone.
  const QStringList expected{marked + " | " + driver, arabic, "bell here"};
  for (const TTrackFormat format : {TTrackFormat::Gpx, TTrackFormat::Kml}) {
    SCOPED_TRACE(TrackFormatSuffix(format).toStdString());
    const QString path = Write(format, {{&first}, {&second}, {&third}});
    EXPECT_EQ(test::BabelTrackNames(path, TrackFormatSuffix(format)), expected);
  }

  // Period marks carry the state and the vehicle in their own texts.
  const TReportTab periods = PeriodTab(marked, driver, {{"<on> & \"off\"", "1772352000", "1772352600", "600", "24.5",
                                                         "46.5", "1"}});
  for (const TTrackFormat format : {TTrackFormat::Gpx, TTrackFormat::Kml}) {
    SCOPED_TRACE(TrackFormatSuffix(format).toStdString());
    const auto marks = Babel(Write(format, {{&periods}}), format, false);
    ASSERT_EQ(marks.size(), 1u);
    // A mark's name is its state followed by the duration, here 600 s as 0 H 10 M 0 S. Vehicle and
    // driver go into the description.
    EXPECT_EQ(marks[0]["Name"], "<on> & \"off\" 0 H 10 M 0 S");
    EXPECT_EQ(marks[0]["Description"], marked + " | " + driver);
  }
}

TEST_F(TrackExport, PeriodsBecomeMarksAtTheirStartTimedByTheirStartOrSpan) {
  const std::vector<TPeriodRow> rows{
      {"Running", "1772352000", "1772355600", "3600", "24.5", "46.5", "1"},
      {"Parking", "1772355600", "1772356200", "600", "24.6", "46.6", "2"},
      {"Running", "1772356200", "", "", "24.7", "46.7", "1"},  // not ended yet: no end, no duration
      {"Parking", "1772357000", "1772357600", "600", "", "", "2"},  // no start position: left out
  };
  TReportTab tab = PeriodTab("V1", "D1", rows);
  // As the grid filters them: parking only.
  TTextTable parking(22);
  // A second table with the same rows as the main grid, so that a filter can be set on it while
  // the tab itself stays unfiltered.
  for (int r = 0; r < tab.Main.Rows.RowCount(); ++r) parking.AddRow(tab.Main.Rows.Row(r));
  TRowFilter onlyParking;
  // Column 21 holds the kind, and "=2" keeps the parking rows.
  onlyParking.Add(21, "=2");
  parking.SetFilter(onlyParking);

  TTrackCounts counts;
  const QString gpx = Write(TTrackFormat::Gpx, {{&tab}}, &counts);
  EXPECT_EQ(counts.Written, 3);
  EXPECT_EQ(counts.LeftOut, 1);
  auto marks = Babel(gpx, TTrackFormat::Gpx, false);
  ASSERT_EQ(marks.size(), 3u);
  // 3600 s gives 1 H 0 M 0 S; the third period has no duration, so its name is the state alone
  // with nothing after it.
  const QStringList names{"Running 1 H 0 M 0 S", "Parking 0 H 10 M 0 S", "Running"};
  // Mark k belongs to row k only because the row without a position is the last one. A left-out
  // row further up would shift the rest.
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(marks[k]["Name"], names[static_cast<qsizetype>(k)]);
    EXPECT_EQ(marks[k]["Latitude"], Degrees(rows[k].lat));
    EXPECT_EQ(marks[k]["Longitude"], Degrees(rows[k].lng));
    EXPECT_EQ(marks[k]["Date"], Date(rows[k].start));
    EXPECT_EQ(marks[k]["Time"], Clock(rows[k].start));
  }
  // Periods give waypoints only, so there is no track to read.
  EXPECT_EQ(Babel(gpx, TTrackFormat::Gpx, true).size(), 0u);

  const QString kml = Write(TTrackFormat::Kml, {{&tab}}, &counts);
  EXPECT_EQ(counts.Written, 3);
  marks = Babel(kml, TTrackFormat::Kml, false);
  ASSERT_EQ(marks.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(marks[k]["Name"], names[static_cast<qsizetype>(k)]);
    EXPECT_EQ(marks[k]["Latitude"], Degrees(rows[k].lat));
    const QString mark = QStringLiteral("(//*[local-name()='Placemark'])[%1]").arg(k + 1);
    // KML marks carry a span, where GPX waypoints have the start alone. For the period still
    // running the end must be missing, which XPath reads as empty, and that equals a null QString.
    EXPECT_EQ(XPath(kml, "string(" + mark + "/*[local-name()='TimeSpan']/*[local-name()='begin'])"), Iso(rows[k].start));
    EXPECT_EQ(XPath(kml, "string(" + mark + "/*[local-name()='TimeSpan']/*[local-name()='end'])"),
              rows[k].end.isEmpty() ? QString() : Iso(rows[k].end));
    // Styled by the state: on green, off red.
    EXPECT_EQ(XPath(kml, "string(" + mark + "/*[local-name()='styleUrl'])"), rows[k].kind == "1" ? "#on" : "#off");
  }
  // KML colours are written as alpha, blue, green, red, so this is opaque with green at 80 hex.
  EXPECT_EQ(XPath(kml, "string(//*[local-name()='Style' and @id='on']//*[local-name()='color'])"), "ff008000");

  // The grid's filter decides which periods go.
  const QString filtered = Write(TTrackFormat::Gpx, {{&tab, &parking}}, &counts);
  EXPECT_EQ(counts.Written, 1);
  // Rows hidden by the filter are not counted as left out: of the two parking rows one is written
  // and one lacks a position, and the two running rows appear in neither count.
  EXPECT_EQ(counts.LeftOut, 1);
  marks = Babel(filtered, TTrackFormat::Gpx, false);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0]["Name"], "Parking 0 H 10 M 0 S");
}

TEST_F(TrackExport, WaypointsComeBeforeTracksAndEmptyTracksAreLeftOut) {
  // Tabs of both kinds in one file (a loaded backup may mix them): GPX wants every waypoint first.
  const TReportTab track = TrackTab("V1", "D1", {{"1772352000", "24.5", "46.5", "40", "90", "1"}});
  // Its only record is at 0, 0, so the track ends up without a point.
  const TReportTab empty = TrackTab("V2", "D2", {{"1772352000", "0", "0", "40", "90", "1"}});
  const TReportTab periods = PeriodTab("V3", "D3", {{"Running", "1772352000", "1772352600", "600", "24.5", "46.5", "1"}});
  TTrackCounts counts;
  const QString gpx = Write(TTrackFormat::Gpx, {{&track}, {&empty}, {&periods}}, &counts);
  // Counts are summed over the tabs and over both kinds: one track point and one period mark, with
  // the record at 0, 0 left out.
  EXPECT_EQ(counts.Written, 2);
  EXPECT_EQ(counts.LeftOut, 1);
  EXPECT_EQ(XPath(gpx, "count(//*[local-name()='trk'])"), "1");
  // Counts waypoints that still have a track after them. The period tab is passed last, so the 1
  // shows that the writer moved its mark ahead.
  EXPECT_EQ(XPath(gpx, "count(//*[local-name()='wpt'][following-sibling::*[local-name()='trk']])"), "1");
  const QString kml = Write(TTrackFormat::Kml, {{&track}, {&empty}, {&periods}});
  EXPECT_EQ(XPath(kml, "count(//*[local-name()='Track'])"), "1");
  // KML has a folder for each tab, even for the one whose track is left out.
  EXPECT_EQ(XPath(kml, "count(//*[local-name()='Folder'])"), "3");
}

TEST_F(TrackExport, TimesAcrossTheCalendarAreUtcIso8601) {
  // From 0001-01-01T00:00:00Z to 9999-12-31T23:59:59Z, the first and last second that a four-digit
  // year can show. Between them are a time before 1970, the leap day of 2000, the last second
  // before that of 2024, and 1 March 2100, a year without one.
  const QStringList times{"-62135596800", "-86400", "1", "951782400", "1709164799", "4107542400", "253402300799"};
  std::vector<TRec> recs;
  for (const QString &t : times) recs.push_back({t, "24.5", "46.5", "", "", "1"});
  recs.push_back({"253402300800", "24.5", "46.5", "", "", "1"});  // year 10000: left out
  const TReportTab tab = TrackTab("V1", "D1", recs);
  TTrackCounts counts;
  const QString gpx = Write(TTrackFormat::Gpx, {{&tab}}, &counts);
  EXPECT_EQ(counts.LeftOut, 1);
  // The index runs over every time element in the file, so one written ahead of the track points
  // would shift all of them and fail here.
  for (qsizetype k = 0; k < times.size(); ++k)
    EXPECT_EQ(XPath(gpx, QStringLiteral("string((//*[local-name()='time'])[%1])").arg(k + 1)), Iso(times[k]))
        << times[k].toStdString();
}

TEST_F(TrackExport, WrittenAsItGoesInPiecesOfAboutAMegabyte) {
  std::vector<TRec> recs;
  // Enough points for several pieces: 3 MiB over 40000 points is about 79 bytes each, which a
  // point with its time, speed and course exceeds.
  for (int i = 0; i < 40000; ++i)
    recs.push_back({QString::number(1772352000 + i), "24.123456", "46.654321", "40", "90", "1"});
  const TReportTab tab = TrackTab("V1", "D1", recs);
  for (const TTrackFormat format : {TTrackFormat::Gpx, TTrackFormat::Kml}) {
    SCOPED_TRACE(TrackFormatSuffix(format).toStdString());
    size_t pieces = 0, largest = 0, total = 0;
    std::vector<int64_t> steps;
    WriteTracks(
        format, {{&tab}}, {},
        [&](std::string_view bytes) {
          ++pieces;
          largest = std::max(largest, bytes.size());
          total += bytes.size();
        },
        [&](int64_t done, int64_t all) {
          steps.push_back(all > 0 ? 100 * done / all : -1);
          return true;
        });
    EXPECT_GT(total, size_t(3) << 20);
    // A piece may pass 1 MiB by at most 64 KiB, 1114112 bytes in all. A writer that gathered the
    // whole file first would fail here.
    EXPECT_LE(largest, (size_t(1) << 20) + (1 << 16));
    EXPECT_GE(pieces, 3u);
    ASSERT_FALSE(steps.empty());
    // Progress may repeat a percentage but never goes back, and the last report has to be 100.
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    EXPECT_EQ(steps.back(), 100);
  }
}

TEST_F(TrackExport, CancelOrFailureLeavesTheOldFileAsItWas) {
  std::vector<TRec> recs;
  for (int i = 0; i < 40000; ++i) recs.push_back({QString::number(1772352000 + i), "24.5", "46.5", "40", "90", "1"});
  const TReportTab tab = TrackTab("V1", "D1", recs);
  const QString path = dir.filePath("kept.gpx");
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  int calls = 0;
  // The first report returns true and the second false, so the cancel comes when the job is
  // already under way. That needs a tab large enough for at least two reports.
  EXPECT_THROW(WriteTrackFile(TTrackFormat::Gpx, {{&tab}}, {}, path, [&](int64_t, int64_t) { return ++calls < 2; }),
               EJobCancelled);
  QFile kept(path);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "old");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kept.gpx"});  // no temporary file stays

  // The writer is not to create the folders; it has to throw, with the path in its message.
  const QString missing = dir.filePath("no/such/folder/out.kml");
  try {
    WriteTrackFile(TTrackFormat::Kml, {{&tab}}, {}, missing);
    ADD_FAILURE() << "written into a missing folder";
  } catch (const std::runtime_error &e) {
    EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("cannot write " + missing)) << e.what();
  }
}

}  // namespace
