#pragma once
// Creating, changing and deleting the account's POIs and geofences: the
// stored account is checked against the service first, then the company
// database is written and then the local account database, each value bound,
// rows found by id. Runs on the calling thread with its own connections, so
// the editors call it from a worker.
#include <QString>
#include <memory>

#include "storage/SharedModel.h"
#include "sync/AccountRights.h"

namespace vantrel {

class TConnection;

inline constexpr int GeofenceDataLimit = 5000;  // a path text this long or longer is not stored
inline constexpr int PoiImageCount = 21;       // image numbers 0..20

struct TPoiValues {
  QString id;  // pid / poi_id; empty for a new POI
  QString name, lat, lon, img, desc;
};
struct TGeofenceValues {
  QString id;  // gid / gf_id; empty for a new geofence
  QString name, data;
};

// Why values cannot be saved (empty when they can): checked before anything
// is asked of the service.
QString PoiValuesProblem(const TPoiValues &v);
QString GeofenceValuesProblem(const TGeofenceValues &v);

struct TEditOutcome {
  bool Done = false;
  QString Message;  // why nothing was written, or what failed
  QString Id;       // the item's id after a save (the company database's for a new one)
};

class TMapItemStore {
 public:
  // infoPath: the account's local database (holds gf and pois_<udbs>).
  TMapItemStore(TRightsRequest rights, QString infoPath);
  TEditOutcome SavePoi(const TPoiValues &v);
  TEditOutcome DeletePoi(const QString &id);
  TEditOutcome SaveGeofence(const TGeofenceValues &v);
  TEditOutcome DeleteGeofence(const QString &id);

 private:
  struct TCompany;
  // The account check, then the company database; nothing (and why) when refused.
  std::unique_ptr<TCompany> OpenCompany(QString &refusal);
  // Runs one local statement in a transaction that is rolled back on failure.
  void WriteLocal(const QString &sql, const TParams &params);
  // Maps the exceptions of one edit to an outcome.
  template <typename Edit>
  TEditOutcome Guarded(Edit &&edit);

  TRightsRequest FRights;
  QString FInfoPath;
};

}  // namespace vantrel
