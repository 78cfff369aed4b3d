#pragma once
// Where replay sources come from: a historical result tab (its record grid,
// shared with the tab) and an on/off period, whose records are read afresh
// with the on/off reports' fixed filters.
#include "map/TTrackingReplay.h"
#include "reports/Reports.h"
#include "storage/SharedModel.h"

namespace vantrel {

// The source of a historical tab; none for an on/off tab or one without a record grid.
TReplaySource ReplaySourceOfTab(const TReportTab &tab, const TLangText &lang);

// The records of a tracker in [from, to] (record seconds) as the on/off
// reports read them (every alarm undecided, only valid records of ZR), over
// every data folder of source; none when no record was found.
TReplaySource PeriodReplaySource(const TTrackerObj &tracker, int64_t from, int64_t to, const TReportChoices &choices,
                                 const TReportSource &source);

}  // namespace vantrel
