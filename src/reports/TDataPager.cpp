/*
 * Derives the inclusive row range of one page and its button states from a row count, a page size
 * and a page number. Each control sets Page and Action, then relies on PagerShow to clamp Page and
 * refresh the derived fields.
 */
#include "reports/TDataPager.h"

#include <algorithm>

namespace vantrel {

int PagerPageCount(int count, int limit) {
  if (count <= 0 || limit <= 0) return 0;
  // Rounds up without floating point: 41 rows at 20 a page give 60 / 20 = 3.
  return (count + limit - 1) / limit;
}

void PagerReset(TDataPager &p, int count, int limit) {
  p.RecordsCount = std::max(count, 0);
  p.LimitRecords = std::max(limit, 1);
  p.ToPage = PagerPageCount(p.RecordsCount, p.LimitRecords);
  p.Page = 1;
  p.Action = TPagerAction::paFirst;
  PagerShow(p);
}

void PagerShow(TDataPager &p) {
  // The rows follow from the page alone, so a sequence of button presses can
  // never drift away from the page number it shows.
  const int last = std::max(p.ToPage, 1);
  p.Page = std::clamp(p.Page, 1, last);
  const int L = std::max(p.LimitRecords, 1);
  // Page 3 of 45 rows at 20 a page shows 41 to 45; no rows give 1 to 0, an empty range.
  p.FromRecord = (p.Page - 1) * L + 1;
  p.ToRecord = std::min(p.Page * L, p.RecordsCount);
  p.FirstPrevEnabled = p.Page > 1;
  p.NextLastEnabled = p.Page < p.ToPage;
}

void PagerFirst(TDataPager &p) {
  p.Page = 1;
  p.Action = TPagerAction::paFirst;
  PagerShow(p);
}

void PagerPrev(TDataPager &p) {
  // Tested before the step: from page 2 the move lands on page 1, which counts as paFirst.
  p.Action = p.Page < 3 ? TPagerAction::paFirst : TPagerAction::paPrev;
  p.Page -= 1;
  PagerShow(p);
}

void PagerNext(TDataPager &p) {
  p.Page += 1;
  p.Action = p.Page < p.ToPage ? TPagerAction::paNext : TPagerAction::paLast;
  PagerShow(p);
}

void PagerLast(TDataPager &p) {
  p.Page = p.ToPage;
  p.Action = TPagerAction::paLast;
  PagerShow(p);
}

void PagerSetLimit(TDataPager &p, int limit) {
  PagerReset(p, p.RecordsCount, limit);
}

void PagerGoTo(TDataPager &p, const QString &text) {
  bool ok = false;
  int page = text.trimmed().toInt(&ok);
  if (!ok) page = 1;
  else if (page < 1 || page > p.ToPage) page = p.ToPage;
  p.Page = std::max(page, 1);
  p.Action = p.Page == 1 ? TPagerAction::paFirst : p.Page == p.ToPage ? TPagerAction::paLast : TPagerAction::paGoTo;
  PagerShow(p);
}

}  // namespace vantrel
