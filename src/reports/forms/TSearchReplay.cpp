// The search window's part on the map: the historical tabs as replay
// sources, an on/off tab's period replayed from its context menu, and a
// historical record's position shown on the map or its address in a message.
#include <QAction>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>

#include "app/TMainForm.h"
#include "map/ReplaySources.h"
#include "map/TMapCoordinates.h"
#include "options/TAPPlanguages.h"
#include "records/TrackRecords.h"
#include "reports/forms/TSearchPanelsForm.h"
#include "widgets/TRibbon.h"
#include "widgets/TStringGrid.h"

namespace vantrel {

std::vector<TReplaySource> TSearchPanelsForm::ReplaySources() const {
  std::vector<TReplaySource> sources;
  const TLangText lang = LangSnapshot(Lang);
  for (int i = 0; i < OPageControl->count(); ++i)
    if (const auto *page = qobject_cast<const TReportTabPage *>(OPageControl->widget(i)))
      if (TReplaySource s = ReplaySourceOfTab(page->Report(), lang)) sources.push_back(std::move(s));
  return sources;
}

namespace {

// The position of a historical record: columns 2 and 3 (latitude, longitude).
std::optional<std::pair<double, double>> RecordPosition(const TReportTabPage *page, int row) {
  if (!page || !page->Historical() || row < 0 || row >= page->agrid->RowCount()) return std::nullopt;
  const auto lat = ParseLatitude(page->agrid->Cell(2, row));
  const auto lng = ParseLongitude(page->agrid->Cell(3, row));
  if (!lat || !lng) return std::nullopt;
  return std::pair{*lat, *lng};
}

}  // namespace

void TSearchPanelsForm::AddReplayMenu(TReportTabPage *page) {
  if (page->Historical()) connect(page->agrid, &TStringGrid::CellDoubleClicked, this, &TSearchPanelsForm::StrsDblClick);
  auto *item = new QAction(Lang.maps_labels.getlocation, page->agrid);
  item->setObjectName("GetLocationItem" + page->Id());
  connect(item, &QAction::triggered, this, &TSearchPanelsForm::GetLocationItemClick);
  page->agrid->addAction(item);
  page->agrid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void TSearchPanelsForm::GetLocationItemClick() {
  const TReportTabPage *page = ActiveTab();
  if (!page || FBackupJob.Running() || FDriver.Running()) return;
  const int row = page->agrid->CurrentRow();
  if (row < 0) return;
  if (page->Historical()) {
    const auto position = RecordPosition(page, row);
    if (!position || !ShowLocation) return;
    if (FMain) FMain->MainToolBarPager->SetActivePage(TMainForm::MapPage);
    ShowLocation(position->first, position->second);
    return;
  }
  // Columns 2 and 3 hold the period's record seconds; they are shown as local times.
  bool okFrom = false, okTo = false;
  const int64_t from = page->agrid->Cell(2, row).toLongLong(&okFrom);
  const int64_t to = page->agrid->Cell(3, row).toLongLong(&okTo);
  const TTrackerObj tracker = TrackersDic.Value(page->Id());
  if (!okFrom || !okTo || tracker.id.isEmpty()) return;
  // The replay stops before anything it draws from changes; what it plays next
  // is a grid of its own.
  if (ClearReplay) ClearReplay();
  TReportSource source = SourceProvider();
  source.Lang = LangSnapshot(Lang);
  const TReportChoices choices = Choices();
  auto result = std::make_shared<TReplaySource>();
  StartBackupJob(
      Lang.maps_labels.getlocation, Lang.maps_labels.getlocation,
      [tracker, from, to, choices, source, result](const TJobProgress &progress) {
        TReportSource s = source;
        s.Progress = [progress](int64_t) { return progress(0, 0); };
        try {
          *result = PeriodReplaySource(tracker, from, to, choices, s);
        } catch (const ELoadCancelled &) {
          throw EJobCancelled();
        }
      },
      [this, result] {
        if (*result && ReplayPeriod) ReplayPeriod(*result);
      });
}

void TSearchPanelsForm::StrsDblClick(int, int row) {
  const auto position = RecordPosition(ActiveTab(), row);
  if (!position || !LookUpAddress) return;
  QPointer<TSearchPanelsForm> self(this);
  LookUpAddress(position->first, position->second, [self](const QString &text) {
    if (!self) return;
    // Opened, not run: the answer comes while the user goes on working.
    auto *box = new QMessageBox(QMessageBox::Information, Lang.maps_labels.geocoding, text, QMessageBox::Ok, self);
    box->setObjectName("AddressMessage");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
  });
}

}  // namespace vantrel
