#pragma once
// Reading a tracker's stored records from one data folder into a record grid.
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/TRecordDecoder.h"
#include "records/TResultGrid.h"
#include "records/TTrackingSearch.h"
#include "storage/TConnection.h"

namespace vantrel {

// Progress of a long load: called every RowProgressStep records with the
// records read so far by that call; returning false cancels the load, which
// then throws ELoadCancelled (the grid keeps what was appended).
using TRowProgress = std::function<bool(int64_t rows)>;
inline constexpr int64_t RowProgressStep = 4096;
class ELoadCancelled : public std::runtime_error {
 public:
  ELoadCancelled() : std::runtime_error("record load cancelled") {}
};

// The track query for the chosen restrictions; values are "?" parameters in
// the order TrackQueryParams gives. withKey adds the numeric sort key
// (CAST(gm_time AS DECIMAL)) as a last column.
QString TrackQuerySql(bool speedSearch, bool timeSearch, bool withKey = false);
TParams TrackQueryParams(const TTrackingSearch &search);

// The record database of the search (Path + "/" + DB), or null when the file or
// its record table does not exist: such a folder holds no records.
std::unique_ptr<TConnection> OpenRecordDatabase(const TTrackingSearch &search);

// The alarm filter of the search for a layout: the single condition (AlarmsOnly)
// or one condition per alarm item, with the extra conditions of a checked VALID.
TRowFilter AlarmFilter(const TTrackingSearch &search, const TColumnDefs &defs);

// Reads the records of search (span, speed range), decodes them by search.TrType
// into rows after the first search.count data rows of grid, marks the geofences
// of search.Geofences (looked up in geofences) and sets the alarm filter on the
// whole grid. The grid's columns must be those of defs.
void LoadTrackRecords(const TTrackingSearch &search, const TColumnDefs &defs, TResultGrid &grid,
                      const TGeofenceDic &geofences, const TRowProgress &progress = {});

// The track query's rows of one data folder over a span (time restriction
// only), handed out in consecutive sub-spans (on/off segments) as the query
// delivers them, so the span is read once and never held whole. A record on
// the bound of two sub-spans goes into both.
class TTrackStream {
 public:
  TTrackStream(const TTrackingSearch &search, int64_t from, int64_t to);
  const TTrackingSearch &Search() const { return FSearch; }
  // Decodes the rows whose time lies in [from, to] (both included) and appends
  // them to grid after its rows, as LoadTrackRecords would for that span; the
  // alarm filter is left to the caller. A sub-span that starts before the end
  // of the previous one (or before its start, for a reversed one) reads the span again.
  // Returns how many records it read from the query.
  int64_t Append(int64_t from, int64_t to, const TColumnDefs &defs, TResultGrid &grid, const TGeofenceDic &geofences,
                 const TRowProgress &progress = {});

 private:
  struct TPending {
    double key = 0;
    std::array<std::string, 8> cells;  // time, lat, lng, speed, ori, data, mileage, running
  };
  void Open();
  TTrackingSearch FSearch;
  std::unique_ptr<TConnection> FDb;
  std::unique_ptr<TQuery> FQuery;
  std::vector<TPending> FPending;  // rows read that a later sub-span may need, in order
  bool FStarted = false;
  int64_t FPassed = 0;
};

}  // namespace vantrel
