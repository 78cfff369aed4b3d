/*
 * Turns the ticked report tabs into a picture the rest of the program can take over. ShowFor
 * stores the tabs and empties the chart, CreateChartBtnClick turns the ticked ones into FData
 * through ChartData, and Draw rebuilds series, axes and title from FData for the chosen kind.
 * ApplyZoom then scales what Draw left in place. A new kind or zoom works on the FData already
 * held, without going back to the tabs. FCreated decides whether a redraw is announced through
 * ChartBuilt, so it has to be set before Draw when a picture is wanted, and cleared before it when
 * not.
 */
#include "reports/forms/TChartsForm.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLinearGradient>
#include <QListWidget>
#include <QPieSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

#include "options/TAPPlanguages.h"
#include "sync/forms/FormMessages.h"
#include "widgets/Named.h"

namespace vantrel {

namespace {

// The value of each category for one series (0 where it has no point).
QList<qreal> ValuesByCategory(const TChartSeries &series, const QStringList &categories) {
  // Starting from zeros fills the gaps: categories Mon, Tue, Wed with a single point Tue = 5 give
  // 0, 5, 0. A label must be among the categories, since indexOf gives -1 for a stranger, which is
  // no index; of two points with the same label the later one stays.
  QList<qreal> values(categories.size(), 0);
  for (const TChartPoint &p : series.Points) values[categories.indexOf(p.Label)] = p.Value;
  return values;
}

// Lines, points and areas: x is the category's position, y the value; the
// horizontal kinds swap the two.
QAbstractSeries *XYSeries(TSeriesKind kind, const TChartSeries &s, const QStringList &categories) {
  const QList<qreal> values = ValuesByCategory(s, categories);
  const bool horizontal = kind == TSeriesKind::HorizArea;
  auto point = [horizontal](qreal category, qreal value) {
    return horizontal ? QPointF(value, category) : QPointF(category, value);
  };
  // An area is the space between two lines, here the values and the zero line. The value 7 at
  // category 2 gives (2, 7) over (2, 0), or (7, 2) beside (0, 2) when horizontal.
  if (kind == TSeriesKind::Area || kind == TSeriesKind::HorizArea) {
    auto *upper = new QLineSeries, *lower = new QLineSeries;
    for (int i = 0; i < values.size(); ++i) {
      upper->append(point(i, values[i]));
      lower->append(point(i, 0));
    }
    auto *area = new QAreaSeries(upper, lower);
    // QAreaSeries does not own the lines it is given. As its children they are deleted with it
    // when Draw removes the series.
    upper->setParent(area);
    lower->setParent(area);
    area->setName(s.Title);
    return area;
  }
  QXYSeries *xy = kind == TSeriesKind::Point ? static_cast<QXYSeries *>(new QScatterSeries) : new QLineSeries;
  // With its points shown, a line of one category can still be seen; a single point has no segment
  // to draw.
  if (kind == TSeriesKind::Line) xy->setPointsVisible(true);
  for (int i = 0; i < values.size(); ++i) xy->append(point(i, values[i]));
  xy->setName(s.Title);
  return xy;
}

}  // namespace

TChartsForm::TChartsForm(QWidget *parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint) {
  setObjectName("ChartsForm");
  auto *layout = new QHBoxLayout(this);
  auto *side = new QVBoxLayout;
  ComboBoxGallery = Named(new QComboBox(this), "ComboBoxGallery", "Series kind");
  // The index of an item is the number of its TSeriesKind, which Draw casts back. The texts stay
  // empty until Captions fills them by the same index.
  for (int i = 0; i < SeriesKindCount; ++i) ComboBoxGallery->addItem(QString());
  ChartsTypeComboBox = Named(new QComboBox(this), "ChartsTypeComboBox", "Measure");
  CheckListBox = Named(new QListWidget(this), "CheckListBox", "Reports");
  CreateChartBtn = Named(new QPushButton(this), "CreateChartBtn", "Create");
  ZoomLabel = Named(new QLabel(this), "ZoomLabel", "Zoom");
  ZoomTrackBar = Named(new QSlider(Qt::Horizontal, this), "ZoomTrackBar", "Zoom");
  // Percent. Range and value are set before the slider is connected, so ZoomTrackBarChange does
  // not run on a half-built window.
  ZoomTrackBar->setRange(50, 300);
  ZoomTrackBar->setValue(100);
  ZoomLabel->setBuddy(ZoomTrackBar);
  SaveChart = Named(new QPushButton(this), "SaveChart", "Save");
  side->addWidget(ComboBoxGallery);
  side->addWidget(ChartsTypeComboBox);
  side->addWidget(CheckListBox, 1);
  side->addWidget(CreateChartBtn);
  side->addWidget(ZoomLabel);
  side->addWidget(ZoomTrackBar);
  side->addWidget(SaveChart);
  layout->addLayout(side);

  Chart1 = Named(new QChartView(this), "Chart1", "Chart");
  Chart1->setRenderHint(QPainter::Antialiasing);
  QChart *chart = Chart1->chart();
  // A light blue plot area over a soft gradient, the look of the printed charts.
  QLinearGradient background(0, 0, 0, 1);
  // Object coordinates run from 0 to 1, so the gradient spans the chart from top to bottom at
  // whatever size it has.
  background.setCoordinateMode(QGradient::ObjectBoundingMode);
  background.setColorAt(0, Qt::white);
  background.setColorAt(1, QColor(0xE4, 0xE9, 0xF2));
  chart->setBackgroundBrush(background);
  chart->setPlotAreaBackgroundBrush(QColor(0xC8, 0xDA, 0xEE));
  chart->setPlotAreaBackgroundVisible(true);
  layout->addWidget(Chart1, 1);

  connect(CreateChartBtn, &QPushButton::clicked, this, &TChartsForm::CreateChartBtnClick);
  connect(ComboBoxGallery, &QComboBox::currentIndexChanged, this, &TChartsForm::ComboBoxGalleryChange);
  connect(ZoomTrackBar, &QSlider::valueChanged, this, &TChartsForm::ZoomTrackBarChange);
  connect(SaveChart, &QPushButton::clicked, this, &TChartsForm::SaveChartClick);
  Captions();
  resize(1100, 640);
  // Moving comes after resize, because rect() has to give the final size for the window to be
  // centred.
  if (const QScreen *screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
}

QChart *TChartsForm::Chart() const {
  return Chart1->chart();
}

// Runs again on each ShowFor, so the window follows a language changed since it was built.
// setItemText replaces only the text and leaves the chosen kind as it is, so no redraw is set off.
void TChartsForm::Captions() {
  const auto &L = Lang;
  setWindowTitle(L.chart_labels.chart);
  for (int i = 0; i < SeriesKindCount; ++i)
    ComboBoxGallery->setItemText(i, SeriesKindText(static_cast<TSeriesKind>(i), L));
  ZoomLabel->setText(QStringLiteral("%1: %2").arg(L.chart_labels.zoom).arg(ZoomTrackBar->value()));
  CreateChartBtn->setText(L.common_labels._create);
  SaveChart->setText(L.common_labels._save);
  for (QWidget *w : {static_cast<QWidget *>(CreateChartBtn), static_cast<QWidget *>(SaveChart)})
    w->setAccessibleName(qobject_cast<QPushButton *>(w)->text());
  ZoomTrackBar->setAccessibleName(L.chart_labels.zoom);
}

// Fills the check list in the order of FTabs, so that row i stands for FTabs[i];
// CreateChartBtnClick finds the ticked tabs by that index.
void TChartsForm::ShowFor(std::vector<TChartTab> tabs, const QStringList &measures) {
  Captions();
  FTabs = std::move(tabs);
  CheckListBox->clear();
  for (const TChartTab &tab : FTabs) {
    auto *item = new QListWidgetItem(tab.Caption, CheckListBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
  ChartsTypeComboBox->clear();
  ChartsTypeComboBox->addItems(measures);
  // With no measures the index is -1, which CreateChartBtnClick takes as "none chosen".
  ChartsTypeComboBox->setCurrentIndex(measures.isEmpty() ? -1 : 0);
  FData = {};
  FTitle.clear();
  // Cleared before Draw, which then empties the chart without a signal; the null image sent
  // afterwards tells the receiver that there is no chart now.
  FCreated = false;
  Draw();
  emit ChartBuilt(QImage());
}

// The only place where ticks and measure are read: changing either leaves the chart alone until
// Create is clicked. The measure's position in the combo box is the number ChartData gets.
void TChartsForm::CreateChartBtnClick() {
  const int measure = ChartsTypeComboBox->currentIndex();
  if (measure >= 0) {
    std::vector<TChartTab> chosen;
    for (int i = 0; i < CheckListBox->count() && i < static_cast<int>(FTabs.size()); ++i)
      if (CheckListBox->item(i)->checkState() == Qt::Checked) chosen.push_back(FTabs[static_cast<size_t>(i)]);
    try {
      // FData is assigned only when ChartData returns. If it throws, data, title and FCreated all
      // stay as they were, so the old chart and its title still belong together.
      FData = ChartData(chosen, measure);
    } catch (const std::exception &e) {
      // The chart keeps what it showed; the user learns which cell is wrong.
      OpenMessage(this, QMessageBox::Warning, QString::fromUtf8(e.what()));
      return;
    }
    FTitle = ChartsTypeComboBox->currentText();
  }
  // Set before Draw so that Draw sends the picture. This is also reached without a measure, with
  // FData untouched.
  FCreated = true;
  Draw();
}

void TChartsForm::ComboBoxGalleryChange() {
  Draw();
}

// Leaves the series alone and only scales them, so dragging the slider does not rebuild the chart.
void TChartsForm::ZoomTrackBarChange() {
  ZoomLabel->setText(QStringLiteral("%1: %2").arg(Lang.chart_labels.zoom).arg(ZoomTrackBar->value()));
  ApplyZoom();
  if (FCreated) emit ChartBuilt(ChartImage());
}

// Builds the chart from nothing on each call: old series and axes go first, then come the new
// ones, the range, the zoom and last the picture, which therefore shows the finished state.
void TChartsForm::Draw() {
  QChart *chart = Chart();
  chart->removeAllSeries();
  for (QAbstractAxis *axis : chart->axes()) {
    // removeAxis hands the axis back to the caller, hence the delete. The loop runs over a list
    // returned by value, so removing axes does not disturb it.
    chart->removeAxis(axis);
    delete axis;
  }
  chart->setTitle(FTitle);
  // A combo box without a selection gives -1, which is taken as the first kind.
  const auto kind = static_cast<TSeriesKind>(std::max(ComboBoxGallery->currentIndex(), 0));
  const QStringList &categories = FData.Categories;
  // Without series no axes are made. After Create the picture is still sent, so the receiver does
  // not keep an older chart.
  if (FData.Series.empty()) {
    if (FCreated) emit ChartBuilt(ChartImage());
    return;
  }

  if (kind == TSeriesKind::Pie) {
    // Pies side by side, one per tab.
    const auto n = static_cast<qreal>(FData.Series.size());
    for (size_t i = 0; i < FData.Series.size(); ++i) {
      const TChartSeries &s = FData.Series[i];
      auto *pie = new QPieSeries;
      pie->setName(s.Title);
      for (const TChartPoint &p : s.Points) pie->append(p.Label, p.Value);
      // Day labels fit around one pie; beside others they overlap.
      if (FData.Series.size() == 1)
        for (QPieSlice *slice : pie->slices()) slice->setLabelVisible(slice->value() > 0);
      // The centre of the pie's share of the width: one pie sits at 0.5, two at 0.25 and 0.75.
      pie->setHorizontalPosition((static_cast<qreal>(i) + 0.5) / n);
      // The legend has markers only for series that are in the chart, so the pie must be added
      // before they are asked for.
      chart->addSeries(pie);
      // The legend names the pies, as it names the other kinds' series: one
      // marker per tab in its pie's colour; the slices carry the days.
      const QList<QLegendMarker *> markers = chart->legend()->markers(pie);
      for (qsizetype k = 0; k < markers.size(); ++k) markers[k]->setVisible(k == 0);
      if (!markers.isEmpty()) markers[0]->setLabel(s.Title);
    }
    ApplyZoom();
    if (FCreated) emit ChartBuilt(ChartImage());
    return;
  }

  const bool horizontal = kind == TSeriesKind::HorizArea || kind == TSeriesKind::HorizBar;
  auto *categoryAxis = new QBarCategoryAxis;
  categoryAxis->append(categories);
  if (!horizontal && categories.size() > 6) categoryAxis->setLabelsAngle(-90);  // whole dates, not "05/12/..."
  auto *valueAxis = new QValueAxis;
  chart->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
  chart->addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
  // Both start at 0, so the zero line is always within the range: 3 and 8 give 0 to 8, -4 and -1
  // give -4 to 0.
  qreal low = 0, high = 0;
  for (const TChartSeries &s : FData.Series)
    for (const TChartPoint &p : s.Points) {
      low = std::min(low, p.Value);
      high = std::max(high, p.Value);
    }

  if (kind == TSeriesKind::Bar || kind == TSeriesKind::HorizBar) {
    // The tabs' bars stand side by side at each day or month.
    QAbstractBarSeries *bars =
        kind == TSeriesKind::Bar ? static_cast<QAbstractBarSeries *>(new QBarSeries) : new QHorizontalBarSeries;
    for (const TChartSeries &s : FData.Series) {
      auto *set = new QBarSet(s.Title);
      // A bar set has no x values; a bar's position in the set is its category, so the gaps must
      // be filled with zeros.
      set->append(ValuesByCategory(s, categories));
      bars->append(set);
    }
    chart->addSeries(bars);
    bars->attachAxis(categoryAxis);
    bars->attachAxis(valueAxis);
  } else {
    for (const TChartSeries &s : FData.Series) {
      QAbstractSeries *series = XYSeries(kind, s, categories);
      // A series can be attached only to axes of the chart it belongs to, so addAxis and addSeries
      // both come before attachAxis.
      chart->addSeries(series);
      series->attachAxis(categoryAxis);
      series->attachAxis(valueAxis);
    }
  }
  // low equals high only when both are 0; the range 0 to 1 then keeps the axis from having no
  // length. applyNiceNumbers afterwards widens the range to round tick values.
  valueAxis->setRange(low, high > low ? high : low + 1);
  valueAxis->applyNiceNumbers();
  ApplyZoom();
  if (FCreated) emit ChartBuilt(ChartImage());
}

// The slider's value is absolute, while zoom multiplies the current state, hence the reset first:
// going from 150 to 200 would otherwise end at 300 percent.
void TChartsForm::ApplyZoom() {
  QChart *chart = Chart();
  const qreal factor = ZoomTrackBar->value() / 100.0;
  chart->zoomReset();
  const QList<QAbstractSeries *> series = chart->series();
  if (!series.isEmpty() && series.front()->type() == QAbstractSeries::SeriesTypePie) {
    // Pies have no axes to zoom, so their size changes instead, as a share of the plot area that
    // may not exceed 1. Three pies get 0.3 each at 100 percent and 0.45 at 150; a single one at
    // 200 would be 1.8 and is held at 1. Draw never mixes pies with other kinds, so the first
    // series tells the type of them all.
    const qreal share = 0.9 / static_cast<qreal>(series.size());
    for (QAbstractSeries *s : series) static_cast<QPieSeries *>(s)->setPieSize(std::min(1.0, share * factor));
  } else if (factor != 1.0 && !series.isEmpty()) {
    chart->zoom(factor);
  }
}

QImage TChartsForm::ChartImage() const {
  if (!FCreated) return {};
  // grab paints the view at its present size, so the picture's pixels follow the window.
  return Chart1->grab().toImage();
}

// open() returns at once. The name comes later through fileSelected, which a cancelled dialog does
// not send, and the dialog deletes itself on closing.
void TChartsForm::SaveChartClick() {
  auto *dialog = new QFileDialog(this, Lang.common_labels._save, QString(), QStringLiteral("Bitmap (*.bmp)"));
  dialog->setObjectName("SaveChartDialog");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  connect(dialog, &QFileDialog::fileSelected, this, &TChartsForm::SaveChartTo);
  dialog->open();
}

bool TChartsForm::SaveChartTo(const QString &chosen) {
  const QString file = ChartFileName(chosen);
  // Grabs the view directly because ChartImage is null before Create. An empty reason means that
  // the file was written.
  const QString why = SaveChartPicture(Chart1->grab().toImage(), file);
  if (why.isEmpty()) return true;
  OpenMessage(this, QMessageBox::Warning, file + "\n" + why);
  return false;
}

}  // namespace vantrel
