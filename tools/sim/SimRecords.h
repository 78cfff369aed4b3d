#pragma once
// The records a tracker's device stores: one every interval seconds from the
// world's start plus the tracker's phase; record k (from 0) has gm_id k + 1.
// The status text follows the layout of the tracker's model.
#include <array>
#include <cstdint>
#include <string>

#include "SimDriving.h"

namespace vantrel::sim {

// States the ground truth follows, as bits of TRecord::states.
enum TState : uint32_t {
  stRunning = 1u << 0,
  stIdling = 1u << 1,
  stOverspeed = 1u << 2,
  stGpsLoss = 1u << 3,
  stInput1 = 1u << 4,   // panic button
  stInput2 = 1u << 5,   // ignition
  stInput3 = 1u << 6,   // cargo door
  stInput4 = 1u << 7,   // refrigeration
  stOutput1 = 1u << 8,  // immobiliser
  stExtPowerOff = 1u << 9,
};
inline constexpr int StateCount = 10;
// "running", "idling", "overspeed", "gpsloss", "input1".."input4", "output1", "extpoweroff".
const char *StateName(int bit);
// The states whose report column the model's decoding fills from this record.
uint32_t ReportedStates(TTrackerModel model);

struct TRecord {
  int64_t gmId = 0;
  int64_t time = 0;
  // The nine gps_ columns as stored: gm_id, gm_time, gm_lat, gm_lng, gm_speed, gm_ori, gm_mileage, gm_data, gm_lasttime.
  std::array<std::string, 9> columns;
  double odoKm = 0;          // the stored odometer value
  double lat = 0, lng = 0;   // the stored position
  uint32_t states = 0;
  TSample sample;
};

// Status texts of one model from the current and the previous sample (event
// codes mark changes). Stored form: the layout the record decoders read.
std::string StoredStatusText(const TTrackerSpec &t, const TSample &cur, const TSample &prev);
// The live-data host's form of the same text: where the live decoding reads
// raw bytes (PX580 GSM level, state code and analogue pair) or hexadecimal
// character codes (PX740 and M7 analogue field), they are written that way.
QString LiveStatusText(const TTrackerSpec &t, const TSample &cur, const TSample &prev);

class TRecordStream {
 public:
  TRecordStream(const TSimWorld &world, const TTrackerSpec &tracker);
  // Positions the stream before record index k (gm_id k + 1).
  void Seek(int64_t k);
  // The next record when its time is at most until.
  bool Next(int64_t until, TRecord &out);
  int64_t TimeOf(int64_t k) const { return FFirst + k * FInterval; }

 private:
  const TTrackerSpec &FTracker;
  TVehicleSim FSim;
  int64_t FFirst = 0, FInterval = 30, FNext = 0;
  TSample FPrev;
  bool FHavePrev = false;
};

}  // namespace vantrel::sim
