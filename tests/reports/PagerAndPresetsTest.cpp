// The pager arithmetic of historical tabs and the date presets of the search
// window at fixed "now" values.
#include <gtest/gtest.h>

#include "reports/DatePresets.h"
#include "reports/TDataPager.h"

using namespace vantrel;

namespace {

// A snapshot of what the pager shows, with record numbers counted from 1. The defaulted comparison
// covers all six fields, so one EXPECT_EQ checks the whole state.
struct TView {
  int from, to, page, pages;
  bool firstPrev, nextLast;
  bool operator==(const TView &) const = default;
};
// Lets gtest print a readable state when a case fails. It has to stay in the same namespace as
// TView to be found.
std::ostream &operator<<(std::ostream &os, const TView &v) {
  return os << v.from << "-" << v.to << " page " << v.page << "/" << v.pages << " firstPrev " << v.firstPrev
            << " nextLast " << v.nextLast;
}
// Filled by position, so the order here must follow the fields of TView; a swap between the
// integers would still compile.
TView View(const TDataPager &p) {
  return {p.FromRecord, p.ToRecord, p.Page, p.ToPage, p.FirstPrevEnabled, p.NextLastEnabled};
}

enum class TStep { First, Prev, Next, Last, Limit, GoTo };
// Limit and GoTo read arg, the other steps ignore it. It is text because the page box takes
// whatever the user types.
struct TPress {
  TStep step;
  QString arg;  // page size or typed text
};

struct TPagerCase {
  const char *name;
  int rows, limit;
  std::vector<TPress> presses;
  TView expected;
};

}  // namespace

TEST(Pager, Sequences) {
  // Page n starts at record (n - 1) * limit + 1 and the last page may be short: 25 rows by 10 end
  // with 21 to 25. A typed number outside the pages, 0 and -1 included, goes to the last page,
  // while empty or non-numeric text goes to the first. A new page size returns to page 1. Without
  // rows the view is 1 to 0 on page 1 of 0, with all buttons off.
  const TPagerCase cases[] = {
      {"25/10 start", 25, 10, {}, {1, 10, 1, 3, false, true}},
      {"25/10 last", 25, 10, {{TStep::Last, ""}}, {21, 25, 3, 3, true, false}},
      {"25/10 next", 25, 10, {{TStep::Next, ""}}, {11, 20, 2, 3, true, true}},
      {"25/10 next next", 25, 10, {{TStep::Next, ""}, {TStep::Next, ""}}, {21, 25, 3, 3, true, false}},
      {"25/10 prev from 2", 25, 10, {{TStep::Next, ""}, {TStep::Prev, ""}}, {1, 10, 1, 3, false, true}},
      {"25/10 prev from 3", 25, 10, {{TStep::Last, ""}, {TStep::Prev, ""}}, {11, 20, 2, 3, true, true}},
      {"25/10 last first", 25, 10, {{TStep::Last, ""}, {TStep::First, ""}}, {1, 10, 1, 3, false, true}},
      {"25/10 typed 2", 25, 10, {{TStep::GoTo, "2"}}, {11, 20, 2, 3, true, true}},
      {"25/10 typed 0", 25, 10, {{TStep::GoTo, "0"}}, {21, 25, 3, 3, true, false}},
      {"25/10 typed 9", 25, 10, {{TStep::GoTo, "9"}}, {21, 25, 3, 3, true, false}},
      {"25/10 typed empty", 25, 10, {{TStep::Last, ""}, {TStep::GoTo, ""}}, {1, 10, 1, 3, false, true}},
      {"25/10 typed abc", 25, 10, {{TStep::Last, ""}, {TStep::GoTo, "abc"}}, {1, 10, 1, 3, false, true}},
      {"25/10 typed -1", 25, 10, {{TStep::GoTo, "-1"}}, {21, 25, 3, 3, true, false}},
      {"10/10 one page", 10, 10, {}, {1, 10, 1, 1, false, false}},
      {"10/10 last", 10, 10, {{TStep::Last, ""}}, {1, 10, 1, 1, false, false}},
      {"1/10", 1, 10, {}, {1, 1, 1, 1, false, false}},
      {"26/50", 26, 50, {}, {1, 26, 1, 1, false, false}},
      {"size 10 to 30 on page 3", 25, 10, {{TStep::Last, ""}, {TStep::Limit, "30"}}, {1, 25, 1, 1, false, false}},
      {"size 10 to 20 on page 3", 25, 10, {{TStep::Last, ""}, {TStep::Limit, "20"}}, {1, 20, 1, 2, false, true}},
      {"no rows", 0, 10, {}, {1, 0, 1, 0, false, false}},
      {"no rows typed", 0, 10, {{TStep::GoTo, "3"}}, {1, 0, 1, 0, false, false}},
      {"1M rows, page 50000 typed", 1000000, 20, {{TStep::GoTo, "50000"}}, {999981, 1000000, 50000, 50000, true, false}},
  };
  for (const TPagerCase &c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh pager per case, so no state carries over from the one before.
    TDataPager p;
    PagerReset(p, c.rows, c.limit);
    for (const TPress &press : c.presses) {
      switch (press.step) {
        case TStep::First: PagerFirst(p); break;
        case TStep::Prev: PagerPrev(p); break;
        case TStep::Next: PagerNext(p); break;
        case TStep::Last: PagerLast(p); break;
        case TStep::Limit: PagerSetLimit(p, press.arg.toInt()); break;
        case TStep::GoTo: PagerGoTo(p, press.arg); break;
      }
    }
    EXPECT_EQ(View(p), c.expected);
  }
}

