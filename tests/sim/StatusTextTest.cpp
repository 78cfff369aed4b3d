// The simulator's records seen through the program's own record decoder: every
// model's status text must carry the layout and codes the decoder reads, and
// decode to the states that were simulated.
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "SimDatabase.h"
#include "SimKey.h"
#include "SimRecords.h"
#include "records/TRecordDecoder.h"
#include "storage/CentralParams.h"
#include "storage/Schemas.h"
#include "storage/TSettingsFile.h"

namespace vantrel::sim {
namespace {

// Checks simulated records in memory against TRecordDecoder, and covers the key file and the
// prefix rule as well. TestWorld fixes start and dateBase, so the seed alone decides the world;
// Records runs one tracker's stream from the start over a number of days, and Split cuts its
// status text into fields. Each record carries both its column texts and the state bits behind
// them, so a decoded cell can be compared with the bit it reports. The key file test writes to a
// temporary folder, and the prefix test expects errors, so no database server is needed.
TSimWorld TestWorld(uint64_t seed = 7) {
  TSimParams p;
  p.seed = seed;
  p.trackers = 12;
  p.interval = 60;
  p.start = 1793000000;  // a fixed moment, so the test sees the same days every run
  p.dateBase = p.start + 4 * 86400;
  p.prefix = QStringLiteral("unit");
  return TSimWorld::Build(p);
}

// Collects records until Next reports no further one up to the limit, which lies days times 86400
// seconds after the world's start, not after the tracker's first record.
std::vector<TRecord> Records(const TSimWorld &w, const TTrackerSpec &t, int days) {
  TRecordStream s(w, t);
  std::vector<TRecord> out;
  TRecord r;
  while (s.Next(w.params.start + days * 86400, r)) out.push_back(r);
  return out;
}

// Empty fields are kept, so the positions stay those of the text: "a,,b" gives three parts and an
// empty text gives one empty part. The number of parts is always the number of separators plus
// one.
std::vector<std::string> Split(const std::string &text, char sep) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t at; (at = text.find(sep, from)) != std::string::npos; from = at + 1) parts.push_back(text.substr(from, at - from));
  parts.push_back(text.substr(from));
  return parts;
}

TEST(SimScenario, CoversEveryModelVariantAndAccountKind) {
  const TSimWorld w = TestWorld();
  std::set<QString> ttypes, inputs;
  for (const TTrackerSpec &t : w.trackers) {
    ttypes.insert(t.ttype);
    inputs.insert(t.ttype + '/' + t.inputs);
  }
  for (const char *tt : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}) EXPECT_TRUE(ttypes.count(tt)) << tt;
  EXPECT_TRUE(inputs.count("6/25"));
  EXPECT_TRUE(inputs.count("8/23"));
  ASSERT_GE(w.companies.size(), 2u);
  EXPECT_EQ(w.companies[0].cmpactive, "1");
  EXPECT_TRUE(w.companies[1].cmpactive != "1" || !w.companies[1].cmpexpiredate.isEmpty());
  std::set<int> privs;
  bool expired = false, inactive = false;
  for (const TUser &u : w.companies[0].users) {
    privs.insert(u.upriv);
    inactive |= u.active != "1";
    int d, m, y;
    // Dates are day/month/year. Requiring all three numbers keeps d, m and y from being used unset
    // when the text is empty. Comparing with dateBase instead of the clock makes the result
    // independent of the day of the run.
    if (sscanf(u.expiredate.toLatin1().constData(), "%d/%d/%d", &d, &m, &y) == 3)
      expired |= QDate(y, m, d) < QDateTime::fromSecsSinceEpoch(w.params.dateBase).date();
  }
  EXPECT_EQ(privs, (std::set<int>{1, 2, 3, 4}));
  EXPECT_TRUE(expired);
  EXPECT_TRUE(inactive);
}

