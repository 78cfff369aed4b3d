/*
 * Turns report tabs into labelled numeric series for plotting and saves the finished picture as a
 * bitmap. ChartMeasureRow is the shared index: ChartData reads a measure from that summary row,
 * and FleetChartTab writes its values to the same rows, so a fleet table passes through the same
 * reader as an on/off report. ChartData throws on a tab it cannot plot completely, while
 * SaveChartPicture hands back the reason as text.
 */
#include "reports/ChartSeries.h"

#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "reports/FleetSummary.h"

namespace vantrel {

QString SeriesKindText(TSeriesKind kind, const TAPPlanguages &lang) {
  const auto &c = lang.chart_labels;
  switch (kind) {
    case TSeriesKind::Line:
      return c.lineseries;
    case TSeriesKind::Point:
      return c.pointseries;
    case TSeriesKind::Area:
      return c.areaseries;
    case TSeriesKind::HorizArea:
      return c.horizareaseries;
    case TSeriesKind::Bar:
      return c.barseries;
    case TSeriesKind::HorizBar:
      return c.horizbarseries;
    case TSeriesKind::Pie:
      return c.pieseries;
    case TSeriesKind::FastLine:
      return c.fastlineseries;
  }
  return {};
}

int ChartMeasureRow(int measure) {
  // Ascending, so the last entry, 11, is also the largest; Chartable and FleetChartTab rely on
  // that to size the summary from the last measure alone.
  static const int rows[ChartMeasureCount] = {2, 3, 5, 6, 8, 9, 10, 11};
  return measure >= 0 && measure < ChartMeasureCount ? rows[measure] : -1;
}

bool Chartable(const TReportTab &tab) {
  if (tab.ReportIndex == 0 || tab.ChartMeasures.size() != ChartMeasureCount) return false;
  // The last measure sits in row 11, so a summary of 11 rows (0 to 10) fails and one of 12 passes.
  if (tab.Summary.size() <= static_cast<size_t>(ChartMeasureRow(ChartMeasureCount - 1))) return false;
  const QStringList &headers = tab.Summary[0];
  if (headers.size() < 2) return false;
  // The step past column 0 needs the size test above: with two or more headers, begin() + 1 still
  // points at a segment.
  return std::none_of(headers.begin() + 1, headers.end(), [](const QString &h) { return h.isEmpty(); });
}

TChartData ChartData(const std::vector<TChartTab> &tabs, int measure) {
  const int row = ChartMeasureRow(measure);
  if (row < 0) throw std::invalid_argument("no such chart measure: " + std::to_string(measure));
  TChartData data;
  for (const TChartTab &tab : tabs) {
    // Measure rows start at 2, so passing this test also guarantees that header row 0 exists.
    if (tab.Summary.size() <= static_cast<size_t>(row))
      throw std::invalid_argument(QStringLiteral("%1 has no summary to chart").arg(tab.Caption).toStdString());
    const QStringList &headers = tab.Summary[0];
    const QStringList &values = tab.Summary[static_cast<size_t>(row)];
    TChartSeries series{tab.Caption, {}};
    for (qsizetype c = 1; c < headers.size(); ++c) {
      bool ok = false;
      // A row shorter than the headers yields an empty string from value(c), which fails the
      // conversion and throws below instead of reading past the end.
      const double value = values.value(c).trimmed().toDouble(&ok);
      // The text "inf" or "nan" converts successfully, so finiteness is tested separately to keep
      // such values out of the points.
      if (!ok || !std::isfinite(value))
        throw std::invalid_argument(QStringLiteral("%1, %2: \"%3\" is not a number")
                                        .arg(tab.Caption, headers[c], values.value(c))
                                        .toStdString());
      series.Points.push_back({headers[c], value});
      // Tabs may cover different segments: headers A, B in one tab and B, C in the next give the
      // categories A, B, C.
      if (!data.Categories.contains(headers[c])) data.Categories << headers[c];
    }
    data.Series.push_back(std::move(series));
  }
  return data;
}

namespace {

// The fleet columns the chart offers, in measure order.
constexpr int FleetChartColumns[ChartMeasureCount] = {fcDistance, fcMaxSpeed,       fcRunning, fcParking,
                                                      fcIdling,   fcOverspeedCount, fcFuel,    fcCost};

}  // namespace

QStringList FleetChartMeasures(const TLangText &lang) {
  const QStringList titles = FleetTitles(lang);
  QStringList out;
  for (const int c : FleetChartColumns) out << titles.value(c);
  return out;
}

TChartTab FleetChartTab(const TReportTab &tab) {
  // Twelve rows, each starting with an empty label cell, so that values land from column 1 on,
  // where ChartData begins reading. Rows without a measure, such as 4 and 7, keep just that cell.
  TChartTab chart{tab.Caption, std::vector<QStringList>(static_cast<size_t>(ChartMeasureRow(ChartMeasureCount - 1) + 1),
                                                        QStringList{QString()})};
  const TTextTable &rows = tab.Main.Rows;
  for (int r = 0; r < rows.RowCount(); ++r) {
    if (rows.Cell(fcRowKind, r) != QLatin1String("1")) continue;  // the totals row
    const QString day = rows.Cell(fcDay, r);
    chart.Summary[0] << (day.isEmpty() ? rows.Cell(fcVehicle, r) : rows.Cell(fcVehicle, r) + ' ' + day);
    for (int m = 0; m < ChartMeasureCount; ++m) {
      const int col = FleetChartColumns[m];
      const QString raw = rows.Cell(col, r);
      const bool duration = col == fcRunning || col == fcParking || col == fcIdling;
      // ChartData rejects empty text, hence the "0". Seconds become hours with 17 significant
      // digits, enough to read back the same double: 5400 becomes "1.5".
      chart.Summary[static_cast<size_t>(ChartMeasureRow(m))]
          << (raw.isEmpty() ? QStringLiteral("0")
              : duration    ? QString::number(raw.toDouble() / 3600.0, 'g', 17)
                            : raw);
    }
  }
  return chart;
}

// Another extension is kept and extended: "a.png" becomes "a.png.bmp", while "a.BMP" stays as it
// is.
QString ChartFileName(const QString &chosen) {
  return chosen.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".bmp");
}

QString SaveChartPicture(const QImage &image, const QString &fileName) {
  if (image.isNull()) return QStringLiteral("there is no chart to save");
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (!image.save(&file, "BMP")) {
    // Drops the partial output, so a file already at the target keeps its content; the replacement
    // happens in commit.
    file.cancelWriting();
    return QStringLiteral("the picture could not be written");
  }
  if (!file.commit()) return file.errorString();
  return {};
}

}  // namespace vantrel