// The action tells where a press landed, not only which button was used: Next from page 4 of 5
// reports paLast, and Prev from page 2 reports paFirst. In the middle, Next, Prev and a typed page
// report themselves.
TEST(Pager, ActionsFollowTheRule) {
  TDataPager p;
  PagerReset(p, 45, 10);  // 5 pages
  EXPECT_EQ(p.Action, TPagerAction::paFirst);
  PagerNext(p);
  EXPECT_EQ(p.Action, TPagerAction::paNext);
  PagerGoTo(p, "4");
  EXPECT_EQ(p.Action, TPagerAction::paGoTo);
  PagerNext(p);
  EXPECT_EQ(p.Action, TPagerAction::paLast);
  PagerPrev(p);
  EXPECT_EQ(p.Action, TPagerAction::paPrev);
  PagerGoTo(p, "2");
  PagerPrev(p);
  EXPECT_EQ(p.Action, TPagerAction::paFirst);
  // The count rounds up: 45 rows by 10 need 5 pages, and 50 fill exactly 5 without adding an empty
  // sixth.
  EXPECT_EQ(PagerPageCount(45, 10), 5);
  EXPECT_EQ(PagerPageCount(50, 10), 5);
  EXPECT_EQ(PagerPageCount(0, 10), 0);
}

namespace {

// Leaving out the time gives midnight, which is how the whole-day bounds below are written.
TDateTime At(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
  return EncodeDateTime(y, m, d, h, mi, s);
}

struct TPresetCase {
  const char *name;
  TDateTime now;
  TDatePreset preset;
  TDateTime from, to;
};

}  // namespace

