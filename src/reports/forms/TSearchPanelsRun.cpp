// The search window: a search run on the report worker, its tabs and their settings.
#include "reports/forms/TSearchPanelsForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

#include "app/TMainForm.h"
#include "options/TAPPlanguages.h"
#include "reports/ChartSeries.h"
#include "reports/ReportKinds.h"
#include "reports/SearchChoices.h"
#include "reports/forms/TChartsForm.h"
#include "storage/SharedModel.h"
#include "storage/TIniFile.h"
#include "storage/TSettingsFile.h"
#include "widgets/TStringGrid.h"

namespace vantrel {

// --- search ---------------------------------------------------------------------------------

void TSearchPanelsForm::SearchToolBarButtonClick() {
  if (FDriver.Running() || FBackupJob.Running()) return;  // one search at a time, never beside a backup
  TrackersSearchEdit->clear();
  std::vector<TVehicleRec> vehicles;
  for (int r = 0; r < TrackersStringGrid->RowCount(); ++r) {
    if (!TrackersStringGrid->Checked(r)) continue;
    // Column 4 holds the id under which TrackersDic keeps the tracker; the other fields come from
    // the dictionary and not from the grid's text.
    const QString id = TrackersStringGrid->Cell(4, r);
    const TTrackerObj t = TrackersDic.Value(id);
    vehicles.push_back({id, t.UnitID, t.VehicleReg, t.drivername, t.ttype});
  }
  // Leaving here, before FreeTabs, keeps the results of the last search open when no vehicle is
  // checked.
  if (vehicles.empty()) {
    QMessageBox::critical(FMain ? static_cast<QWidget *>(FMain) : this, QString(),
                          LangText(u"messages_labels", u"novehicles"), QMessageBox::Ok);
    return;
  }
  TReportChoices choices = Choices();
  // Refused before anything is cleared or allocated: the open tabs stay.
  if (choices.ReportIndex != 0)
    if (const QString problem = SplitSpanProblem(choices.Split, choices.FromPicker, choices.ToPicker);
        !problem.isEmpty()) {
      QMessageBox::critical(FMain ? static_cast<QWidget *>(FMain) : this, QString(), problem, QMessageBox::Ok);
      return;
    }
  TReportSource source = SourceProvider();
  // The search gets its own copy of the texts, taken at its start, so a language change in the
  // meantime does not mix two languages in one run.
  source.Lang = LangSnapshot(Lang);
  if (ClearLive) ClearLive();
  FreeTabs();
  // OnTabReady turns the position it is given into a tab id through this list, so it has to be
  // complete before the driver starts.
  FSearchIds.clear();
  const bool fleet = FleetChosen();
  if (fleet)
    FSearchIds.push_back(QStringLiteral("fleet"));  // one tab for every vehicle
  else
    for (const TVehicleRec &v : vehicles) FSearchIds.push_back(v.id);
  // Counts vehicles, not tabs: a fleet search over 5 vehicles has one id and one tab, yet its
  // progress runs to 5. It is taken before the vehicles are moved into the driver below.
  FSearchCount = static_cast<int>(vehicles.size());
  // The count is at least 1 here; a range of 0 to 0 would turn the bar into a busy indicator.
  WaitingForm->ProgressBar1->setRange(0, FSearchCount);
  WaitingForm->ProgressBar1->setValue(0);
  WaitingForm->setWindowTitle(LangText(u"status_labels", u"downloading"));
  WaitingForm->VehiclesLabel->setText(
      QStringLiteral("Completed %1 %2 %3").arg(0).arg(LangText(u"common_labels", u"_of")).arg(FSearchCount));
  WaitingForm->show();
  OPageControl->show();
  // Stays disabled until OnFinished enables it again.
  if (FMain) FMain->SearchToolBarButton->setEnabled(false);
  if (fleet)
    FDriver.StartFleet(std::move(vehicles), std::move(choices), std::move(source));
  else
    FDriver.Start(std::move(vehicles), std::move(choices), std::move(source));
  UpdateToolButtons();
}

// Changes nothing in the window itself; OnFinished hides the waiting form and gives the search
// button back.
void TSearchPanelsForm::CancelSearch() {
  FDriver.Cancel();
}

void TSearchPanelsForm::OnTabReady(int position, TReportTabPtr tab) {
  // A position beyond the list still gets a tab, with the position number as its id.
  const QString id = position < static_cast<int>(FSearchIds.size()) ? FSearchIds[static_cast<size_t>(position)]
                                                                     : QString::number(position);
  AddTab(id, std::move(tab));
}

void TSearchPanelsForm::AddTab(const QString &id, TReportTabPtr tab) {
  auto *page = new TReportTabPage(id, std::move(tab), Looks(), OPageControl);
  // The columns follow the check list as it stands when the tab arrives, so a tab added later in a
  // search can differ from an earlier one until ApplySettingsBtnClick brings them all into line.
  QList<bool> states;
  for (int k = 0; k < ColumnsCheckListBox->count(); ++k)
    states << (ColumnsCheckListBox->item(k)->checkState() == Qt::Checked);
  page->ApplyColumns(states);
  AddReplayMenu(page);
  // The caption is read through the page because tab was moved into it above.
  const int index = OPageControl->addTab(page, page->Report().Caption);
  OPageControl->setCurrentIndex(index);
}

void TSearchPanelsForm::OnProgress(int done, int count) {
  WaitingForm->ProgressBar1->setValue(done);
  // Rounded to the nearest whole: 1 of 3 shows 33 and 2 of 3 shows 67. A count of 0 gives 100
  // instead of a division by zero.
  const int percent = count ? static_cast<int>(std::lround(100.0 * done / count)) : 100;
  WaitingForm->setWindowTitle(LangText(u"status_labels", u"downloading") + " " + QString::number(percent) + " %");
  WaitingForm->VehiclesLabel->setText(QStringLiteral("Completed %1 of %2").arg(done).arg(count));
}

void TSearchPanelsForm::OnFinished(bool cancelled, const QString &error) {
  WaitingForm->hide();
  if (FMain) FMain->SearchToolBarButton->setEnabled(true);
  // The buttons are brought up to date before the error message, which blocks until it is closed;
  // SearchFinished follows after that.
  OPageControlChange();
  if (!error.isEmpty()) QMessageBox::critical(FMain ? static_cast<QWidget *>(FMain) : this, QString(), error);
  emit SearchFinished(cancelled);
}

void TSearchPanelsForm::FreeTabs() {
  if (ClearReplay) ClearReplay();  // no vehicle moves on over results that are going
  FChartImage = QImage();          // a chart of the tabs going away
  // removeTab only takes the page out of the tab widget and does not delete it, so each page is
  // deleted by hand. The count shrinks with each round, which is why index 0 is used throughout.
  while (OPageControl->count()) {
    QWidget *w = OPageControl->widget(0);
    OPageControl->removeTab(0);
    delete w;
  }
}

TReportTabPage *TSearchPanelsForm::TabOf(const QString &id) const {
  for (int i = 0; i < OPageControl->count(); ++i)
    if (auto *page = qobject_cast<TReportTabPage *>(OPageControl->widget(i)); page && page->Id() == id) return page;
  return nullptr;
}

// Null when no tab is open or the current widget is no report page; callers have to check.
TReportTabPage *TSearchPanelsForm::ActiveTab() const {
  return qobject_cast<TReportTabPage *>(OPageControl->currentWidget());
}

// Replay, printing and the exports depend on the active tab having rows, while the chart button
// depends on all tabs together.
void TSearchPanelsForm::OPageControlChange() {
  UpdateToolButtons();
  if (!FMain) return;
  const TReportTabPage *page = ActiveTab();
  const bool rows = page && page->DataRowCount() > 0;
  // Replay needs the first report kind; no selection, index -1, counts as the first.
  const bool replay = rows && ReportsComboBox->currentIndex() <= 0;
  FMain->TrackingReplayShowButton->setEnabled(replay && FMain->Panels.TrackingReplayPanel);
  FMain->TrackingReplayMenuButton->setEnabled(replay && FMain->Panels.TrackingReplayPanel);
  // Whatever brought the tabs (a search or a backup), the chart needs split on/off summaries
  // or the fleet tab.
  bool chartable = OPageControl->count() > 0;
  // One tab that cannot be charted is enough to end the loop and disable the button; with no tabs
  // it starts out false.
  for (int i = 0; i < OPageControl->count() && chartable; ++i) {
    const auto *tab = qobject_cast<const TReportTabPage *>(OPageControl->widget(i));
    chartable = tab && (tab->Report().Fleet || Chartable(tab->Report()));
  }
  ChartToolBarButton->setEnabled(chartable);
  PrintPreviewToolBarButton->setEnabled(rows);
  ExportToExcelToolBarButton->setEnabled(rows);
  ExportTracksToolBarButton->setEnabled(rows);
}

// --- tabs ------------------------------------------------------------------------------

void TSearchPanelsForm::ApplySettingsBtnClick() {
  QList<bool> states;
  int checked = 0;
  for (int k = 0; k < ColumnsCheckListBox->count(); ++k) {
    states << (ColumnsCheckListBox->item(k)->checkState() == Qt::Checked);
    checked += states.back();
  }
  // Checked before anything is written or applied, so a refused choice leaves both the settings
  // and the tabs as they were.
  if (checked < MinChosenColumns) {
    QMessageBox::information(FMain ? static_cast<QWidget *>(FMain) : this, QString(),
                             LangText(u"messages_labels", u"columnslimit").replace("%s", "4"));
    return;
  }
  TIniFile ini(AppSettings.AppPath + "settings.ini");
  try {
    WriteColumnChoice(ini, ChosenColumnsSection(), states);
  } catch (const EIniFileError &e) {
    // The open tabs still take the choice; only remembering it failed.
    QMessageBox::warning(FMain ? static_cast<QWidget *>(FMain) : this, QString(), QString::fromUtf8(e.what()));
  }
  for (int i = 0; i < OPageControl->count(); ++i)
    if (auto *page = qobject_cast<TReportTabPage *>(OPageControl->widget(i))) page->ApplyColumns(states);
}

// Works on the active tab only, and only if it is neither historical nor the fleet tab. Each click
// builds the filter anew from the controls.
void TSearchPanelsForm::ApplyBtnClick() {
  TReportTabPage *page = ActiveTab();
  if (!page || page->Historical() || page->Report().Fleet) return;
  TRowFilter filter;
  // Entry 2 of the list gives "=2"; the first entry or no selection gives "=*".
  filter.Add(21, FilterComboBox->currentIndex() <= 0 ? QStringLiteral("=*")
                                                     : "=" + QString::number(FilterComboBox->currentIndex()));
  if (FmileageEdit->isEnabled()) filter.Add(5, ">=" + FmileageEdit->text());
  // Values of 1, 30 and 0 are first written as "1 H 30 M 0 S", the form HMSToSeconds reads, and
  // the result becomes a lower bound on column 20.
  const int64_t seconds = HMSToSeconds(QStringLiteral("%1 H %2 M %3 S")
                                           .arg(Hfilter->value())
                                           .arg(Mfilter->value())
                                           .arg(Sfilter->value()));
  filter.Add(20, ">=" + QString::number(seconds));
  page->SetMainFilter(filter);
}

}  // namespace vantrel
