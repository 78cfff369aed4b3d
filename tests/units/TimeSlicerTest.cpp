// The slicer that cuts long work into slices of a time budget, on a clock the
// test moves: pieces fill what is left of a slice at the pace measured so far,
// a slice ends when its time is spent, and the bounds hold.
#include <gtest/gtest.h>

#include <vector>

#include "Units/TTimeSlicer.h"

namespace vantrel {
namespace {

constexpr qint64 Ms = 1000000;

// Runs slices of work whose items cost costNs(item) each, until total items
// are done; returns the items of each piece, a slice ending with 0.
std::vector<int> Cuts(TTimeSlicer &slicer, qint64 &now, int total, const std::function<qint64(int)> &costNs) {
  std::vector<int> cuts;
  int done = 0;
  while (done < total) {
    slicer.StartSlice();
    while (done < total && slicer.TimeLeft()) {
      const int piece = std::min(slicer.NextPiece(), total - done);
      for (int i = 0; i < piece; ++i) now += costNs(done + i);
      done += piece;
      slicer.PieceDone(piece);
      cuts.push_back(piece);
    }
    cuts.push_back(0);
  }
  return cuts;
}

TEST(TimeSlicer, PiecesFillTheSliceAtTheMeasuredPace) {
  qint64 now = 0;
  TTimeSlicer slicer(4 * Ms, 100, 100000, [&now] { return now; });
  // 10 µs an item: the first piece (100 items) takes 1 ms, the next fills
  // the 3 ms left; every later slice takes 4 ms worth in one piece.
  EXPECT_EQ(Cuts(slicer, now, 1500, [](int) { return 10000; }), (std::vector<int>{100, 300, 0, 400, 0, 400, 0, 300, 0}));
}

TEST(TimeSlicer, AChangeOfPaceIsFollowed) {
  qint64 now = 0;
  TTimeSlicer slicer(4 * Ms, 100, 100000, [&now] { return now; });
  // Items turn ten times dearer after the first 400: the slice that meets
  // them overruns, and the next ones hold their budget again.
  const std::vector<int> cuts = Cuts(slicer, now, 2000, [](int i) { return i < 400 ? 10000 : 100000; });
  std::vector<qint64> sliceNs;
  qint64 ns = 0;
  int at = 0;
  for (const int piece : cuts) {
    if (piece == 0) {
      sliceNs.push_back(ns);
      ns = 0;
      continue;
    }
    for (int i = 0; i < piece; ++i, ++at) ns += at < 400 ? 10000 : 100000;
  }
  ASSERT_GE(sliceNs.size(), 4u);
  EXPECT_GT(sliceNs[1], 4 * Ms) << "the change of pace is not known before it is met";
  for (size_t s = 2; s < sliceNs.size(); ++s) {
    EXPECT_LE(sliceNs[s], 4 * Ms) << "slice " << s;
    if (s + 1 < sliceNs.size()) EXPECT_GE(sliceNs[s], 3 * Ms) << "slice " << s << " leaves time unused";
  }
}

TEST(TimeSlicer, PiecesStayWithinTheirBounds) {
  struct TCase {
    qint64 itemNs;
    int first, max;
    int expectedFirst, expectedSecond;
  } const cases[] = {
      {0, 50, 400, 50, 400},         // free items: the largest piece
      {1, 50, 400, 50, 400},         // nearly free: capped by the largest piece
      {10 * Ms, 50, 400, 50, 1},     // the first piece overran: one item at a time
      {10000, 1000, 200, 200, 200},  // the first piece is capped too
  };
  for (const TCase &c : cases) {
    qint64 now = 0;
    TTimeSlicer slicer(4 * Ms, c.first, c.max, [&now] { return now; });
    const int first = slicer.NextPiece();
    now += c.itemNs * first;
    slicer.PieceDone(first);
    slicer.StartSlice();
    EXPECT_EQ(first, c.expectedFirst) << c.itemNs;
    EXPECT_EQ(slicer.NextPiece(), c.expectedSecond) << c.itemNs;
  }
}

TEST(TimeSlicer, ASliceEndsOnceItsTimeIsSpent) {
  qint64 now = 0;
  TTimeSlicer slicer(4 * Ms, 10, 1000, [&now] { return now; });
  EXPECT_TRUE(slicer.TimeLeft());
  now += 4 * Ms - 1;
  EXPECT_TRUE(slicer.TimeLeft());
  now += 1;
  EXPECT_FALSE(slicer.TimeLeft());
  slicer.StartSlice();
  EXPECT_TRUE(slicer.TimeLeft()) << "a new slice has the whole budget";
}

}  // namespace
}  // namespace vantrel
