#pragma once
// Report computations: the historical report (the records themselves) and the
// on/off reports (periods per segment with a summary), computed from plain
// inputs into plain tables. The search window and the command line fill
// TReportChoices from their controls or options and show the result.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "Units/FunctionsUnit.h"
#include "records/TRecordDecoder.h"
#include "records/TResultGrid.h"
#include "records/TTrackingSearch.h"
#include "records/TrackRecords.h"
#include "reports/ReportKinds.h"

namespace vantrel {

// One vehicle of a report.
struct TVehicleRec {
  QString id, tunit, reg, Driver, vtype;
};

// The choices the search window holds when a report runs.
struct TReportChoices {
  int TypePosition = 0;                    // tracker-type selector
  int ReportIndex = 0;                     // position in the type's report list
  TDateTime FromPicker = 0, ToPicker = 0;  // local date-times
  bool TimeAndDateSearch = true;           // the main window's date-time box
  bool SpeedSearch = false;                // the main window's speed box
  int SpeedFrom = 0, SpeedTo = 0;
  QStringList Geofences;  // ids of the checked geofences
  bool AlarmsOnly = false;
  int AlarmOnlyIndex = 0;
  QList<TCheckState> AlarmStates;  // the alarm check list, item 0 first
  QString Split;                   // "" one segment, "d" daily, "m" monthly
  QString MinMinutes = QStringLiteral("0");
  double UsedFuelLKM = 0.7, LiterPrice = 1;
  int TimeZone = 0;   // seconds added to record times for display
  int PageSize = 10;  // the tab's page-size box
};

// Where the records come from and how texts read.
struct TReportSource {
  QStringList DataFolders;  // the checked data folders, in list order
  QString AccountDb;        // the active account's db value (account folder name)
  QString InfoPath;         // the open account information database
  TGeofenceDic Geofences;
  TLangText Lang;
  // Called every few thousand records with the records the report has read so
  // far; returning false cancels the report (ELoadCancelled).
  TRowProgress Progress;
};

// One report tab: its three grids and what paging and replay need.
struct TReportTab {
  QString Caption, Unit;
  int ReportIndex = 0;
  bool Fleet = false;  // the fleet summary: one row per vehicle, report index -1 (no list has it)
  TTrackerModel Model = TTrackerModel::ZR;
  // On/off: the report rows (column 0 numbers, 1..15 shown, 20 and 21 filter data).
  // Historical: the title row; pages are copied from Records.
  TResultGrid Main;
  std::vector<QStringList> Summary;  // rows of cells; column 0 labels
  std::vector<QStringList> Info;     // 7 rows of (label, value)
  // Historical: the record grid, the criteria it was loaded with (replay source
  // fields) and the pager numbers; HasPager when there is something to page.
  std::shared_ptr<TResultGrid> Records;
  TTrackingSearch Criteria;
  bool HasPager = false;
  int RecordsCount = 0, LimitRecords = 10, ToPage = 0;
  // On/off: the filter list ("*", on-name, off-name) and the chart measures.
  QStringList FilterItems, ChartMeasures;
};

// One summary column: record-time bounds (both included) and its row-0 header.
struct TSegment {
  int64_t from = 0, to = 0;
  QString header;
};
// The segments of an on/off report for the pickers (local times) and split: the
// daily and monthly ones cut at the local midnights of the configured zone.
// Throws std::invalid_argument when "to" is before "from", or with
// SplitSpanProblem's text when the span is too long for the split.
std::vector<TSegment> ReportSegments(const QString &split, TDateTime fromPicker, TDateTime toPicker, int timeZone);

// The longest span a daily or monthly report covers. The summary holds a
// column per day or month, so its size follows the calendar, not the records;
// no real report comes near this.
inline constexpr int MaxSplitSpanYears = 100;
// Why a report of that split over the pickers' span is refused (a daily or
// monthly span beyond MaxSplitSpanYears, the limit named), or empty.
QString SplitSpanProblem(const QString &split, TDateTime fromPicker, TDateTime toPicker);

// The total of a column of decimal texts as a user adding the shown cells gets
// it: the sum is rounded to the finest decimal place among them, so the noise of
// binary fractions (9.23128000000001 for cells adding up to 9.23128) never shows.
class TShownSum {
 public:
  void Add(const QString &text);
  QString Text() const;

 private:
  double FSum = 0;
  int FDecimals = 0;
};

// Fuel and cost of an on/off row from its shown distance, as plain decimal texts.
struct TFuelCost {
  QString fuel, cost;
};
TFuelCost RowFuelCost(const QString &distance, double usedFuelLKM, double literPrice);

// Date-time text of the reports: date and time, the time left out at exactly midnight.
QString ReportDateTimeText(TDateTime t);

// Titles of the on/off main grid (columns 0..15).
QStringList OperationsTitles(const TLangText &lang);
// Titles of a record grid: the visible fields' labels at their columns.
QStringList HistoricalTitles(const TColumnDefs &defs);

// The records of one tracker for the fixed filters of the on/off reports, read
// in one pass over a whole span and handed out per segment.
class TTrackerRecords {
 public:
  TTrackerRecords(const QString &trackerId, const TReportChoices &choices, const TReportSource &source,
                  const TColumnDefs &defs, int64_t from, int64_t to);
  // What a search of [from, to] loads into grid (emptied first), filter included.
  // Consecutive spans read each folder's records once.
  void Load(int64_t from, int64_t to, TResultGrid &grid);

 private:
  const TColumnDefs &FDefs;
  const TReportSource &FSource;
  std::vector<std::unique_ptr<TTrackStream>> FTracks;
  int64_t FRead = 0;  // records read so far, for the progress
};

// Loads one tracker's records of a span into the record grid with the fixed
// filters of the on/off reports (every alarm item undecided, ZR's VALID checked).
void Search(const QString &TrackerId, int64_t AFromDate, int64_t AToDate, int TimeZone, TResultGrid &stringgrid,
            const TReportChoices &choices, const TReportSource &source);

// The historical report of one vehicle. SearchCriteria is the program's one
// criteria record: fields the report does not set keep earlier values. A span
// searched by date whose "to" is before "from" throws std::invalid_argument.
TReportTab HistoricalReport(const TVehicleRec &VehicleRec, const TReportChoices &choices, const TReportSource &source,
                            TTrackingSearch &SearchCriteria);

// The grid filter's items and the chart measures of an on/off tab whose states are named so.
void SetOnOffLabels(TReportTab &tab, const TStateNames &names, const TLangText &lang);

// The on/off report of the kind at choices.ReportIndex for one vehicle (a
// reversed span throws as ReportSegments does).
TReportTab OnOffReport(const TVehicleRec &VehicleRec, const TReportChoices &choices, const TReportSource &source);

}  // namespace vantrel
