#pragma once
// Process-wide objects every window and worker shares: the settings record,
// the account's dictionaries and their record types.
#include <QString>
#include <atomic>
#include <memory>

#include "storage/MDThreadSafe.h"

namespace vantrel {

// The signed-in account: the company's database host, the company row of the
// central directory and the user's row of the company's user table.
struct TActiveUser {
  int LoginValid = 0;
  QString HostIP, HostUser, HostPass;
  QString cmphost, cmpdbname, cmpactive, cmpexpiredate;
  QString id, name, pass, email, main, priv, TimeZone, createdate, expiredate, active, DB;
};

struct TSettings {
  QString Server;
  int Port = 3306;
  QString Database;
  QString UserName;
  QString Password;
  QString ProxyServer, ProxyPort, ProxyUserName, ProxyPassword;
  QString Path;       // account folder
  int TimeZone = 0;   // offset in seconds added to record times before they are shown
  std::atomic<bool> StopSync{false};
  std::atomic<bool> SyncWork{false};
  bool RightToLeft = false;  // reading direction of the chosen language
  QString Language;
  QString updateURL;
  TActiveUser ActiveUser;
  bool SyncAble = false;
  QString AppPath;  // program folder, with a trailing "/"
  int MapMode = 0;  // what the map shows: 0 idle, 1 live tracking, 2 tracking replay
};

extern TSettings AppSettings;

struct TTrackerObj {
  QString id, UnitID, drivername, VehicleReg, ownername, model, users, Collections, ttype, simno, simsr, img, DB,
      dbhost, httphost, MileageInit, mileage, mileagereset, SpeedLimit, mileagelimit, trkexpiry, regexpiry, Inputs;
};
struct TGFObj {
  QString id, name, data;
};
struct TPOIObj {
  QString id, name, lat, lon, img, desc;
};
struct THostObj {
  QString id, Ip, Port;
};

// Selector of a dictionary reload.
enum class TModules { mAll, mTrackers, mUsers, mGeoFences, mPois, mHosts, mLastUpdate };

enum class TOperationType { otNew, otEdit, otDelete };

// A grid column: position, caption and whether it is shown.
struct TFieldRecord {
  int col = 0;
  QString lbl;
  bool visible = true;
};

class TConnection;
class TConfigDatabase;

// The main thread's connections; worker threads open their own. The
// configuration database's connection is ConfigDatabase->Connection().
extern std::unique_ptr<TConfigDatabase> ConfigDatabase;
extern std::unique_ptr<TConnection> InfoConnection;     // account folder + "/info"
extern std::unique_ptr<TConnection> CentralConnection;  // central company directory

extern TMDDic<QString, TTrackerObj> TrackersDic;
extern TMDDic<QString, TGFObj> GeoFencesDic;
extern TMDDic<QString, TPOIObj> PoisDic;
extern TMDDic<QString, THostObj> HostsDic;
extern TMDDic<QString, QString> LastUpdatesDic;

}  // namespace vantrel