// Minimum field counts the decoders rely on, per model.
TEST(SimStatusText, EveryRecordHasTheModelsFieldsAndCodes) {
  const TSimWorld w = TestWorld();
  std::set<std::string> fleetEvents;
  for (const TTrackerSpec &t : w.trackers) {
    SCOPED_TRACE(t.ttype.toStdString() + "/" + t.inputs.toStdString());
    std::set<std::string> codes;
    for (const TRecord &r : Records(w, t, 4)) {
      const std::string &data = r.columns[7];
      // PX580 separates its fields with a bar, because its fifth field holds a pair joined by a
      // comma.
      const auto f = Split(data, t.model == TTrackerModel::PX580 ? '|' : ',');
      // Minimum sizes come first because indexing past the end is undefined. The code is field 1
      // for PX740, M7 and PX26, field 2 for LW452 and field 8 for PX580; ZR and GB3600 contribute
      // none.
      switch (t.model) {
        case TTrackerModel::ZR: ASSERT_GE(f.size(), 18u) << data; break;
        case TTrackerModel::PX740:
        case TTrackerModel::M7: ASSERT_GE(f.size(), 26u) << data; codes.insert(f[1]); break;
        case TTrackerModel::PX26: ASSERT_GE(f.size(), 18u) << data; codes.insert(f[1]); break;
        case TTrackerModel::LW452: ASSERT_GE(f.size(), 3u) << data; ASSERT_GE(f[1].size(), 2u); codes.insert(f[2]); break;
        case TTrackerModel::GB3600: ASSERT_GE(f.size(), 10u) << data; break;
        case TTrackerModel::PX580:
          ASSERT_GE(f.size(), 9u) << data;
          ASSERT_GE(f[3].size(), 16u) << data;
          ASSERT_EQ(Split(f[4], ',').size(), 2u) << data;
          codes.insert(f[8]);
          break;
      }
    }
    // Ignition on and off and routine reports in every vehicle's days.
    if (t.model == TTrackerModel::PX740 || t.model == TTrackerModel::M7 || t.model == TTrackerModel::PX26) {
      for (const char *c : {"2", "10", "35"}) EXPECT_TRUE(codes.count(c)) << c;
      fleetEvents.insert(codes.begin(), codes.end());
    }
    if (t.model == TTrackerModel::LW452) {
      EXPECT_TRUE(codes.count("80"));
    }
  }
  // Power cut and restore, GPS lost and regained, panic pressed and released somewhere in the fleet.
  for (const char *c : {"23", "22", "24", "25", "1", "9"}) EXPECT_TRUE(fleetEvents.count(c)) << c;
}

// Decoding each record with the program's decoder gives back the simulated states.
TEST(SimStatusText, ProgramDecoderReadsTheSimulatedStates) {
  const TSimWorld w = TestWorld();
  const TLangText noLang = [](QStringView, QStringView) { return QString(); };
  std::map<std::string, int> seen;
  for (const TTrackerSpec &t : w.trackers) {
    SCOPED_TRACE(t.ttype.toStdString() + "/" + t.inputs.toStdString());
    const TColumnDefs defs = BuildColumnDefs(t.model, noLang);
    TTrackingSearch search;
    search.TrType = t.ttype;
    search.Inputs = t.inputs;
    search.SpeedLimit = t.speedlimit;
    TGeofenceDic fences;
    // Ids are added to the search in the order of w.Geofences(t), the order in which the area cell
    // is expected to list names.
    for (const TGeofence &g : w.Geofences(t)) {
      fences.insert(QString::number(g.id), TGFObj{QString::number(g.id), g.name, g.DataText()});
      search.Geofences << QString::number(g.id);
    }
    TRecordDecoder decoder(search, defs, fences);
    // A model's text carries only some states; the others are left out of the comparison below.
    const uint32_t reported = ReportedStates(t.model);
    struct {
      TField field;
      uint32_t state;
      bool inverted;  // signal is "1" when the GPS loss state is off
    } const checks[] = {{TField::running, stRunning, false},   {TField::idling, stIdling, false},
                        {TField::overspeed, stOverspeed, false}, {TField::signal, stGpsLoss, true},
                        {TField::input1, stInput1, false},     {TField::input2, stInput2, false},
                        {TField::input3, stInput3, false},     {TField::input4, stInput4, false},
                        {TField::output1, stOutput1, false},   {TField::extpoweroff, stExtPowerOff, false}};
    // The decoder's external power result for one record is passed in with the next, so records
    // must be decoded in time order, starting from false for each tracker.
    bool extAbove = false;
    for (const TRecord &r : Records(w, t, 4)) {
      const std::string running = r.sample.speed > 0 ? "1" : "0";
      // The status text, column 7, goes in before the mileage, column 6; the running flag is
      // derived from the sampled speed.
      decoder.Decode({r.columns[1], r.columns[2], r.columns[3], r.columns[4], r.columns[5], r.columns[7], r.columns[6], running},
                     extAbove);
      extAbove = decoder.ExtPowerOff();
      for (const auto &c : checks) {
        if (!(reported & c.state)) continue;
        ASSERT_TRUE(defs.Has(c.field));
        const bool on = (r.states & c.state) != 0;
        const std::string_view cell = decoder.Cells()[defs.Col(c.field)];
        // With the GPS lost, on and inverted are both true, so signal must be 0; for the other
        // fields on means 1.
        ASSERT_EQ(cell, (on != c.inverted) ? "1" : "0") << "field " << int(c.field) << " at " << r.time << " in " << r.columns[7];
        // Counts the state bit, not the cell, so for signal it is the GPS loss that must occur.
        if (on) ++seen[std::to_string(int(c.field))];
      }
      // Geofence names in the area cell, in the company's order.
      QStringList inside;
      for (const TGeofence &g : w.Geofences(t))
        if (g.Contains(r.lat, r.lng)) inside << g.name;
      const std::string_view area = decoder.Cells()[defs.Col(TField::area)];
      ASSERT_EQ(QString::fromUtf8(area.data(), qsizetype(area.size())), inside.join(';'));
    }
  }
  // Every state occurred somewhere in four days of the fleet.
  for (const auto &c : {TField::running, TField::idling, TField::overspeed, TField::signal, TField::input1, TField::input2,
                        TField::input3, TField::input4, TField::output1, TField::extpoweroff})
    EXPECT_GT(seen[std::to_string(int(c))], 0) << "field " << int(c);
}