TEST(DatePresets, BoundsAtFixedNow) {
  const TDateTime wed = At(2026, 12, 16, 14, 30, 5);  // Wednesday
  const TDateTime sun = At(2026, 12, 20, 9, 0, 0);    // Sunday
  const TDateTime jan1 = At(2027, 1, 1, 0, 0, 1);     // a Friday
  const TDateTime leap = At(2028, 2, 29, 23, 59, 59); // a Tuesday
  // Weeks start on a Saturday, found by going back one day more than the weekday number counted
  // from Monday as 1: Wednesday 4 days, Friday 6, Tuesday 3. Sunday goes back 8, past the Saturday
  // just before it. Last week is the seven days ahead of that start. Presets for the current day,
  // week or month end at now; those for a past one end at the midnight where the current one
  // begins, so LastMonth on 1 January 2027 covers 1 December to 1 January.
  const TPresetCase cases[] = {
      {"wed today", wed, TDatePreset::Today, At(2026, 12, 16), wed},
      {"wed yesterday", wed, TDatePreset::Yesterday, At(2026, 12, 15), At(2026, 12, 16)},
      {"wed this week", wed, TDatePreset::StartOfThisWeek, At(2026, 12, 12), wed},  // Saturday 4 days earlier
      {"wed last week", wed, TDatePreset::LastWeek, At(2026, 12, 5), At(2026, 12, 12)},
      {"wed this month", wed, TDatePreset::StartOfThisMonth, At(2026, 12, 1), wed},
      {"wed last month", wed, TDatePreset::LastMonth, At(2026, 11, 1), At(2026, 12, 1)},
      {"sun this week", sun, TDatePreset::StartOfThisWeek, At(2026, 12, 12), sun},  // Saturday 8 days earlier
      {"sun last week", sun, TDatePreset::LastWeek, At(2026, 12, 5), At(2026, 12, 12)},
      {"sun yesterday", sun, TDatePreset::Yesterday, At(2026, 12, 19), At(2026, 12, 20)},
      {"jan1 yesterday", jan1, TDatePreset::Yesterday, At(2026, 12, 31), At(2027, 1, 1)},
      {"jan1 this week", jan1, TDatePreset::StartOfThisWeek, At(2026, 12, 26), jan1},
      {"jan1 last week", jan1, TDatePreset::LastWeek, At(2026, 12, 19), At(2026, 12, 26)},
      {"jan1 this month", jan1, TDatePreset::StartOfThisMonth, At(2027, 1, 1), jan1},
      {"jan1 last month", jan1, TDatePreset::LastMonth, At(2026, 12, 1), At(2027, 1, 1)},
      {"leap today", leap, TDatePreset::Today, At(2028, 2, 29), leap},
      {"leap yesterday", leap, TDatePreset::Yesterday, At(2028, 2, 28), At(2028, 2, 29)},
      {"leap this week", leap, TDatePreset::StartOfThisWeek, At(2028, 2, 26), leap},
      {"leap last month", leap, TDatePreset::LastMonth, At(2028, 1, 1), At(2028, 2, 1)},
      {"leap this month", leap, TDatePreset::StartOfThisMonth, At(2028, 2, 1), leap},
  };
  for (const TPresetCase &c : cases) {
    SCOPED_TRACE(c.name);
    const auto b = DatePresetBounds(c.preset, c.now);
    // Must stop the test here, because b is dereferenced in the next lines.
    ASSERT_TRUE(b);
    // Compared as text, so a difference too small to show in it does not fail a case.
    EXPECT_EQ(DateTimeToText(b->first), DateTimeToText(c.from));
    EXPECT_EQ(DateTimeToText(b->second), DateTimeToText(c.to));
  }
  // Custom has no bounds of its own, so the result is empty and a caller has to test it before
  // use.
  EXPECT_FALSE(DatePresetBounds(TDatePreset::Custom, wed));
}

// The start is a midnight, and its caption must still spell out 12:00:00 AM after the date. The
// two bounds stand on separate lines, joined by a carriage return and line feed, and the speed
// caption is built the same way.
TEST(DatePresets, ButtonCaptions) {
  const TDateTime from = At(2026, 12, 16), to = At(2026, 12, 16, 14, 30, 5);
  EXPECT_EQ(DateButtonCaption(from, to),
            DateToText(from) + " 12:00:00 AM\r\n" + DateTimeToText(to));
  EXPECT_FALSE(DateTimeToText(to).endsWith("12:00:00 AM"));
  EXPECT_EQ(SpeedButtonCaption(0, 80), "0\r\n80");
}
