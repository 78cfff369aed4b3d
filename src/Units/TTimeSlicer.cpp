#include "Units/TTimeSlicer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vantrel {

TTimeSlicer::TTimeSlicer(qint64 budgetNs, int firstPiece, int maxPiece, TClock clock)
    : FBudgetNs(std::max<qint64>(budgetNs, 1)),
      FFirstPiece(std::max(firstPiece, 1)),
      FMaxPiece(std::max(maxPiece, 1)),
      FClock(clock ? std::move(clock) : TClock([] {
        return qint64(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
      })) {
  StartSlice();
}

void TTimeSlicer::StartSlice() {
  FSliceStart = FLastMark = FClock();
}

qint64 TTimeSlicer::Remaining() const { return FBudgetNs - (FClock() - FSliceStart); }

bool TTimeSlicer::TimeLeft() const { return Remaining() > 0; }

int TTimeSlicer::NextPiece() const {
  if (!FMeasured) return std::min(FFirstPiece, FMaxPiece);
  if (FNsPerItem <= 0) return FMaxPiece;
  const double fits = double(std::max<qint64>(Remaining(), 0)) / FNsPerItem;
  return int(std::clamp(std::floor(fits), 1.0, double(FMaxPiece)));
}

void TTimeSlicer::PieceDone(int items) {
  const qint64 now = FClock();
  if (items > 0) {
    const double perItem = double(now - FLastMark) / items;
    // A slower pace is taken at once (the next slice must not overrun too); a
    // quicker one half-way per piece, so one lucky piece does not make the next too large.
    FNsPerItem = !FMeasured || perItem > FNsPerItem ? perItem : 0.5 * FNsPerItem + 0.5 * perItem;
    FMeasured = true;
  }
  FLastMark = now;
}

}  // namespace vantrel
