#pragma once
// The fleet summary: every chosen vehicle side by side, one row per vehicle
// (per vehicle and day with the daily split) and a totals row. Each row holds
// the figures of the vehicle's running/parking, idling and overspeed reports
// over the same span and filters, found in one pass over its records. Vehicles
// run in parallel, each worker with its own connections.
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "reports/Reports.h"

namespace vantrel {

// Columns of the fleet tab's main grid (0 holds the row number).
enum TFleetColumn {
  fcVehicle = 1,
  fcDriver,
  fcUnit,
  fcDay,  // the segment's date with the daily split, else empty
  fcRecords,
  fcFirstStart,  // record time (seconds since 1970, UTC) of the first running period's start
  fcLastStop,    // and of the last running period's end
  fcRunning,     // seconds
  fcParking,
  fcIdling,
  fcDistance,  // the running distance, "0.###"
  fcMaxSpeed,
  fcOverspeedCount,
  fcOverspeedTime,  // seconds
  fcFuel,
  fcCost,
  fcRowKind,  // never titled: "1" a vehicle row, "2" the totals row
  FleetColumnCount
};
inline constexpr int FleetShownColumns = fcRowKind;  // columns 1 .. fcRowKind - 1 are shown

// The figures of one vehicle over one segment, each as its single report gives
// it. A kind the vehicle's type does not report stays unset.
struct TFleetFigures {
  int64_t Records = 0;                          // visible records of the segment
  std::optional<int64_t> FirstStart, LastStop;  // none without a counted running period
  std::optional<int64_t> Running, Parking, Idling, OverspeedTime;
  std::optional<int> OverspeedCount;
  QString Distance, MaxSpeed, Fuel, Cost;  // empty when not reported (MaxSpeed: no counted period)
};

// The fleet figures of one vehicle, one entry per segment of the choices'
// span and split (the type comes from the vehicle's tracker-type code; a type
// the program does not know throws std::invalid_argument). Cancelled through
// source.Progress as the reports are.
std::vector<TFleetFigures> FleetFigures(const TVehicleRec &vehicle, const TReportChoices &choices,
                                        const TReportSource &source);

// The titles of the fleet tab's main grid.
QStringList FleetTitles(const TLangText &lang);
// How a fleet cell shows: times in the zone, durations as hours, minutes and seconds.
QString FleetDisplayText(int col, const QString &raw, int timeZone);
// The columns whose text FleetDisplayText may change.
const std::vector<int> &FleetDisplayColumns();

// A vehicle the summary left out and why (the error's own words: a record file
// names itself and its fault).
struct TFleetFailure {
  TVehicleRec Vehicle;
  QString Reason;
};

struct TFleetRun {
  int Threads = 0;  // workers; 0: one per core
  // done of count vehicles summed up; called from the workers, one call at a time.
  std::function<void(int done, int count)> Progress;
  const std::atomic<bool> *Cancel = nullptr;  // set: the run stops and throws ELoadCancelled
};

// The fleet summary tab of the vehicles, rows in the vehicles' order. The
// source's own row progress is not called (workers share the source). One
// vehicle's fault is its own: with failures given, a vehicle whose records
// cannot be read is left out of the rows and listed there (in the vehicles'
// order) while the others go on; without, the first fault ends the run with
// its error. A type the program does not know fails the run before any work.
TReportTab FleetSummary(const std::vector<TVehicleRec> &vehicles, const TReportChoices &choices,
                        const TReportSource &source, const TFleetRun &run = {},
                        std::vector<TFleetFailure> *failures = nullptr);

// The vehicles left out of a summary, one line each: "vehicle: reason".
QString FleetFailuresText(const std::vector<TFleetFailure> &failures, const TLangText &lang);

// Whether a fleet tab's column holds anything worth showing: the day only with
// the daily split.
bool FleetColumnInUse(const TReportTab &tab, int col);

}  // namespace vantrel
