#pragma once
// Simulated driving of one vehicle. Each local day is planned from the seed,
// the tracker and the day number alone (night parking at the depot, warm-up,
// trips to customers with traffic stops, idling, parking, sometimes in an
// underground car park without GPS, power cuts at night, a panic button
// now and then), so the vehicle's state at any moment can be computed without
// replaying the past: seed, append and serve agree on every record.
#include <cstdint>
#include <map>
#include <vector>

#include "SimRandom.h"
#include "SimWorld.h"

namespace vantrel::sim {

// What the vehicle and its device are doing at one moment.
struct TSample {
  int64_t time = 0;
  TGeoPoint pos;    // true position (kept at the last fix while the fix is lost)
  int speed = 0;    // km/h as the device reports it, whole numbers; 0 when standing
  int heading = 0;  // degrees 0..359
  bool ignition = false;  // engine on (input 2)
  bool fix = true;        // GPS fix
  bool sos = false;       // panic button (input 1)
  bool door = false;      // cargo door open (input 3)
  bool reefer = false;    // refrigeration running (input 4)
  bool immobilized = false;  // immobiliser relay (output 1)
  bool powerCut = false;     // external power disconnected
  double odoKm = 0;          // device odometer
  int analogRaw = 0;         // fuel sensor, 0..2047
  int sats = 0, gsm = 0;
  int hdopTenths = 10;
};

class TVehicleSim {
 public:
  TVehicleSim(const TSimWorld &world, const TTrackerSpec &tracker);
  TSample At(int64_t t);
  // Local day number of a time (days since 1970-01-01 in the city's time).
  int64_t DayOf(int64_t t) const;

 private:
  struct TLeg {
    TGeoPoint a, b;
    double km = 0;
    double kmh = 0;
    int heading = 0;
  };
  struct TRoute {
    std::vector<TLeg> legs;
    std::vector<double> cumKm, cumSec;  // at the start of each leg, plus the end
  };
  enum class TKind { Park, Idle, Drive };
  struct TActivity {
    TKind kind = TKind::Park;
    int64_t start = 0, end = 0;
    TGeoPoint at;          // park / idle position
    int heading = 0;
    int route = -1;        // drive: index into routes
    double d0 = 0, d1 = 0; // drive: km along the route
    double odoStart = 0;   // km driven since the day's start
    bool night = false;    // parked for the night (immobiliser on)
    bool noFix = false;    // underground
    bool working = false;  // within the shift (refrigeration on)
    int64_t doorUntil = 0; // park: cargo door open until then
  };
  struct TPlan {
    std::vector<TActivity> acts;
    std::vector<TRoute> routes;
    double distanceKm = 0;
    int64_t cutStart = 0, cutEnd = 0;  // power cut (empty when equal)
    int64_t sosStart = 0, sosEnd = 0;  // panic button held
  };

  TPlan MakePlan(int64_t day) const;
  const TPlan &Plan(int64_t day);
  double OdoAtDayStart(int64_t day);
  TRoute MakeRoute(TGeoPoint a, TGeoPoint b, TRng &rng) const;
  static double SecondsAt(const TRoute &r, double km);
  static double KmAt(const TRoute &r, double sec, int &leg);

  const TSimWorld &FWorld;
  const TTrackerSpec &FTracker;
  int64_t FFirstDay = 0;
  std::map<int64_t, TPlan> FPlans;    // a few recent days
  std::vector<double> FOdoDayStart;   // from FFirstDay on
};

}  // namespace vantrel::sim
