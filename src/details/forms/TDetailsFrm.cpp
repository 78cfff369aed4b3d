/*
 * Sets up the report grid and its threshold and tools panels, and refills the grid whenever the
 * mode or the account lists change. FMode is the shared switch: it picks the columns, the rows,
 * the display words and the thresholds, so it is set before Rebuild runs. The grid holds raw
 * values and asks the two hooks for text and colour, which is why a new threshold needs a repaint
 * and not another database read. Construction order matters: grid, panels, connections, texts,
 * then the first report.
 */
#include "details/forms/TDetailsFrm.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/TMainForm.h"
#include "options/TAPPlanguages.h"
#include "options/TTranslationRegistry.h"
#include "storage/SharedModel.h"
#include "storage/TConfigDatabase.h"
#include "storage/TConnection.h"
#include "storage/TListsLoader.h"
#include "sync/forms/FormMessages.h"
#include "widgets/TStringGrid.h"

namespace vantrel {

// The widget itself stays hidden. It serves as the receiver of the signals and the first parent of
// the panels, while the grid is created inside the main window's tab. The main window is used at
// once, so it must not be null and its tab and buttons must exist already.
TDetailsFrm::TDetailsFrm(TMainForm *main) : QWidget(main), FMain(main) {
  setObjectName("DetailsFrm");
  hide();
  // The first report at the end of the constructor runs with these defaults. Code that replaces
  // either function afterwards has to call Rebuild to see the effect.
  HaveDataFolders = [] { return ConfigDatabase && !ConfigDatabase->Folders().empty(); };
  Today = [] { return QDate::currentDate(); };

  DetailsStringGrid = new TStringGrid(main->AccountDetailsTab);
  DetailsStringGrid->setObjectName("DetailsStringGrid");
  DetailsStringGrid->setAccessibleName("Account details");
  DetailsStringGrid->SetNumbering(true);
  DetailsStringGrid->SetFixedColumn(true);
  DetailsStringGrid->SetBanding(true);
  // Both hooks read FMode when they are called, so switching the report needs no new hooks.
  DetailsStringGrid->SetDisplayTextHook(
      [this](int col, int, const QString &raw) { return DetailsShownText(FMode, col, raw, Lang); });
  DetailsStringGrid->SetFontColorHook(
      [this](int col, int, const QString &raw, const QString &) { return CellColor(col, raw); });
  main->AccountDetailsTab->layout()->addWidget(DetailsStringGrid);
  // CellColor reads the threshold edits created here, so they must exist before the first rows go
  // into the grid.
  BuildPanels();

  connect(main->UsersDetailsButton, &QToolButton::clicked, this, &TDetailsFrm::UsersButtonClick);
  connect(main->TrackersDetailsButton, &QToolButton::clicked, this, &TDetailsFrm::TrackersButtonClick);
  main->UsersDetailsButton->setEnabled(true);
  main->TrackersDetailsButton->setEnabled(true);
  // The lists follow the account's data: a synchronisation, another account or
  // the last data folder removed rebuild the report shown.
  for (auto signal :
       {&TListsNotifier::TrackerListsChanged, &TListsNotifier::UsersListsChanged, &TListsNotifier::AccountListsEmptied})
    connect(&ListsNotifier(), signal, this, &TDetailsFrm::Rebuild, Qt::QueuedConnection);

  // Gives the labels, groups and buttons made by BuildPanels their first texts, which they were
  // created without.
  Translation();
  RegisterTranslation(TTranslationSlot::DetailsWindow, this, [this] { Translation(); });
  // Comes last because Rebuild uses the grid and enables or disables both tool buttons.
  UsersButtonClick();
}

void TDetailsFrm::BuildPanels() {
  highlightPanel = new QWidget(this);
  highlightPanel->setObjectName("highlightPanel");
  auto *panel = new QVBoxLayout(highlightPanel);
  // The trackers' and the users' thresholds in a group each: two of their
  // captions are the same text.
  TrackersThresholdsGroup = new QGroupBox(highlightPanel);
  UsersThresholdsGroup = new QGroupBox(highlightPanel);
  auto *trackers = new QFormLayout(TrackersThresholdsGroup);
  auto *users = new QFormLayout(UsersThresholdsGroup);
  panel->addWidget(TrackersThresholdsGroup);
  panel->addWidget(UsersThresholdsGroup);
  // The pointers are taken by reference, so the helper stores the new widgets straight into the
  // members named in the calls below.
  auto edit = [this](QFormLayout *group, QLineEdit *&e, QLabel *&label, const char *name) {
    // The starting text is given before textChanged is connected, so it triggers no repaint.
    e = new QLineEdit(QStringLiteral("30"), highlightPanel);
    e->setObjectName(name);
    label = new QLabel(highlightPanel);
    label->setBuddy(e);
    group->addRow(label, e);
    // A new threshold recolours the days at once.
    connect(e, &QLineEdit::textChanged, this, [this] { DetailsStringGrid->Model()->RepaintCells(); });
  };
  edit(trackers, TrackerExpiryAlarmTxt, TrackerExpiryAlarmLabel, "TrackerExpiryAlarmTxt");
  edit(trackers, RegExpiryAlarmTxt, RegExpiryAlarmLabel, "RegExpiryAlarmTxt");
  edit(users, UserExpiryAlarmTxt, UserExpiryAlarmLabel, "UserExpiryAlarmTxt");

  ToolsPanel = new QWidget(this);
  ToolsPanel->setObjectName("ToolsPanel");
  auto *tools = new QHBoxLayout(ToolsPanel);
  PrintPreviewToolBarButton = new QToolButton(ToolsPanel);
  PrintPreviewToolBarButton->setObjectName("PrintPreviewToolBarButton");
  ExportToExcelToolBarButton = new QToolButton(ToolsPanel);
  ExportToExcelToolBarButton->setObjectName("ExportToExcelToolBarButton");
  for (QToolButton *b : {PrintPreviewToolBarButton, ExportToExcelToolBarButton}) {
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addWidget(b);
  }
  connect(PrintPreviewToolBarButton, &QToolButton::clicked, this, &TDetailsFrm::PrintPreviewToolBarButtonClick);
  connect(ExportToExcelToolBarButton, &QToolButton::clicked, this, &TDetailsFrm::ExportToExcelToolBarButtonClick);

  // Both pointers are set before AttachDropDownPanels is called, so the main window has them when
  // it attaches its drop-downs.
  FMain->Panels.highlightPanel = highlightPanel;
  FMain->Panels.DetailsToolsPanel = ToolsPanel;
  FMain->AttachDropDownPanels();
}

void TDetailsFrm::UsersButtonClick() {
  // The mode comes first: GridReset, the choice of rows and the hooks all read it during the
  // rebuild.
  FMode = TDetailsMode::Users;
  Rebuild();
}

void TDetailsFrm::TrackersButtonClick() {
  FMode = TDetailsMode::Trackers;
  Rebuild();
}

void TDetailsFrm::GridReset() {
  // Count and titles are taken from the same mode, so they always match in number.
  DetailsStringGrid->Reset(DetailsColumnCount(FMode), DetailsTitles(FMode, Lang));
}

// Empties the grid, then fills it from the database. Besides the two buttons, the list notifier's
// signals lead here; their connections are queued, so the rebuild runs from the event loop and not
// inside the code that raised the signal.
void TDetailsFrm::Rebuild() {
  GridReset();
  // Without a database the grid shows the titles of the current mode and no rows, and there is
  // nothing to print or export.
  if (!InfoConnection) {
    DetailsStringGrid->Refresh();
    PrintPreviewToolBarButton->setEnabled(false);
    ExportToExcelToolBarButton->setEnabled(false);
    return;
  }
  try {
    // Filled in trackers mode only. The entries are copied, so the row builder can sort them
    // without touching the dictionary.
    std::vector<TTrackerObj> trackers;
    if (FMode == TDetailsMode::Trackers)
      for (auto &[id, t] : TrackersDic.ToArray()) trackers.push_back(t);
    // Read once, so all rows count from the same day even if midnight passes during the build.
    const QDate today = Today();
    // The whole list is built before the table is touched, so a failed read leaves the grid with
    // its titles and no rows.
    const std::vector<QStringList> rows =
        FMode == TDetailsMode::Users
            ? UsersDetailsRows(*InfoConnection, AppSettings.ActiveUser, HaveDataFolders(), today)
            : TrackersDetailsRows(*InfoConnection, AppSettings.ActiveUser, HaveDataFolders(), std::move(trackers),
                                  today);
    TTextTable &table = DetailsStringGrid->Table();
    table.Reserve(static_cast<int>(rows.size()));
    for (const QStringList &row : rows) table.AddRow(row);
  } catch (const std::exception &e) {
    OpenMessage(FMain, QMessageBox::Critical, Lang.messages_labels.syncfaild + "\n" + QString::fromUtf8(e.what()));
  }
  // Runs after a failure too, so the grid shows its emptied state and both buttons go off.
  DetailsStringGrid->Refresh();
  DetailsStringGrid->AutoSizeColumns();
  const bool rows = DetailsStringGrid->RowCount() > 0;  // something to print or export
  PrintPreviewToolBarButton->setEnabled(rows);
  ExportToExcelToolBarButton->setEnabled(rows);
}

// An invalid colour means the grid's default. The threshold is read from its edit on each call, so
// the text typed last counts. With "30" typed, a cell of "45" is green, "12" is red and an empty
// one keeps the default.
QColor TDetailsFrm::CellColor(int col, const QString &raw) const {
  QString threshold;
  switch (DaysColumnThreshold(FMode, col)) {
    case TExpiryThreshold::None:
      return {};
    case TExpiryThreshold::Tracker:
      threshold = TrackerExpiryAlarmTxt->text();
      break;
    case TExpiryThreshold::Registration:
      threshold = RegExpiryAlarmTxt->text();
      break;
    case TExpiryThreshold::User:
      threshold = UserExpiryAlarmTxt->text();
      break;
  }
  switch (ExpiryLook(raw, threshold)) {
    case TExpiryLook::Default:
      return {};
    case TExpiryLook::Healthy:
      return QColor(0, 128, 0);
    case TExpiryLook::Warning:
      return QColor(255, 0, 0);
  }
  return {};
}

void TDetailsFrm::Translation() {
  const auto &L = Lang;
  // Only the titles need replacing, since the rows hold raw codes and the display hook looks their
  // words up in Lang.
  DetailsStringGrid->SetColumnTitles(DetailsTitles(FMode, L));
  const struct {
    QLabel *label;
    QString text;
  } thresholds[] = {{TrackerExpiryAlarmLabel, L.trackers_labels.expirydays},
                    {RegExpiryAlarmLabel, L.trackers_labels.regexpirydays},
                    {UserExpiryAlarmLabel, L.users_labels.expirydays}};
  for (const auto &t : thresholds) t.label->setText(t.text);
  TrackersThresholdsGroup->setTitle(L.trackers_labels.trackers);
  UsersThresholdsGroup->setTitle(L.users_labels.users);
  // The accessible names tell the trackers' and the users' edits apart too.
  TrackerExpiryAlarmTxt->setAccessibleName(L.trackers_labels.trackers + ": " + L.trackers_labels.expirydays);
  RegExpiryAlarmTxt->setAccessibleName(L.trackers_labels.regexpirydays);
  UserExpiryAlarmTxt->setAccessibleName(L.users_labels.users + ": " + L.users_labels.expirydays);
  PrintPreviewToolBarButton->setText(L.commands_block.printpreview);
  ExportToExcelToolBarButton->setText(L.commands_block.exporttoexcel);
  // Must follow the two setText calls, whose texts it copies.
  for (QToolButton *b : {PrintPreviewToolBarButton, ExportToExcelToolBarButton}) b->setAccessibleName(b->text());
  highlightPanel->setAccessibleName(L.detailssettings_block.settings_header);
  ToolsPanel->setAccessibleName(L.detailstools_block.tools_header);
  // Child widgets without a direction of their own inherit this one, so the labels and edits swap
  // sides in right-to-left languages.
  highlightPanel->setLayoutDirection(LanguageDirection());
}

}  // namespace vantrel
