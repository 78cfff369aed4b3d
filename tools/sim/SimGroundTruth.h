#pragma once
// What was simulated, per tracker, in the terms the reports use: for every
// state (running, idling, overspeed, GPS loss, inputs, output, external power
// off, inside each geofence) the periods during which it held. A period starts
// at the first record in the state and ends at the first record out of it (or
// at the last record); its distance is the odometer difference between those
// two records. Written as JSON so tests can compare reports with what really
// happened instead of with the code that made them.
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "SimRecords.h"

namespace vantrel::sim {

struct TPeriod {
  int64_t start = 0, end = 0;
  double distanceKm = 0;
};

struct TStateTruth {
  std::string name;  // a state name, or "geofence:" + geofence name
  std::vector<TPeriod> periods;
  int64_t onSeconds() const;
};

struct TTrackerTruth {
  const TTrackerSpec *tracker = nullptr;
  int64_t records = 0, firstId = 0, lastId = 0, firstTime = 0, lastTime = 0;
  double odoStart = 0, odoEnd = 0;
  double drivenKm = 0;  // sum of the distances between consecutive stored positions while moving
  std::vector<TStateTruth> states;
};

// Follows one tracker's records in order.
class TTruthBuilder {
 public:
  TTruthBuilder(const TSimWorld &world, const TTrackerSpec &tracker);
  void Add(const TRecord &r);
  TTrackerTruth Finish();

 private:
  struct TOpen {
    bool on = false;
    int64_t start = 0;
    double odo = 0;
  };
  void Step(size_t i, bool on, const TRecord &r);
  const std::vector<TGeofence> &FFences;
  TTrackerTruth FTruth;
  std::vector<int> FBits;  // state bit per entry of FTruth.states (-1 for geofences)
  std::vector<TOpen> FOpen;
  double FLastLat = 0, FLastLng = 0, FLastOdo = 0;
  bool FAny = false;
};

// JSON text of the whole world's truth: {"seed":..,"interval":..,"trackers":[...]}.
std::string GroundTruthJson(const TSimWorld &world, const std::vector<TTrackerTruth> &trackers);
void WriteGroundTruth(const QString &path, const TSimWorld &world, const std::vector<TTrackerTruth> &trackers);

}  // namespace vantrel::sim
