#include "reports/ChartSeries.h"

#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <stdexcept>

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
  static const int rows[ChartMeasureCount] = {2, 3, 5, 6, 8, 9, 10, 11};
  return measure >= 0 && measure < ChartMeasureCount ? rows[measure] : -1;
}

bool Chartable(const TReportTab &tab) {
  if (tab.ReportIndex == 0 || tab.ChartMeasures.size() != ChartMeasureCount) return false;
  if (tab.Summary.size() <= static_cast<size_t>(ChartMeasureRow(ChartMeasureCount - 1))) return false;
  const QStringList &headers = tab.Summary[0];
  if (headers.size() < 2) return false;
  return std::none_of(headers.begin() + 1, headers.end(), [](const QString &h) { return h.isEmpty(); });
}

TChartData ChartData(const std::vector<TChartTab> &tabs, int measure) {
  const int row = ChartMeasureRow(measure);
  if (row < 0) throw std::invalid_argument("no such chart measure: " + std::to_string(measure));
  TChartData data;
  for (const TChartTab &tab : tabs) {
    if (tab.Summary.size() <= static_cast<size_t>(row))
      throw std::invalid_argument(QStringLiteral("%1 has no summary to chart").arg(tab.Caption).toStdString());
    const QStringList &headers = tab.Summary[0];
    const QStringList &values = tab.Summary[static_cast<size_t>(row)];
    TChartSeries series{tab.Caption, {}};
    for (qsizetype c = 1; c < headers.size(); ++c) {
      bool ok = false;
      const double value = values.value(c).trimmed().toDouble(&ok);
      if (!ok || !std::isfinite(value))
        throw std::invalid_argument(QStringLiteral("%1, %2: \"%3\" is not a number")
                                        .arg(tab.Caption, headers[c], values.value(c))
                                        .toStdString());
      series.Points.push_back({headers[c], value});
      if (!data.Categories.contains(headers[c])) data.Categories << headers[c];
    }
    data.Series.push_back(std::move(series));
  }
  return data;
}

QString ChartFileName(const QString &chosen) {
  return chosen.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ? chosen : chosen + QStringLiteral(".bmp");
}

QString SaveChartPicture(const QImage &image, const QString &fileName) {
  if (image.isNull()) return QStringLiteral("there is no chart to save");
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (!image.save(&file, "BMP")) {
    file.cancelWriting();
    return QStringLiteral("the picture could not be written");
  }
  if (!file.commit()) return file.errorString();
  return {};
}

}  // namespace vantrel
