/*
 * Builds replay sources from a finished result tab or from a fresh search over a period. Both fill
 * the same vehicle fields and return null when there is nothing to play, so callers must test the
 * result.
 */
#include "map/ReplaySources.h"

namespace vantrel {

TReplaySource ReplaySourceOfTab(const TReportTab &tab, const TLangText &lang) {
  if (tab.ReportIndex != 0 || !tab.Records) return nullptr;
  auto s = std::make_shared<TTrackingReplyObject>();
  const TTrackingSearch &c = tab.Criteria;
  s->id = tab.Unit;
  s->VehicleReg = c.VehicleReg;
  s->TrType = c.TrType;
  s->Driver = c.Driver;
  s->SpeedLimit = c.SpeedLimit;
  s->Inputs = c.Inputs;
  s->Image = c.Image;
  s->Defs = BuildColumnDefs(tab.Model, lang);
  // Shares the tab's grid without copying it, so the source stays usable after the tab is closed.
  s->data = tab.Records;
  return s;
}

TReplaySource PeriodReplaySource(const TTrackerObj &tracker, int64_t from, int64_t to, const TReportChoices &choices,
                                 const TReportSource &source) {
  auto grid = std::make_shared<TResultGrid>();
  Search(tracker.id, from, to, choices.TimeZone, *grid, choices, source);
  if (grid->DataRowCount() == 0) return nullptr;
  auto s = std::make_shared<TTrackingReplyObject>();
  s->id = tracker.UnitID;
  s->VehicleReg = tracker.VehicleReg;
  s->TrType = tracker.ttype;
  s->Driver = tracker.drivername;
  s->SpeedLimit = tracker.SpeedLimit;
  s->Inputs = tracker.Inputs;
  s->Image = tracker.img;
  // The layout must come from the same choices as the search above, or columns would be looked up
  // in the wrong place.
  s->Defs = BuildColumnDefs(choices.TypePosition, source.Lang);
  s->data = std::move(grid);
  return s;
}

}  // namespace vantrel
