#pragma once
// What the chart window plots: one series per chosen report tab, one point per
// summary segment (day or month) of the chosen measure, and how its picture is
// written to a file.
#include <QImage>
#include <QString>
#include <QStringList>
#include <vector>

#include "options/TAPPlanguages.h"
#include "reports/Reports.h"

namespace vantrel {

// The series kinds of the window's gallery, in its order.
enum class TSeriesKind { Line, Point, Area, HorizArea, Bar, HorizBar, Pie, FastLine };
inline constexpr int SeriesKindCount = 8;
QString SeriesKindText(TSeriesKind kind, const TAPPlanguages &lang);

// The measures an on/off report offers (its ChartMeasures, in that order) and
// the summary row each plots: on mileage 2, on times 3, off mileage 5, off
// times 6, total mileage 8, total times 9, fuel 10, cost 11. -1 for another position.
inline constexpr int ChartMeasureCount = 8;
int ChartMeasureRow(int measure);

// Whether a tab can be charted: an on/off report (it offers the measures) whose
// summary is split into days or months (every segment column has its header; the
// one column of an unsplit report has none).
bool Chartable(const TReportTab &tab);

// A report tab as the chart reads it: its caption and its summary grid (row 0
// the segment headers, column 0 the row labels).
struct TChartTab {
  QString Caption;
  std::vector<QStringList> Summary;
};

struct TChartPoint {
  QString Label;
  double Value = 0;
  bool operator==(const TChartPoint &) const = default;
};
struct TChartSeries {
  QString Title;
  std::vector<TChartPoint> Points;
};
struct TChartData {
  std::vector<TChartSeries> Series;
  QStringList Categories;  // every point label, in order of first appearance
};

// One series per tab, titled with its caption, one point per segment column:
// the measure's row read as a decimal, labelled with the column's header.
// Throws std::invalid_argument for a measure out of range, a tab without that
// summary row, or a cell that is not a number (the message names tab and segment).
TChartData ChartData(const std::vector<TChartTab> &tabs, int measure);

// The fleet tab's chart measures, in the order FleetChartTab places them:
// distance, maximum speed, running, parking and idling hours, overspeed
// count, fuel, cost.
QStringList FleetChartMeasures(const TLangText &lang);
// The fleet tab as the chart reads it: one point per vehicle row (the totals
// row left out), labelled with the vehicle and, split daily, the day; measure
// m's values in summary row ChartMeasureRow(m); durations in hours, a cell the
// vehicle's type does not report as 0.
TChartTab FleetChartTab(const TReportTab &tab);

// The file a chosen name saves to: ".bmp" added unless it already ends so (any case).
QString ChartFileName(const QString &chosen);
// Writes the picture as a bitmap through a temporary file beside it, renamed
// over the target only once complete. Returns why it failed, or empty.
QString SaveChartPicture(const QImage &image, const QString &fileName);

}  // namespace vantrel