TEST(SimStatusText, SameSeedSameRecordsOtherSeedOthers) {
  const TSimWorld a = TestWorld(7), b = TestWorld(7), c = TestWorld(8);
  for (size_t i = 0; i < a.trackers.size(); ++i) {
    const auto ra = Records(a, a.trackers[i], 1), rb = Records(b, b.trackers[i], 1), rc = Records(c, c.trackers[i], 1);
    ASSERT_EQ(ra.size(), rb.size());
    for (size_t k = 0; k < ra.size(); ++k) ASSERT_EQ(ra[k].columns, rb[k].columns);
    // A different record count already proves a difference; otherwise the sizes are equal, so one
    // index serves both, and the loop stops at the first difference.
    bool differs = ra.size() != rc.size();
    for (size_t k = 0; !differs && k < ra.size(); ++k) differs = ra[k].columns != rc[k].columns;
    EXPECT_TRUE(differs);
  }
}

// Records stored with gm_id k + 1 at the start plus phase plus k intervals, the odometer never going back.
TEST(SimStatusText, RecordIdsTimesAndOdometerGrowInStep) {
  const TSimWorld w = TestWorld();
  for (const TTrackerSpec &t : w.trackers) {
    const auto recs = Records(w, t, 2);
    ASSERT_FALSE(recs.empty());
    for (size_t k = 0; k < recs.size(); ++k) {
      ASSERT_EQ(recs[k].gmId, int64_t(k) + 1);
      // With a 60 second interval the third record, k = 2, has id 3 and lies 120 seconds after the
      // first.
      ASSERT_EQ(recs[k].time, w.FirstRecordTime(t) + int64_t(k) * w.params.interval);
      if (k) {
        // Equal readings are allowed because a vehicle may stand still; the check after the loop
        // demands progress overall.
        ASSERT_GE(recs[k].odoKm, recs[k - 1].odoKm);
      }
    }
    EXPECT_GT(recs.back().odoKm, recs.front().odoKm);
  }
}

TEST(SimKeyFile, ProgramReadsTheCentralDirectoryBack) {
  QTemporaryDir dir;
  TServer server;
  server.host = QStringLiteral("127.0.0.1");
  server.port = 3307;
  server.user = QStringLiteral("svc");
  // The password contains an equals sign, a semicolon and a quote, to show that such characters
  // come back unchanged.
  server.password = QStringLiteral("p@ss=word;'x");
  const QString folder = dir.path() + '/';
  WriteKeyFile(folder, server, QStringLiteral("demo_central"));
  TSettingsFile settings(QDir(folder).filePath(SettingsKeys::FileName));
  EXPECT_EQ(settings.CentralKeyText().size(), 17);
  const TCentralParams p = LoadCentralParams(folder, settings);
  EXPECT_EQ(p.Host, "127.0.0.1:3307");
  EXPECT_EQ(p.Database, "demo_central");
  EXPECT_EQ(p.User, "svc");
  EXPECT_EQ(p.Password, server.password);
  // A second key file keeps the key text the folder already has.
  const QString keyText = settings.CentralKeyText();
  // Text enciphered earlier under the old key text would become unreadable if the second write
  // replaced that key text.
  WriteKeyFile(folder, server, QStringLiteral("other_central"));
  EXPECT_EQ(settings.CentralKeyText(), keyText);
  EXPECT_EQ(LoadCentralParams(folder, settings).Database, "other_central");
}

}  // namespace
}  // namespace vantrel::sim

namespace vantrel::sim {
namespace {

// "demo" must not reach the databases of "demo_x" (cmp_demo_x_...): prefixes are letters and digits.
TEST(SimPrefix, OnlyLettersAndDigitsBeforeAnyServerIsAsked) {
  // No host is set and port 1 is used, so the type of the exception tells how far a call got:
  // EInvalidName before any connection, EDatabaseError at connecting.
  TServer nowhere;
  nowhere.port = 1;
  EXPECT_THROW(DropWorld(nowhere, QStringLiteral("demo_x")), EInvalidName);
  EXPECT_THROW(DropWorld(nowhere, QStringLiteral("de`mo")), EInvalidName);
  TSeedOptions o;
  o.server = nowhere;
  o.params.prefix = QStringLiteral("a_b");
  EXPECT_THROW(Seed(o), EInvalidName);
  EXPECT_THROW(DropWorld(nowhere, QStringLiteral("demo2")), EDatabaseError);  // valid: fails only at connecting
}

}  // namespace
}  // namespace vantrel::sim
