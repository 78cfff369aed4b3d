#pragma once
// Criteria of one record load: which tracker database, span, speed range,
// geofences to mark and the alarm filter.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "records/TrackerModels.h"

namespace vantrel {

// A three-state alarm item: the column must be "0", must be "1", or may be anything.
enum class TCheckState { Unchecked = 0, Checked = 1, Grayed = 2 };

struct TZRAlarm {
  TCheckState VALID = TCheckState::Grayed, Input1 = TCheckState::Grayed, Input2 = TCheckState::Grayed,
              Input3 = TCheckState::Grayed, Input4 = TCheckState::Grayed, Output1 = TCheckState::Grayed;
};
struct TPX740Alarm {
  TCheckState VALID = TCheckState::Grayed, Input1 = TCheckState::Grayed, Input2 = TCheckState::Grayed,
              Output1 = TCheckState::Grayed;
};
struct TPX580Alarm {
  TCheckState VALID = TCheckState::Grayed, Input1 = TCheckState::Grayed, Input2 = TCheckState::Grayed,
              Input3 = TCheckState::Grayed, Input4 = TCheckState::Grayed, Input5 = TCheckState::Grayed,
              Output1 = TCheckState::Grayed, Output2 = TCheckState::Grayed, Output3 = TCheckState::Grayed,
              Output4 = TCheckState::Grayed, Output5 = TCheckState::Grayed;
};
struct TPX26Alarm {
  TCheckState VALID = TCheckState::Grayed, Input1 = TCheckState::Grayed, Input2 = TCheckState::Grayed;
};
struct TM7Alarm {
  TCheckState VALID = TCheckState::Grayed, Input1 = TCheckState::Grayed, Input2 = TCheckState::Grayed,
              Input3 = TCheckState::Grayed, Output1 = TCheckState::Grayed, Output2 = TCheckState::Grayed,
              Output3 = TCheckState::Grayed;
};
struct TLW452Alarm {
  TCheckState VALID = TCheckState::Grayed, Input1 = TCheckState::Grayed, Input2 = TCheckState::Grayed,
              Output1 = TCheckState::Grayed;
};
struct TGB3600Alarm {
  TCheckState VALID = TCheckState::Grayed, Input1 = TCheckState::Grayed, Input2 = TCheckState::Grayed,
              Input3 = TCheckState::Grayed, Output1 = TCheckState::Grayed, Output2 = TCheckState::Grayed;
};

struct TTrackingSearch {
  QString id;          // tracker id
  QString UnitID;
  QString VehicleReg;
  QString TrType;      // ttype code, selects the decoding
  QString Driver;
  QString SpeedLimit;  // a number; faster records are marked as overspeed
  QString MileageInit;
  QString Inputs;      // input wiring variant: "", "23" (M7) or "25" (PX580)
  QString Image;
  QString Path;        // account folder of the data folder
  QString DB;          // record database file name
  int count = 0;       // data rows already in the grid
  int64_t FromDate = 0, ToDate = 0;  // record-time seconds
  int TimeZone = 0;
  bool ExcludeUncorrectData = false;
  bool AlarmsOnly = false;
  bool TimeAndDateSearch = false;
  bool SpeedSearch = false;
  int AlarmOnlyIndex = 0;
  TZRAlarm ZRAlarm;
  TPX740Alarm PX740Alarm;
  TPX580Alarm PX580Alarm;
  TPX26Alarm PX26Alarm;
  TM7Alarm M7Alarm;
  TLW452Alarm LW452Alarm;
  TGB3600Alarm GB3600Alarm;
  int SpeedFrom = 0, SpeedTo = 0;
  QStringList Geofences;  // gid values

  // The state of item k (record field order) of a model's alarm record.
  TCheckState AlarmState(TTrackerModel model, int k) const;
  void SetAlarmState(TTrackerModel model, int k, TCheckState state);
};

}  // namespace vantrel
