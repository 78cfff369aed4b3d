#pragma once
// What the download window shows of a running transfer: the percentage and
// the speed since the previous progress event. 64-bit counts throughout.
#include <cstdint>

namespace vantrel {

class TTransferMeter {
 public:
  struct TReading {
    int percent = 0;             // 0..100; 0 while the total is unknown
    int64_t bytesPerSecond = 0;  // since the previous event
    int64_t received = 0;
  };
  // Start of a transfer of total bytes (0 or less: unknown) at nowMs.
  void Begin(int64_t total, uint64_t nowMs);
  // count bytes received by nowMs. A zero interval counts as 1 ms.
  TReading Work(int64_t count, uint64_t nowMs);

 private:
  int64_t FTotal = 0;
  int64_t FLastCount = 0;
  uint64_t FLastMs = 0;
};

}  // namespace vantrel
