#pragma once
// The simulated tracking service's world: a city with depots and customers,
// companies with their users, collections, POIs and geofences, and the
// trackers with their vehicles' habits. Everything follows from the seed, the
// size options and the database prefix, so append and serve rebuild exactly
// the world that seed wrote.
#include <QString>
#include <cstdint>
#include <vector>

#include "records/Geofences.h"
#include "records/TrackerModels.h"

namespace vantrel::sim {

using vantrel::TGeoPoint;

// Metres between two points (haversine on a sphere of the mean earth radius).
double DistanceM(TGeoPoint a, TGeoPoint b);
// Initial bearing from a to b in whole degrees 0..359.
int BearingDeg(TGeoPoint a, TGeoPoint b);
// The point dx km east and dy km north of origin.
TGeoPoint OffsetKm(TGeoPoint origin, double dxKm, double dyKm);

struct TPlace {
  QString name;
  TGeoPoint pos;
  bool depot = false;
  bool underground = false;  // parking there loses the GPS fix
};

struct TGeofence {
  int id = 0;  // gf_id
  QString name;
  std::vector<TGeoPoint> points;
  QString trks;  // gf_trks
  // Even-odd ray casting with x = latitude, y = longitude, the rule the
  // program applies to stored records; written here on its own so that the
  // ground truth does not lean on the program's code.
  bool Contains(double lat, double lng) const;
  // "(lat,lng),(lat,lng),..."
  QString DataText() const;
};

struct TPoi {
  QString img, lat, lon, name, desc;
};

struct TCollection {
  int collid = 0;
  QString name, desc;
};

struct TUser {
  int uid = 0;
  QString uname, password, email;
  int umain = 0;
  int upriv = 1;
  QString timezone, createdate, expiredate, active, udbs;
  std::vector<TCollection> collections;
  std::vector<TPoi> pois;
};

struct TCompany {
  QString cmpname, cmpdbname, cmpactive, cmpexpiredate, cmphost;
  std::vector<TUser> users;
  std::vector<TGeofence> geofences;
};

struct TTrackerSpec {
  int index = 0;    // position in TSimWorld::trackers
  int company = 0;  // index in TSimWorld::companies
  TTrackerModel model = TTrackerModel::ZR;
  // Central trks columns.
  QString tid, ttype, inputs, vehiclereg, driver, owner, vehiclemodel, simno, simsr, unit, img, tdbs, dbhost, httphost,
      mileageInit, mileageReset, speedlimit, mileagelimit, trkexpiry, regexpiry, tusers, tcollections, provider,
      unitpassword, createdate, emails;
  int speedLimit = 90;
  // Habits of the vehicle.
  int homeDepot = 0;         // index in TSimWorld::places
  int shiftStartMin = 420;   // local minutes after midnight
  int restDay = 5;           // day of the week (1 Monday .. 7 Sunday) without work, 0 = works every day
  double aggression = 0.5;   // 0 careful .. 1 speeds on highways
  bool reefer = false;       // input 4 on while working
  bool immobilizer = false;  // output 1 on while parked for the night
  double odoStartKm = 0;     // device odometer at the world's start
  int phase = 0;             // seconds added to the record clock
};

// The values seed stores in the central database; later commands rebuild the same world from them.
struct TSimParams {
  uint64_t seed = 1;
  int trackers = 12;    // trackers of the main company
  int interval = 30;    // seconds between records
  int64_t start = 0;    // the world's start: the first record time before the tracker's phase
  int64_t dateBase = 0; // the seed's end: expiry dates are relative to it
  QString prefix = QStringLiteral("demo");  // namespace of every database name: letters and digits
  QString dbHost;       // host (may carry ":port") the dbhosts rows name
  QString dbUser, dbPassword;
  int livePort = 18790; // live-data host port the httphosts row names
};

struct TSimWorld {
  TSimParams params;
  int tzOffset = 4 * 3600;  // local time of the city (whole hours)
  TGeoPoint center;
  std::vector<TPlace> places;
  std::vector<TCompany> companies;
  std::vector<TTrackerSpec> trackers;

  static TSimWorld Build(const TSimParams &params);
  QString CentralDatabase() const;  // prefix + "_central"
  int64_t FirstRecordTime(const TTrackerSpec &t) const { return params.start + t.phase; }
  const TTrackerSpec *TrackerByUnit(const QString &unit) const;
  // Geofences of the tracker's company.
  const std::vector<TGeofence> &Geofences(const TTrackerSpec &t) const { return companies[static_cast<size_t>(t.company)].geofences; }
};

// The demo account that the README names.
inline constexpr const char *DemoCompany = "Falcon Logistics";
inline constexpr const char *DemoUser = "admin";
inline constexpr const char *DemoPassword = "demo";

// "dd/MM/yyyy" of the local date of a time.
QString DayMonthYear(int64_t unixSeconds, int tzOffset);

}  // namespace vantrel::sim
