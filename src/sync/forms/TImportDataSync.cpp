// The synchronisation face of TImportDataForm: the tracker list in the main
// window's Synchronization tab, its users/collections picker and filters, and
// the progress a round reports.
#include <QComboBox>
#include <QDateTime>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "Units/FunctionsUnit.h"
#include "app/TMainForm.h"
#include "options/TAPPlanguages.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TListsLoader.h"
#include "sync/SyncDatabases.h"
#include "sync/TSyncSession.h"
#include "sync/forms/FormMessages.h"
#include "sync/forms/TImportDataForm.h"
#include "widgets/TStringGrid.h"

namespace vantrel {

namespace {

// Turns the ticked users or collections into tracker rows and keeps those rows in step with a
// running round. FillUsersGrid reads the picker list on a worker thread, draw_syncTrackersList
// builds the rows from it, and ApplyFilter narrows them by search text or radio button. The
// session's signals, connected in ConnectSession, find their row by tracker id through FRowOfId,
// so that map has to be rebuilt after a redraw or a sort. Cells hold raw values, Unix seconds and
// status numbers, which hooks turn into text and colour. Both Build methods must run before
// TranslateSyncPanel, which gives the widgets their texts.
const QColor NeverColor(0xc6, 0x28, 0x28);
const QColor StaleColor(0xb0, 0x6a, 0x00);
const QColor ActiveColor(0x1f, 0x5f, 0xbf);
const QColor FinishedColor(0x2e, 0x7d, 0x32);

// The words come from Lang at each call, so a status follows the current language when it is next
// drawn. A number outside the listed states gives an empty text.
QString StatusText(int status) {
  const TAPPlanguages &L = Lang;
  switch (status) {
    case ssStopped:
      return L.status_labels.stopped;
    case ssScheduled:
      return L.status_labels.scheduled;
    case ssStarted:
      return L.status_labels.started;
    case ssDownloading:
      return L.status_labels.downloading;
    case ssSaving:
      return L.status_labels.saving;
    case ssFinished:
      return L.status_labels.finished;
    case ssRepaired:
      return L.status_labels.repaired;
    default:
      return {};
  }
}

}  // namespace

// The widgets are made without captions here; TranslateSyncPanel adds them. SyncPanel has no
// parent until it is put into the layout of the main window's tab at the end.
void TImportDataForm::BuildSyncPanel() {
  SyncPanel = new QWidget;
  SyncPanel->setObjectName("SyncPanel");
  auto *column = new QVBoxLayout(SyncPanel);
  column->setContentsMargins(4, 4, 4, 4);
  auto *bar = new QHBoxLayout;
  UsersCollsMenuButton = new QToolButton(SyncPanel);
  UsersCollsMenuButton->setObjectName("UsersCollsMenuButton");
  UsersCollsMenuButton->setCheckable(true);
  TrackersSearchEdit = new QLineEdit(SyncPanel);
  TrackersSearchEdit->setObjectName("TrackersSearchEdit");
  TrackersSearchEdit->setClearButtonEnabled(true);
  TrackersSearchEdit->setMaximumWidth(320);
  SyncStatusLabel = new QLabel(SyncPanel);
  SyncStatusLabel->setObjectName("SyncStatusLabel");
  bar->addWidget(UsersCollsMenuButton);
  bar->addWidget(TrackersSearchEdit);
  bar->addWidget(SyncStatusLabel, 1);
  column->addLayout(bar);

  SyncSplitter = new QSplitter(Qt::Vertical, SyncPanel);
  UsersListPanel = new QWidget(SyncSplitter);
  UsersListPanel->setObjectName("UsersListPanel");
  auto *users = new QVBoxLayout(UsersListPanel);
  users->setContentsMargins(0, 0, 0, 0);
  auto *orderRow = new QHBoxLayout;
  OrderByLabel = new QLabel(UsersListPanel);
  SyncOrderByComboBox = new QComboBox(UsersListPanel);
  SyncOrderByComboBox->setObjectName("SyncOrderByComboBox");
  OrderByLabel->setBuddy(SyncOrderByComboBox);
  ApplyUsersButton = new QPushButton(UsersListPanel);
  ApplyUsersButton->setObjectName("ApplyUsersButton");
  orderRow->addWidget(OrderByLabel);
  orderRow->addWidget(SyncOrderByComboBox, 1);
  orderRow->addWidget(ApplyUsersButton);
  users->addLayout(orderRow);
  SyncUsersStringGrid = new TStringGrid(UsersListPanel);
  SyncUsersStringGrid->setObjectName("SyncUsersStringGrid");
  SyncUsersStringGrid->SetCheckBoxes(true);
  SyncUsersStringGrid->SetNumbering(true);
  SyncUsersStringGrid->SetFixedColumn(true);
  SyncUsersStringGrid->Reset(4);
  // The hidden column holds the id of the user or collection. draw_syncTrackersList reads it from
  // the ticked rows, so it has to stay at index 3 in step with the rows FillUsersGrid adds.
  SyncUsersStringGrid->HideColumn(3);
  users->addWidget(SyncUsersStringGrid);
  UsersListPanel->hide();

  SyncStringGrid = new TStringGrid(SyncSplitter);
  SyncStringGrid->setObjectName("SyncStringGrid");
  SyncStringGrid->SetCheckBoxes(true);
  SyncStringGrid->SetNumbering(true);
  SyncStringGrid->SetFixedColumn(true);
  SyncStringGrid->SetBanding(true);
  SyncStringGrid->SetCellAlignment(Qt::AlignCenter);
  SyncStringGrid->SetRowSelect(true);
  // Changes only what is shown; the stored cell stays a plain number, which the colour hook and
  // the filters depend on. An empty or unreadable last update converts to 0 and is therefore shown
  // as never updated.
  SyncStringGrid->SetDisplayTextHook([this](int col, int row, const QString &raw) -> QString {
    if (col == slLastUpdate) {
      const qint64 seconds = raw.toLongLong();
      if (seconds <= 0) return Lang.common_labels._never;
      // The time zone is added as seconds, and for display only. The colour hook and the hours
      // column compare the unshifted Unix time with the clock, so a shifted value must not be
      // stored in the cell.
      return DateTimeToText(UnixSecondsToDateTime(seconds + AppSettings.TimeZone));
    }
    if (col == slStatus) {
      const QString word = StatusText(raw.toInt());
      // Counts are kept by tracker id and not by row, so they survive sorting and redrawing. With
      // 120 records written, the cell reads as the status word followed by "(120 records)", with
      // the last word taken from the language; with none written it is the status word alone.
      const qint64 written = FWritten.value(SyncStringGrid->Cell(slId, row));
      return written > 0 ? QStringLiteral("%1 (%2 %3)").arg(word).arg(written).arg(Lang.common_labels._records) : word;
    }
    return raw;
  });
  // Never updated: red; last update more than 23 hours ago: amber.
  SyncStringGrid->SetFontColorHook([](int col, int, const QString &raw, const QString &) -> QColor {
    if (col == slLastUpdate) {
      const qint64 seconds = raw.toLongLong();
      if (seconds <= 0) return NeverColor;
      // The limit is 82800 seconds and is separate from the 24 hours that ApplyFilter uses for its
      // own choice; changing one leaves the other as it is.
      if (QDateTime::currentSecsSinceEpoch() - seconds > 23 * 3600) return StaleColor;
    } else if (col == slStatus) {
      const int status = raw.toInt();
      // A range test, so the states of a tracker being worked on must stay next to each other in
      // the enum, from started to saving.
      if (status >= ssStarted && status <= ssSaving) return ActiveColor;
      if (status == ssFinished || status == ssRepaired) return FinishedColor;
    }
    return {};
  });
  ResetSyncGrid();
  const int widths[] = {50, 20, 150, 150, 150, 180};
  // Widths are given for the first six columns only; the id and hours columns behind them are
  // hidden by ResetSyncGrid.
  for (int c = 0; c < 6; ++c) SyncStringGrid->SetColumnWidth(c, widths[c]);
  // Sorting moves rows, and without a new index the progress of one tracker would be written into
  // the row of another.
  connect(SyncStringGrid, &TStringGrid::Sorted, this, &TImportDataForm::RebuildRowIndex);
  SyncSplitter->addWidget(UsersListPanel);
  SyncSplitter->addWidget(SyncStringGrid);
  // Index 1 is the tracker list, so it takes the extra height when the window grows, and the
  // picker above it keeps its size.
  SyncSplitter->setStretchFactor(1, 1);
  column->addWidget(SyncSplitter, 1);
  FMainForm->SyncTab->layout()->addWidget(SyncPanel);

  connect(UsersCollsMenuButton, &QToolButton::toggled, UsersListPanel, &QWidget::setVisible);
  // The activated signal comes from a choice by the user, not from setCurrentIndex. Refilling the
  // combo in FillPickLists or TranslateSyncPanel therefore starts no fill through this connection.
  connect(SyncOrderByComboBox, &QComboBox::activated, this, [this] { FillUsersGrid(); });
  connect(ApplyUsersButton, &QPushButton::clicked, this, [this] {
    // If another filter was chosen, this also clears the search text through the toggled handler.
    // If this button was already on, no signal is sent, and a typed search goes on to filter the
    // new rows.
    AllTrackersRadioButton->setChecked(true);
    draw_syncTrackersList();
  });
  connect(TrackersSearchEdit, &QLineEdit::textChanged, this, &TImportDataForm::ApplyFilter);
}

void TImportDataForm::BuildRibbonPanels() {
  FilterPanel = new QWidget;
  FilterPanel->setObjectName("FilterPanel");
  auto *filters = new QVBoxLayout(FilterPanel);
  AllTrackersRadioButton = new QRadioButton(FilterPanel);
  AllTrackersRadioButton->setObjectName("AllTrackersRadioButton");
  NeverUpdatedRadioButton = new QRadioButton(FilterPanel);
  NeverUpdatedRadioButton->setObjectName("NeverUpdatedRadioButton");
  LostUpdatedRadioButton = new QRadioButton(FilterPanel);
  LostUpdatedRadioButton->setObjectName("LostUpdatedRadioButton");
  // Set before the handlers below are connected, so that building the panel does not run
  // ApplyFilter.
  AllTrackersRadioButton->setChecked(true);
  for (QRadioButton *r : {AllTrackersRadioButton, NeverUpdatedRadioButton, LostUpdatedRadioButton}) {
    filters->addWidget(r);
    connect(r, &QRadioButton::toggled, this, [this](bool on) {
      // A change of choice sends toggled twice, once for the button that goes off and once for the
      // one that goes on; only the second may act.
      if (!on) return;
      // One filter at a time: a choice here replaces the search text.
      const QSignalBlocker quiet(TrackersSearchEdit);
      // Unblocked, this would call ApplyFilter through textChanged and the line below would call
      // it a second time.
      TrackersSearchEdit->clear();
      ApplyFilter();
    });
  }

  ToolsPanel = new QWidget;
  ToolsPanel->setObjectName("ToolsPanel");
  auto *tools = new QHBoxLayout(ToolsPanel);
  ExportToExcelToolBarButton = new QToolButton(ToolsPanel);
  ExportToExcelToolBarButton->setObjectName("ExportToExcelToolBarButton");
  PrintPreviewToolBarButton = new QToolButton(ToolsPanel);
  PrintPreviewToolBarButton->setObjectName("PrintPreviewToolBarButton");
  for (QToolButton *b : {ExportToExcelToolBarButton, PrintPreviewToolBarButton}) {
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addWidget(b);
  }
  connect(ExportToExcelToolBarButton, &QToolButton::clicked, this, &TImportDataForm::ExportToExcelToolBarButtonClick);
  connect(PrintPreviewToolBarButton, &QToolButton::clicked, this, &TImportDataForm::PrintPreviewToolBarButtonClick);

  FMainForm->Panels.SyncFilterPanel = FilterPanel;
  FMainForm->Panels.SyncToolsPanel = ToolsPanel;
  FMainForm->AttachDropDownPanels();
  connect(FMainForm->btnSync, &QToolButton::clicked, this, &TImportDataForm::btnSyncClick);
  // The clicked signal, unlike toggled, is not sent when code sets the box, so restoring its state
  // does not write the setting again or start a round.
  connect(FMainForm->chkAutoSync, &QCheckBox::clicked, this, &TImportDataForm::chkAutoSyncClick);
  connect(FMainForm->DataFolderButton, &QToolButton::clicked, this, [this] {
    show();
    raise();
    activateWindow();
  });
  FMainForm->DataFolderButton->setEnabled(true);
}

// Needs a live FSession, as its signals are connected here. The notifier's connections belong to
// the form and outlast the session, which StopForExit destroys; that is why their handlers test
// FSession first. A second call would connect the notifier's handlers twice.
void TImportDataForm::ConnectSession() {
  TSyncSession *s = FSession.get();
  TListsNotifier &notifier = ListsNotifier();
  // Lowers the flag that draw_syncTrackersList raises again at its end, so that a list drawn
  // before the reload does not count as the new one.
  connect(&notifier, &TListsNotifier::ReloadBegins, this, [this] {
    if (FSession) FSession->SetFinishShowing(false);
  });
  connect(&notifier, &TListsNotifier::TrackerListsChanged, this, &TImportDataForm::draw_syncTrackersList);
  connect(&notifier, &TListsNotifier::AccountListsEmptied, this, [this] {
    ResetSyncGrid();
    ++FUsersGeneration;  // a fill on its way would bring the emptied account back
    FUsersPending = FRedrawPending = false;
    SyncUsersStringGrid->Table().Clear();
    SyncUsersStringGrid->Refresh();
  });
  // A run asks for the reload and waits until the list is drawn again.
  connect(s, &TSyncSession::ListsChanged, this, [this](int module) {
    try {
      ListsNotifier().draw_Lists(static_cast<TModules>(module));
    } catch (const std::exception &e) {
      SyncStatusLabel->setText(QString::fromUtf8(e.what()));
      // A failed reload returns before the redraw that would raise the finish flag, so the run is
      // asked to stop.
      if (FSession) FSession->RequestStop();
      return;
    }
    const bool trackers = module == static_cast<int>(TModules::mAll) || module == static_cast<int>(TModules::mTrackers);
    // The reload may already have drawn the list through TrackerListsChanged. The flag is then
    // raised and a second drawing is skipped.
    if (trackers && FSession && !FSession->FinishShowing()) draw_syncTrackersList();
  });
  // The picker is read again only when it shows the kind of list that changed: index 0 is users,
  // index 1 is collections.
  connect(s, &TSyncSession::AccountListChanged, this, [this](int list) {
    if ((list == alUsers && SyncOrderByComboBox->currentIndex() == 0) ||
        (list == alCollections && SyncOrderByComboBox->currentIndex() == 1))
      FillUsersGrid();
  });
  connect(s, &TSyncSession::UpdateStatus, this, &TImportDataForm::draw_UpdateStatus);
  connect(s, &TSyncSession::LastUpdate, this, &TImportDataForm::draw_LastUpdate);
  connect(s, &TSyncSession::AfterSync, this, &TImportDataForm::draw_AfterSync);
  connect(s, &TSyncSession::RecordsWritten, this, [this](int id, qint64 rows) {
    // Added up before the row is looked up, so records of a tracker that is not in the list still
    // count in the round's total.
    FWritten[QString::number(id)] += rows;
    const int row = RowOfId(id);
    // The same status is written back on purpose: the stored value stays, while the text shown for
    // it now includes the new count from FWritten.
    if (row >= 0) SyncStringGrid->SetCell(slStatus, row, SyncStringGrid->Cell(slStatus, row));
  });
  const auto tell = [this](int id, const QString &message) {
    const int row = RowOfId(id);
    const QString vehicle = row >= 0 ? SyncStringGrid->Cell(slVehicle, row) : QString::number(id);
    // Notices gather over the whole round; draw_AfterSync puts them behind the total, and
    // StartRound empties them.
    FNotices << vehicle + ": " + message;
    SyncStatusLabel->setText(FNotices.last());
  };
  connect(s, &TSyncSession::DownloadFailed, this, tell);
  connect(s, &TSyncSession::RecordFileSetAside, this, tell);
}

bool TImportDataForm::FinishShowing() const {
  return FSession && FSession->FinishShowing();
}

// SyncWork counts as well as the session's own state, so a round is still taken as running while
// either of them says so. Without a session the answer is false, whatever SyncWork holds.
bool TImportDataForm::Running() const {
  return FSession && (FSession->IsRunning() || AppSettings.SyncWork);
}

bool TImportDataForm::AutoMode() const {
  return FMainForm->chkAutoSync->isChecked();
}

// Gives -1 for an id that is not in the list, which is normal while the grid is being redrawn or
// when the picker leaves the tracker out. Callers must test for it before touching a cell.
int TImportDataForm::RowOfId(int id) const {
  return FRowOfId.value(QString::number(id), -1);
}

// Has to follow each change of row order or content. Should an id occur twice, the later row wins.
void TImportDataForm::RebuildRowIndex() {
  FRowOfId.clear();
  for (int r = 0; r < SyncStringGrid->RowCount(); ++r) FRowOfId.insert(SyncStringGrid->Cell(slId, r), r);
}

void TImportDataForm::FillPickLists() {
  // Clearing the combo loses its choice, so the index is kept across the refill. It is -1 on the
  // first call, which becomes 0, the users.
  const int previous = SyncOrderByComboBox->currentIndex();
  SyncOrderByComboBox->clear();
  SyncOrderByComboBox->addItems({Lang.users_labels.users, Lang.collections_labels.collections});
  SyncOrderByComboBox->setCurrentIndex(previous < 0 ? 0 : previous);
  FillUsersGrid();
}

// Empties the picker at once and fills it later: a worker thread reads the names, and the finished
// handler adds them on the UI thread. Until then FUsersPending makes draw_syncTrackersList wait.
void TImportDataForm::FillUsersGrid() {
  TStringGrid *grid = SyncUsersStringGrid;
  const bool collections = SyncOrderByComboBox->currentIndex() == 1;
  grid->Reset(
      4, {QString(), QString(), collections ? Lang.collections_labels.collectionname : Lang.users_labels.username});
  grid->HideColumn(3);
  grid->SetTitleChecked(true);
  // Each call outdates the reads started before it. If fill 5 is still reading when fill 6 starts,
  // the result of 5 finds the counter at 6 and is dropped, even if it arrives last.
  const int generation = ++FUsersGeneration;
  // Whatever made this list change, the search window's users list follows;
  // during a round only at its end, as a read now would wait on the run's
  // writes to the information database on the UI thread.
  if (!Running()) emit ListsNotifier().UsersListsChanged();
  // Without an account or a data folder the information database is not the shown account's.
  if (AppSettings.ActiveUser.id.isEmpty() || DataFolderListBox->count() == 0 || AppSettings.Path.isEmpty()) {
    // Nothing is read in this case, and an earlier read is already outdated by the counter, so no
    // redraw needs to wait.
    FUsersPending = false;
    return;
  }
  FUsersPending = true;
  // The path and the account are copied here, so the worker does not read AppSettings while the UI
  // thread may change it.
  const QString file = Schemas::InfoDatabasePath(AppSettings.Path);
  const TActiveUser user = AppSettings.ActiveUser;
  auto *watcher = new QFutureWatcher<std::vector<TPickEntry>>(this);
  connect(watcher, &QFutureWatcher<std::vector<TPickEntry>>::finished, this, [this, watcher, generation] {
    watcher->deleteLater();
    if (generation != FUsersGeneration) return;  // a newer fill is on its way
    FUsersPending = false;
    TStringGrid *grid = SyncUsersStringGrid;
    for (const TPickEntry &e : watcher->result()) grid->Table().AddRow(QStringList{QString(), QString(), e.Name, e.Id});
    // New entries start ticked, so the first drawing covers all users or collections until the
    // user unticks some.
    grid->Table().SetAllChecked(true);
    grid->Refresh();
    grid->UpdateTitleCheck();
    grid->AutoSizeColumn(2);
    // A redraw asked for during the read is made up for now. FUsersPending has to be false by this
    // point, or the call would only postpone itself again.
    if (FRedrawPending) {
      FRedrawPending = false;
      draw_syncTrackersList();
    }
  });
  watcher->setFuture(QtConcurrent::run([file, user, collections] {
    try {
      auto info = OpenWorkerSqlite(file);
      return collections ? ReadCollectionsList(*info, user.DB) : ReadUsersList(*info, user);
    } catch (const std::exception &) {
      return std::vector<TPickEntry>{};  // no table yet: the list stays empty
    }
  }));
}

// Rebuilds the rows from the ticked picker entries, restores index and filter, and then tells the
// session that the list is shown. While the picker is still being read, it only notes that a
// redraw is wanted, and the fill calls it again.
void TImportDataForm::draw_syncTrackersList() {
  if (DataFolderListBox->count() == 0 || AppSettings.ActiveUser.id.isEmpty()) return;
  if (FUsersPending) {
    FRedrawPending = true;  // drawn with the users it lists, once they have landed
    return;
  }
  QStringList checkedIds;
  try {
    TSyncListInput in;
    const int mode = SyncOrderByComboBox->currentIndex();
    ResetSyncGrid();
    // An empty combo has index -1; the list then stays empty, as the grid was reset just before.
    if (mode != 0 && mode != 1) return;
    in.Mode = static_cast<TSyncListMode>(mode);
    for (int r = 0; r < SyncUsersStringGrid->RowCount(); ++r)
      if (SyncUsersStringGrid->Checked(r)) in.CheckedIds << SyncUsersStringGrid->Cell(3, r);
    in.LastUpdates = LastUpdatesDic.Snapshot();
    // One clock reading goes with the whole drawing, so the hours of all rows are measured against
    // the same moment.
    in.NowUnix = QDateTime::currentSecsSinceEpoch();
    in.RoundIds = FRoundIds;
    const std::vector<TSyncListRow> rows = SyncListRows(TrackersDic.Snapshot(), in);
    TTextTable &table = SyncStringGrid->Table();
    table.Reserve(static_cast<int>(rows.size()));
    // Drawn during a round, its trackers are waiting for their turn.
    const bool round = Running();
    for (const TSyncListRow &row : rows) {
      // In a round, a ticked row starts as scheduled and an unticked one as stopped. A tracker
      // already downloading also returns to scheduled until its next status signal.
      const QString status = QString::number(round && row.Checked ? ssScheduled : ssStopped);
      // Values are matched to columns by position, so their order must follow the sl constants.
      // The first two columns carry no text.
      const int r = table.AddRow(
          QStringList{QString(), QString(), row.Vehicle, row.Driver, row.LastUpdate, status, row.Id, row.Hours});
      if (row.Checked) {
        table.SetChecked(r, true);
        checkedIds << row.Id;
      }
    }
    SyncStringGrid->Refresh();
    SyncStringGrid->UpdateTitleCheck();
    // ResetSyncGrid emptied the index, so until this call progress signals find no row.
    RebuildRowIndex();
    ApplyFilter();
  } catch (const std::exception &) {
    // As far as it got: the list shows the rows drawn so far.
  }
  // A round that started with nothing ticked downloads what is listed now.
  if (Running() && FRoundIds.isEmpty()) FRoundIds = QSet<QString>(checkedIds.begin(), checkedIds.end());
  // Reached after an exception too: a waiting run is released even by a partly drawn list, and it
  // gets the ids ticked up to that point.
  if (FSession) FSession->SetFinishShowing(true, checkedIds);
  emit ListDrawn();
}

// Search text takes precedence over the radio buttons. Typing "12" looks for "*12*" in driver or
// vehicle, and either match is enough; with no text and the all-trackers choice, the filter is
// cleared.
void TImportDataForm::ApplyFilter() {
  TRowFilter filter;
  const QString text = TrackersSearchEdit->text();
  if (!text.isEmpty()) {
    filter.SetJoin(TRowFilter::TJoin::Or);
    filter.Add(slDriver, "*" + text + "*");
    filter.Add(slVehicle, "*" + text + "*");
  } else if (NeverUpdatedRadioButton->isChecked()) {
    // Compares the stored value, not the word shown for it. This is why draw_LastUpdate writes "0"
    // for a tracker without an update.
    filter.Add(slLastUpdate, QStringLiteral("=0"));
  } else if (LostUpdatedRadioButton->isChecked()) {
    filter.Add(slHours, QStringLiteral(">=24"));
  }
  if (filter.IsEmpty())
    SyncStringGrid->ClearFilter();
  else
    SyncStringGrid->SetFilter(filter);
}

// An id of 0 addresses every ticked row; any other id addresses one tracker and is ignored if it
// is not listed.
void TImportDataForm::draw_UpdateStatus(int status, int id) {
  if (id != 0) {
    const int row = RowOfId(id);
    if (row < 0) return;
    // A tracker the round reports on is ticked even if it was not before, so that later calls with
    // id 0 reach it too.
    if (!SyncStringGrid->Checked(row)) SyncStringGrid->SetChecked(row, true);
    if (status >= ssStopped && status <= ssRepaired) SyncStringGrid->SetCell(slStatus, row, QString::number(status));
    return;
  }
  // Numbers outside the known states are dropped here, as StatusText would show them as an empty
  // cell.
  if (status < ssStopped || status > ssRepaired) return;
  for (int r = 0; r < SyncStringGrid->RowCount(); ++r)
    if (SyncStringGrid->Checked(r)) SyncStringGrid->SetCell(slStatus, r, QString::number(status));
}

void TImportDataForm::draw_LastUpdate(qint64 lastUpdate, int id) {
  const int row = RowOfId(id);
  if (row < 0) return;
  // Zero and negative times are both stored as "0", the one form that the never-updated filter
  // matches.
  const QString value = lastUpdate > 0 ? QString::number(lastUpdate) : QStringLiteral("0");
  SyncStringGrid->SetCell(slLastUpdate, row, value);
  // The hidden hours value is derived from the last update, so both cells must change together, or
  // the 24-hour filter would judge the tracker by its old time.
  SyncStringGrid->SetCell(slHours, row, HoursSinceUpdate(value, QDateTime::currentSecsSinceEpoch()));
}

// Closes a round in the window: the session is stopped first, then the search window's users list
// gets the refresh that FillUsersGrid held back, and the controls go idle. FWritten and FNotices
// are left filled, so the rows keep their counts until the next round starts.
void TImportDataForm::draw_AfterSync(int outcome, const QString &message) {
  if (FSession) FSession->StopSyn();
  emit ListsNotifier().UsersListsChanged();
  TimerCheck.stop();
  // An empty set means that no round has chosen its trackers; left filled, it would affect the
  // ticks of the next drawing.
  FRoundIds.clear();
  SetRunningControls(false);
  qint64 total = 0;
  // Adds up the trackers' counts: 120 and 30 records give a total of 150.
  for (qint64 n : FWritten) total += n;
  // A refused or failed round shows its own message in place of a total.
  if (outcome == soRefused || outcome == soFailed)
    SyncStatusLabel->setText(message);
  else if (outcome == soStopped)
    SyncStatusLabel->setText(Lang.status_labels.stopped);
  else
    // What went wrong with single trackers stays in view after the round's total.
    SyncStatusLabel->setText(
        (QStringList{QStringLiteral("%1: %2 %3").arg(Lang.status_labels.finished).arg(total).arg(Lang.common_labels._records)}
         << FNotices)
            .join(QStringLiteral("; ")));
}

void TImportDataForm::ResetSyncGrid() {
  const TAPPlanguages &L = Lang;
  SyncStringGrid->Reset(slColumnCount, {QString(), QString(), L.trackers_labels.vehicle, L.trackers_labels.driver,
                                        L.common_labels._lastupdate, L.status_labels.status, QString(), QString()});
  SyncStringGrid->HideColumn(slId);
  SyncStringGrid->HideColumn(slHours);
  SyncStringGrid->SetTitleChecked(FRoundIds.isEmpty());
  // The old row numbers mean nothing once the rows are gone; signals arriving before the next
  // index find -1 and leave the grid alone.
  FRowOfId.clear();
}

void TImportDataForm::TranslateSyncPanel() {
  const TAPPlanguages &L = Lang;
  // Replaces the titles and keeps the rows; going through ResetSyncGrid would empty the list and
  // the row index.
  SyncStringGrid->SetColumnTitles({QString(), QString(), L.trackers_labels.vehicle, L.trackers_labels.driver,
                                   L.common_labels._lastupdate, L.status_labels.status, QString(), QString()});
  SyncStringGrid->setAccessibleName(L.sync_block.bar);
  SyncUsersStringGrid->SetColumnTitle(
      2, SyncOrderByComboBox->currentIndex() == 1 ? L.collections_labels.collectionname : L.users_labels.username);
  SyncUsersStringGrid->setAccessibleName(L.syncsettings_block.userscolls_button);
  // Read before clear, which sets the index to -1. The picker's rows stay valid, because the same
  // choice is put back and no new fill is needed.
  const int order = SyncOrderByComboBox->currentIndex();
  SyncOrderByComboBox->clear();
  SyncOrderByComboBox->addItems({L.users_labels.users, L.collections_labels.collections});
  SyncOrderByComboBox->setCurrentIndex(order < 0 ? 0 : order);
  SyncOrderByComboBox->setAccessibleName(L.common_labels._orderby);
  OrderByLabel->setText(L.common_labels._orderby);
  UsersCollsMenuButton->setText(L.syncsettings_block.userscolls_button);
  ApplyUsersButton->setText(L.common_labels._apply);
  TrackersSearchEdit->setPlaceholderText(QStringLiteral("Search here"));
  TrackersSearchEdit->setAccessibleName(QStringLiteral("Search here"));
  SyncStatusLabel->setAccessibleName(L.status_labels.status);
  AllTrackersRadioButton->setText(L.syncsettings_block.showalltrackers);
  NeverUpdatedRadioButton->setText(L.syncsettings_block.showneverupdated);
  LostUpdatedRadioButton->setText(L.syncsettings_block.showlostupdated);
  ExportToExcelToolBarButton->setText(L.synctools_block.exporttoexcel);
  PrintPreviewToolBarButton->setText(L.synctools_block.printpreview);
  // Has to come after the captions above, since it copies each button's text; placed earlier, it
  // would announce the previous language.
  for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
           UsersCollsMenuButton, ApplyUsersButton, AllTrackersRadioButton, NeverUpdatedRadioButton,
           LostUpdatedRadioButton, ExportToExcelToolBarButton, PrintPreviewToolBarButton})
    b->setAccessibleName(b->text());
  FilterPanel->setAccessibleName(L.syncsettings_block.filters_header);
  ToolsPanel->setAccessibleName(L.synctools_block.tools_header);
}

}  // namespace vantrel
