/*
 * Condenses one tracker's records into periods per state and writes the result as JSON. A
 * TTruthBuilder takes the records in time order through Add, which lets Step open and close
 * periods, and Finish closes what is still open after the last record. FTruth.states, FBits and
 * FOpen are parallel lists with device states first and geofences after them, and Add depends on
 * that order.
 */
#include "SimGroundTruth.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonValue>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace vantrel::sim {

namespace {

// The text is wrapped in a one-element array, giving ["abc"], and the first and last bytes are cut
// off to leave the quoted string.
std::string Quoted(const QString &s) {
  // Let Qt escape the text as JSON.
  const QByteArray json = QJsonDocument::fromVariant(QVariantList{s}).toJson(QJsonDocument::Compact);
  return std::string(json.constData() + 1, size_t(json.size() - 2));
}
std::string Km(double v) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

}  // namespace

int64_t TStateTruth::onSeconds() const {
  int64_t s = 0;
  for (const TPeriod &p : periods) s += p.end - p.start;
  return s;
}

// The result keeps a pointer to the tracker, so the tracker must outlive it. States the model does
// not report get no entry at all, which differs from an entry without periods.
TTruthBuilder::TTruthBuilder(const TSimWorld &world, const TTrackerSpec &tracker) : FFences(world.Geofences(tracker)) {
  FTruth.tracker = &tracker;
  const uint32_t reported = ReportedStates(tracker.model);
  for (int bit = 0; bit < StateCount; ++bit)
    if (reported & (1u << bit)) {
      FTruth.states.push_back({StateName(bit), {}});
      FBits.push_back(bit);
    }
  for (const TGeofence &g : FFences) {
    FTruth.states.push_back({"geofence:" + g.name.toStdString(), {}});
    FBits.push_back(-1);
  }
  FOpen.resize(FTruth.states.size());
}

// Acts only on changes. Records on at 100 and 160 and off at 220 give one period from 100 to 220,
// with the distance taken from the odometers at those two ends.
void TTruthBuilder::Step(size_t i, bool on, const TRecord &r) {
  TOpen &o = FOpen[i];
  if (on && !o.on) {
    o = {true, r.time, r.odoKm};
  } else if (!on && o.on) {
    FTruth.states[i].periods.push_back({o.start, r.time, std::fabs(r.odoKm - o.odo)});
    o.on = false;
  }
}

void TTruthBuilder::Add(const TRecord &r) {
  if (!FAny) {
    FTruth.firstId = r.gmId;
    FTruth.firstTime = r.time;
    FTruth.odoStart = r.odoKm;
  } else if (r.sample.speed > 0 && r.lat != 0 && FLastLat != 0) {
    FTruth.drivenKm += DistanceM({FLastLat, FLastLng}, {r.lat, r.lng}) / 1000.0;
  }
  FAny = true;
  ++FTruth.records;
  FTruth.lastId = r.gmId;
  FTruth.lastTime = r.time;
  FTruth.odoEnd = r.odoKm;
  FLastLat = r.lat;
  FLastLng = r.lng;
  FLastOdo = r.odoKm;
  // Advances only on geofence entries, which keeps it in step with FFences because the constructor
  // appended them in the same order.
  size_t fence = 0;
  for (size_t i = 0; i < FBits.size(); ++i) {
    const bool on = FBits[i] >= 0 ? (r.states & (1u << FBits[i])) != 0
                                  : FFences[fence++].Contains(r.lat, r.lng);
    Step(i, on, r);
  }
}

// A state first seen in the last record gets a period of zero length. Clearing the open flags
// means a second call adds no periods.
TTrackerTruth TTruthBuilder::Finish() {
  // A state still on lasts to the last record.
  for (size_t i = 0; i < FOpen.size(); ++i)
    if (FOpen[i].on) {
      FTruth.states[i].periods.push_back({FOpen[i].start, FTruth.lastTime, std::fabs(FLastOdo - FOpen[i].odo)});
      FOpen[i].on = false;
    }
  return FTruth;
}

// Reads each entry's tracker pointer and uses its company number as an index into world.companies,
// so both must belong to this world.
std::string GroundTruthJson(const TSimWorld &world, const std::vector<TTrackerTruth> &trackers) {
  std::string out;
  out.reserve(1 << 20);
  out += "{\"seed\":" + std::to_string(world.params.seed) + ",\"interval\":" + std::to_string(world.params.interval) +
         ",\"start\":" + std::to_string(world.params.start) + ",\"prefix\":" + Quoted(world.params.prefix) +
         ",\"timeZoneOffset\":" + std::to_string(world.tzOffset) + ",\"trackers\":[";
  for (size_t ti = 0; ti < trackers.size(); ++ti) {
    const TTrackerTruth &tt = trackers[ti];
    const TTrackerSpec &t = *tt.tracker;
    if (ti) out += ',';
    out += "\n{\"tid\":" + Quoted(t.tid) + ",\"unit\":" + Quoted(t.unit) + ",\"ttype\":" + Quoted(t.ttype) +
           ",\"model\":" + Quoted(TrackerTypes()[int(t.model)]) + ",\"inputs\":" + Quoted(t.inputs) +
           ",\"db\":" + Quoted(t.tdbs) + ",\"company\":" + Quoted(world.companies[size_t(t.company)].cmpname) +
           ",\"speedlimit\":" + std::to_string(t.speedLimit) + ",\"records\":" + std::to_string(tt.records) +
           ",\"firstId\":" + std::to_string(tt.firstId) + ",\"lastId\":" + std::to_string(tt.lastId) +
           ",\"firstTime\":" + std::to_string(tt.firstTime) + ",\"lastTime\":" + std::to_string(tt.lastTime) +
           ",\"odometerStart\":" + Km(tt.odoStart) + ",\"odometerEnd\":" + Km(tt.odoEnd) +
           ",\"drivenKm\":" + Km(tt.drivenKm) + ",\"states\":{";
    for (size_t si = 0; si < tt.states.size(); ++si) {
      const TStateTruth &s = tt.states[si];
      if (si) out += ',';
      out += "\n " + Quoted(QString::fromStdString(s.name)) + ":{\"onSeconds\":" + std::to_string(s.onSeconds()) +
             ",\"count\":" + std::to_string(s.periods.size()) + ",\"periods\":[";
      for (size_t pi = 0; pi < s.periods.size(); ++pi) {
        const TPeriod &p = s.periods[pi];
        if (pi) out += ',';
        out += '[' + std::to_string(p.start) + ',' + std::to_string(p.end) + ',' + Km(p.distanceKm) + ']';
      }
      out += "]}";
    }
    out += "}}";
  }
  out += "\n]}\n";
  return out;
}

// Opening truncates the file, so its former contents are gone even when the write then fails. A
// short write throws like a failed open.
void WriteGroundTruth(const QString &path, const TSimWorld &world, const std::vector<TTrackerTruth> &trackers) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw std::runtime_error(("cannot write " + path + ": " + f.errorString()).toStdString());
  const std::string json = GroundTruthJson(world, trackers);
  if (f.write(json.data(), qint64(json.size())) != qint64(json.size()))
    throw std::runtime_error(("cannot write " + path + ": " + f.errorString()).toStdString());
}

}  // namespace vantrel::sim
