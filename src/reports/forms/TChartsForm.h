#pragma once
// The chart window: one summary measure of the on/off report tabs, one series
// per ticked tab and one point per day or month, drawn as the chosen series
// kind. The search window opens it; the values come from ChartData.
#include <QImage>
#include <QWidget>
#include <vector>

#include "reports/ChartSeries.h"

class QChart;
class QChartView;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSlider;

namespace vantrel {

class TChartsForm : public QWidget {
  Q_OBJECT
 public:
  explicit TChartsForm(QWidget *parent = nullptr);

  // Lists the tabs (their captions, in page order) and the measures, and
  // clears the chart: nothing is built until CreateChartBtnClick.
  void ShowFor(std::vector<TChartTab> tabs, const QStringList &measures);
  // Builds the chart of the ticked tabs for the chosen measure (none chosen: nothing).
  void CreateChartBtnClick();
  void ComboBoxGalleryChange();
  void ZoomTrackBarChange();
  // Asks for a file name and saves the picture there (SaveChartTo).
  void SaveChartClick();
  // Saves the picture under the chosen name (".bmp" added when missing);
  // tells the user when it failed. Returns whether the file was written.
  bool SaveChartTo(const QString &chosen);

  // A chart has been built since the window was last given tabs.
  bool Created() const { return FCreated; }
  // The chart as it is drawn now; null when none was built.
  QImage ChartImage() const;
  const TChartData &Data() const { return FData; }

  QChartView *Chart1;
  QSlider *ZoomTrackBar;
  QLabel *ZoomLabel;
  QComboBox *ComboBoxGallery, *ChartsTypeComboBox;
  QListWidget *CheckListBox;
  QPushButton *CreateChartBtn, *SaveChart;

 signals:
  // The chart's picture after each change (built, kind or zoom changed); a
  // null image when the chart was cleared.
  void ChartBuilt(const QImage &image);

 private:
  void Captions();
  void Draw();
  void ApplyZoom();
  QChart *Chart() const;

  std::vector<TChartTab> FTabs;
  TChartData FData;
  QString FTitle;
  bool FCreated = false;
};

}  // namespace vantrel
