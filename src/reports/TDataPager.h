#pragma once
// The pager of a historical result: which rows of the record grid one page
// shows and which page buttons are usable. Pure arithmetic; the tab's
// controls only read and set these fields.
#include <QString>

namespace vantrel {

enum class TPagerAction { paNext, paPrev, paFirst, paLast, paGoTo };

inline constexpr int PagerSizes[] = {10, 20, 30, 40, 50};

struct TDataPager {
  QString id;  // the tab's tracker id
  TPagerAction Action = TPagerAction::paFirst;
  int RecordsCount = 0;          // rows to page (those the alarm filter leaves visible)
  int FromRecord = 1, ToRecord = 0;  // rows shown, 1-based, inclusive
  int Page = 1, ToPage = 0;
  int LimitRecords = 10;
  // Which page buttons the last Show left usable.
  bool FirstPrevEnabled = false, NextLastEnabled = false;
};

// Pages needed for count rows at limit rows a page (ceiling; 0 for no rows).
int PagerPageCount(int count, int limit);

// Starts a pager on count rows with a page size: page 1.
void PagerReset(TDataPager &p, int count, int limit);
// Computes FromRecord/ToRecord and the button states for Page and Action.
void PagerShow(TDataPager &p);

// The pager controls: each changes Page and Action, then shows.
void PagerFirst(TDataPager &p);
void PagerPrev(TDataPager &p);
void PagerNext(TDataPager &p);
void PagerLast(TDataPager &p);
void PagerSetLimit(TDataPager &p, int limit);
// The page-number box on Enter: text that is not a whole number goes to page 1,
// a number below 1 or above the last page goes to the last page.
void PagerGoTo(TDataPager &p, const QString &text);

}  // namespace vantrel
