/*
 * Defines the process-wide objects declared in SharedModel.h; the database and connection pointers
 * start out null and must be filled before anything dereferences them.
 */
#include "storage/SharedModel.h"

#include "storage/TConfigDatabase.h"
#include "storage/TConnection.h"

namespace vantrel {

TSettings AppSettings;
std::unique_ptr<TConfigDatabase> ConfigDatabase;
std::unique_ptr<TConnection> InfoConnection;
std::unique_ptr<TConnection> CentralConnection;
TMDDic<QString, TTrackerObj> TrackersDic;
TMDDic<QString, TGFObj> GeoFencesDic;
TMDDic<QString, TPOIObj> PoisDic;
TMDDic<QString, THostObj> HostsDic;
TMDDic<QString, QString> LastUpdatesDic;

}  // namespace vantrel
