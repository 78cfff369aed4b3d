/*
 * Turns running byte counts into a percentage and a speed, measured against the count and time
 * kept from the previous call.
 */
#include "update/TTransferMeter.h"

#include <algorithm>

namespace vantrel {

void TTransferMeter::Begin(int64_t total, uint64_t nowMs) {
  FTotal = total;
  FLastCount = 0;
  FLastMs = nowMs;
}

TTransferMeter::TReading TTransferMeter::Work(int64_t count, uint64_t nowMs) {
  TReading r;
  r.received = count;
  const uint64_t elapsed = std::max<uint64_t>(nowMs - FLastMs, 1);  // unsigned: wrap-safe
  if (FTotal > 0) r.percent = int(std::clamp<int64_t>(count * 100 / FTotal, 0, 100));
  // From 1000 to 3000 bytes in 500 ms gives 2000 * 1000 / 500 = 4000 bytes per second.
  r.bytesPerSecond = std::max<int64_t>(count - FLastCount, 0) * 1000 / int64_t(elapsed);
  FLastCount = count;
  FLastMs = nowMs;
  return r;
}

}  // namespace vantrel
