#pragma once
// Cuts long work on the user-interface thread into slices that each fit a
// time budget, so every pass of the event loop stays within a frame whatever
// the machine's speed. The work goes in pieces of items (points of a path,
// rows of a list); each piece is sized from the cost per item measured so
// far, to fill what is left of the slice, and a slice ends once its time is
// spent.
#include <QtGlobal>
#include <functional>

namespace vantrel {

class TTimeSlicer {
 public:
  // A monotonic clock in nanoseconds (steady_clock unless a test gives its own).
  using TClock = std::function<qint64()>;

  // budgetNs: a slice's time; firstPiece: the first piece's items, before
  // anything is measured; maxPiece: the most items of any piece.
  TTimeSlicer(qint64 budgetNs, int firstPiece, int maxPiece, TClock clock = {});

  // A new slice begins now.
  void StartSlice();
  // Whether the slice has time for another piece.
  bool TimeLeft() const;
  // Items for the next piece: at least 1, at most maxPiece.
  int NextPiece() const;
  // A piece of items is done (its time taken from the clock since the last
  // piece or the slice's start).
  void PieceDone(int items);

 private:
  qint64 Remaining() const;

  qint64 FBudgetNs;
  int FFirstPiece, FMaxPiece;
  TClock FClock;
  qint64 FSliceStart = 0, FLastMark = 0;
  bool FMeasured = false;  // a piece of items has been timed
  double FNsPerItem = 0;
};

}  // namespace vantrel
