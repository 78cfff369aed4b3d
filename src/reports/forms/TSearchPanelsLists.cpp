// The search window: its users, collections, trackers and geofences lists and the
// choices read from its panels.
#include "reports/forms/TSearchPanelsForm.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <algorithm>

#include "app/TMainForm.h"
#include "options/TAPPlanguages.h"
#include "records/TrackerListRule.h"
#include "reports/DatePresets.h"
#include "reports/FleetSummary.h"
#include "reports/ReportKinds.h"
#include "reports/SearchChoices.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TConfigDatabase.h"
#include "storage/TConnection.h"
#include "storage/TIniFile.h"
#include "storage/TSettingsFile.h"
#include "widgets/TStringGrid.h"

namespace vantrel {

namespace {

TDateTime ToTDateTime(const QDateTime &t) {
  return ToDateTime(t);
}
// The pickers hold whole seconds: a value typed over one keeps its milliseconds,
// and "now" carries some, which a report's span would round into the next second
// (11:59:59 PM into the next day).
QDateTime ToQDateTime(TDateTime t) {
  // The date and clock fields are copied into a QDateTime of the default local time, so the
  // reading stays the same and no zone conversion moves it. The milliseconds are cut off rather
  // than rounded: 23:59:59.600 becomes 23:59:59, still the same day.
  const QDateTime utc = FromDateTime(t);
  const QTime time = utc.time();
  return QDateTime(utc.date(), QTime(time.hour(), time.minute(), time.second()));
}

// Any state other than Checked and Unchecked becomes partially checked. FromQt is the exact
// inverse, so an alarm's third state survives the trip through the list widget.
Qt::CheckState ToQt(TCheckState s) {
  return s == TCheckState::Checked ? Qt::Checked : s == TCheckState::Unchecked ? Qt::Unchecked : Qt::PartiallyChecked;
}
TCheckState FromQt(Qt::CheckState s) {
  return s == Qt::Checked ? TCheckState::Checked : s == Qt::Unchecked ? TCheckState::Unchecked : TCheckState::Grayed;
}

}  // namespace

// --- lists ---------------------------------------------------------------------------

void TSearchPanelsForm::ApplyTrackersFilter() {
  // The pattern has a wildcard on both sides, so the text may stand anywhere in the driver (column
  // 3) or the vehicle (column 2); with Or, one match is enough. For empty text a filter without
  // conditions is still set, which replaces the one from earlier typing.
  const QString text = TrackersSearchEdit->text();
  TRowFilter filter(TRowFilter::TJoin::Or);
  if (!text.isEmpty()) {
    filter.Add(3, "*" + text + "*");
    filter.Add(2, "*" + text + "*");
  }
  TrackersStringGrid->SetFilter(filter);
}

void TSearchPanelsForm::get_trackersList() {
  // Queued, so the caller returns before the list changes and the drawing runs in this window's
  // own thread. Queued draws run in the order they were posted: ask for the users list first,
  // because the trackers list reads its ticks. The lambda supplies the default keepTicks = false.
  QMetaObject::invokeMethod(this, [this] { draw_trackersList(); }, Qt::QueuedConnection);
}

void TSearchPanelsForm::draw_trackersList(bool keepTicks) {
  // The fleet summary covers vehicles of every type, each reported as its own.
  const bool fleet = FleetChosen();
  // Ticks are remembered by tracker id (hidden column 4), not by row, because the new list may
  // have other rows in another order. They must be collected before Reset empties the grid.
  QStringList ticked;  // a change to or from the fleet keeps the ticks of the vehicles still listed
  if (keepTicks || fleet != FFleetListed)
    for (int r = 0; r < TrackersStringGrid->RowCount(); ++r)
      if (TrackersStringGrid->Checked(r)) ticked << TrackersStringGrid->Cell(4, r);
  // Updated only after the comparison above; set any earlier, a change to or from the fleet would
  // go unnoticed and the ticks would be lost.
  FFleetListed = fleet;
  const bool available = !ListsUnavailable(AppSettings.ActiveUser, HaveDataFolders());
  // Hidden column 3 holds the user or collection id that draw_usersList put there, so these ids
  // are of whichever kind that grid was last drawn with.
  QStringList checked;
  for (int r = 0; r < UsersStringGrid->RowCount(); ++r)
    if (UsersStringGrid->Checked(r)) checked << UsersStringGrid->Cell(3, r);
  std::vector<TTrackerObj> trackers;
  for (auto &[id, t] : TrackersDic.ToArray()) trackers.push_back(t);
  const auto order = OrderByComboBox->currentIndex() == 1 ? TListOrder::Collections : TListOrder::Users;
  const auto rows = TrackersListRows(trackers, order, checked,
                                     fleet ? EveryTrackerType : TrackersTypeComboBox->currentIndex(), available);
  TrackersStringGrid->Reset(5, {"", "", LangText(u"trackers_labels", u"vehicle"), LangText(u"trackers_labels", u"driver"), ""});
  TrackersStringGrid->HideColumn(4);
  for (const TTrackerListRow &row : rows) {
    const int r = TrackersStringGrid->Table().AddRow(QStringList{"", "", row.Vehicle, row.Driver, row.Id});
    // A row is ticked if the list rule ticks it or if its id was ticked before. Remembered ids
    // that are no longer listed simply drop out.
    TrackersStringGrid->Table().SetChecked(r, row.Checked || ticked.contains(row.Id));
  }
  TrackersStringGrid->Refresh();
  TrackersStringGrid->UpdateTitleCheck();
  ApplyTrackersFilter();  // a redraw keeps what the user typed in force
  TrackersStringGrid->AutoSizeColumns();
  // The report list of the type, keeping the position (the fleet stays chosen).
  const int keep = std::max(ReportsComboBox->currentIndex(), 0);
  {
    // Clearing and refilling would emit index changes while the list is half built. They are
    // blocked, and ReportsComboBoxChange is called once below, when the list is complete. This is
    // also why fleet and keep are read beforehand: clear() loses the current index.
    const QSignalBlocker block(ReportsComboBox);
    ReportsComboBox->clear();
    const TLangText lang = LangSnapshot(Lang);
    for (const TReportKind k : ReportList(SelectedModel())) ReportsComboBox->addItem(KindListText(k, lang));
    ReportsComboBox->addItem(lang(u"reports_labels", u"fleet"));
    const int last = ReportsComboBox->count() - 1;
    // The last entry is the fleet summary, so a kept position must lie strictly below it. Coming
    // from position 4 to a type with four kinds, last is 4 and the choice falls back to 0; with <=
    // the fleet would be chosen by accident.
    ReportsComboBox->setCurrentIndex(fleet ? last : keep < last ? keep : 0);
  }
  // Called even when the position is unchanged, since the same position can mean another kind with
  // other columns under a new type.
  ReportsComboBoxChange();
  alarms_list_reset();
}

void TSearchPanelsForm::get_userslist() {
  QMetaObject::invokeMethod(this, &TSearchPanelsForm::draw_usersList, Qt::QueuedConnection);
}

void TSearchPanelsForm::draw_usersList() {
  UsersStringGrid->Reset(5, {"", "", LangText(u"users_labels", u"username"), "", ""});
  UsersStringGrid->HideColumn(3);
  UsersStringGrid->HideColumn(4);
  UsersStringGrid->SetTitleChecked(true);
  const bool folders = HaveDataFolders();
  const bool collections = OrderByComboBox->currentIndex() == 1;
  if (collections) UsersStringGrid->SetColumnTitle(2, LangText(u"collections_labels", u"collectionname"));
  // Both an active user and an open information database are needed.
  const auto query = collections ? CollectionsListQuery(AppSettings.ActiveUser, folders)
                                 : UsersListQuery(AppSettings.ActiveUser, folders);
  // Without a query or a connection the grid keeps just its headings.
  if (!query || !InfoConnection) return;
  try {
    for (const QStringList &row : InfoConnection->ReadAll(query->Sql, query->Params)) {
      // The query's second column is the visible name and its first the id, kept in hidden column
      // 3 for draw_trackersList. value() gives an empty text for a missing column instead of
      // failing.
      const int r = UsersStringGrid->Table().AddRow(QStringList{"", "", row.value(1), row.value(0)});
      UsersStringGrid->Table().SetChecked(r, true);
    }
  } catch (const std::exception &) {
    // A missing table (an account never synchronised) leaves the list empty.
  }
  UsersStringGrid->Refresh();
  UsersStringGrid->UpdateTitleCheck();
  UsersStringGrid->AutoSizeColumns();
}

void TSearchPanelsForm::get_collectionsList() {
  // Users and collections share one grid; draw_usersList picks between them by the order box's
  // position at the time it runs, not at the time of this call.
  get_userslist();
}

void TSearchPanelsForm::get_geofencesList() {
  QMetaObject::invokeMethod(this, &TSearchPanelsForm::draw_geofencesList, Qt::QueuedConnection);
}

void TSearchPanelsForm::draw_geofencesList() {
  // A redraw starts with no geofence ticked, whatever was ticked before. The id sits in hidden
  // column 3, where Choices reads it, and moves with its row when the list is sorted by name.
  GeoFenceStringGrid->Reset(4, {"", "", LangText(u"gprs_labels", u"geofence"), ""});
  GeoFenceStringGrid->HideColumn(3);
  GeoFenceStringGrid->SetTitleChecked(false);
  if (AppSettings.ActiveUser.id.isEmpty()) return;
  for (auto &[id, g] : GeoFencesDic.ToArray()) GeoFenceStringGrid->Table().AddRow(QStringList{"", "", g.name, g.id});
  GeoFenceStringGrid->SortByColumn(2);
  GeoFenceStringGrid->Refresh();
  GeoFenceStringGrid->AutoSizeColumns();
}

// --- choices ---------------------------------------------------------------------------

void TSearchPanelsForm::DateChooserComboBoxChange() {
  // The box's position is cast straight to the preset, so its entries must stay in the order of
  // TDatePreset. A preset without bounds leaves both pickers as they are.
  const auto bounds = DatePresetBounds(static_cast<TDatePreset>(DateChooserComboBox->currentIndex()),
                                       ToTDateTime(QDateTime::currentDateTime()));
  if (bounds) {
    // Both pickers are blocked together, so nobody is told of a period with the new start and the
    // old end; the captions are refreshed once afterwards.
    const QSignalBlocker a(DateTimePickerFrom), b(DateTimePickerTo);
    DateTimePickerFrom->setDateTime(ToQDateTime(bounds->first));
    DateTimePickerTo->setDateTime(ToQDateTime(bounds->second));
  }
  UpdateCaptions();
}

void TSearchPanelsForm::UpdateCaptions() {
  if (!FMain) return;
  FMain->DateTimeMenuButton->setText(DateButtonCaption(ToTDateTime(DateTimePickerFrom->dateTime()),
                                                       ToTDateTime(DateTimePickerTo->dateTime())));
  FMain->SpeedMenuButton->setText(SpeedButtonCaption(SpeedFromEdit->value(), SpeedToEdit->value()));
}

void TSearchPanelsForm::ReportsComboBoxChange() {
  // Position 0 is the historical report, and an empty selection (-1) counts as it too.
  const bool historical = ReportsComboBox->currentIndex() <= 0, fleet = FleetChosen();
  const TLangText lang = LangSnapshot(Lang);
  const TColumnDefs defs = BuildColumnDefs(SelectedModel(), lang);
  // The fleet's first title is not offered in the chooser: mid skips it and takes the remaining
  // shown columns, so a shown count of 6 would give titles 1 to 5.
  const QStringList items =
      fleet ? FleetTitles(lang).mid(1, FleetShownColumns - 1) : ColumnChooserItems(historical, defs, lang);
  // The states are read from the settings file on every call, so ticks in the chooser that were
  // not saved are replaced. The loop below needs one state per item.
  const QList<bool> states = ReadColumnChoice(TIniFile(AppSettings.AppPath + "settings.ini"), ChosenColumnsSection(),
                                              static_cast<int>(items.size()));
  ColumnsCheckListBox->clear();
  for (int k = 0; k < items.size(); ++k) {
    auto *item = new QListWidgetItem(items[k], ColumnsCheckListBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(states[k] ? Qt::Checked : Qt::Unchecked);
  }
  AlarmsGroupBox->setEnabled(historical);
  RawDataFilteringGroupBox->setEnabled(!historical);
  // The fleet tab has no state filter and no highlighted periods.
  GridDataFilteringGroupBox->setEnabled(!historical && !fleet);
  highlightGroupBox->setEnabled(!historical && !fleet);
  SplitDataComboBox->setCurrentIndex(0);
  // The on/off grid filter names the kind's two states.
  FilterComboBox->clear();
  FilterComboBox->addItem("*");
  const auto &list = ReportList(SelectedModel());
  const int index = ReportsComboBox->currentIndex();
  // The fleet's position equals the number of kinds, one past the end of the list, so this test
  // keeps it from indexing and leaves "*" as the sole entry.
  if (!historical && index < static_cast<int>(list.size())) {
    const TStateNames names = KindStateNames(list[static_cast<size_t>(index)], lang);
    FilterComboBox->addItems({names.on, names.off});
  }
}

void TSearchPanelsForm::alarms_list_reset() {
  // The model is remembered with the list, so AlarmItemChanged captions an item for the model it
  // was drawn for.
  FAlarmModel = SelectedModel();
  const TLangText lang = LangSnapshot(Lang);
  // Each item belongs to the list from its creation, so setting its state and text reports
  // changes; the flag makes AlarmItemChanged ignore them.
  FDrawingAlarms = true;
  AlarmsCheckListBox->clear();
  const QList<TCheckState> states = InitialAlarmStates(FAlarmModel);
  for (int k = 0; k < states.size(); ++k) {
    auto *item = new QListWidgetItem(AlarmsCheckListBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsUserTristate);
    item->setCheckState(ToQt(states[k]));
    item->setText(AlarmItemCaption(FAlarmModel, k, states[k], lang));
    item->setData(Qt::AccessibleTextRole, item->text());
  }
  FDrawingAlarms = false;
  AlarmsOnlyListBox->clear();
  AlarmsOnlyListBox->addItems(AlarmsOnlyItems(FAlarmModel, lang));
  AlarmsOnlyListBox->setCurrentRow(0);
}

void TSearchPanelsForm::AlarmItemChanged(int item) {
  if (FDrawingAlarms || item < 0) return;
  QListWidgetItem *w = AlarmsCheckListBox->item(item);
  // Setting the text and data would report the item as changed again and call back into this
  // method. The view still repaints, as it listens to the model and not to the widget's signals.
  const QSignalBlocker block(AlarmsCheckListBox);
  w->setText(AlarmItemCaption(FAlarmModel, item, FromQt(w->checkState()), LangSnapshot(Lang)));
  w->setData(Qt::AccessibleTextRole, w->text());
}

TReportChoices TSearchPanelsForm::Choices() const {
  TReportChoices c;
  c.TypePosition = TrackersTypeComboBox->currentIndex();
  c.ReportIndex = std::max(ReportsComboBox->currentIndex(), 0);
  c.FromPicker = ToTDateTime(DateTimePickerFrom->dateTime());
  c.ToPicker = ToTDateTime(DateTimePickerTo->dateTime());
  // Without a main window the period applies and the speed range does not. The pickers and speed
  // limits are copied either way.
  c.TimeAndDateSearch = !FMain || FMain->DateTimeCheckBox->isChecked();
  c.SpeedSearch = FMain && FMain->SpeedCheckBox->isChecked();
  c.SpeedFrom = SpeedFromEdit->value();
  c.SpeedTo = SpeedToEdit->value();
  for (int r = 0; r < GeoFenceStringGrid->RowCount(); ++r)
    if (GeoFenceStringGrid->Checked(r)) c.Geofences << GeoFenceStringGrid->Cell(3, r);
  c.AlarmsOnly = AlarmsOnlyCheckBox->isChecked();
  c.AlarmOnlyIndex = std::max(AlarmsOnlyListBox->currentRow(), 0);
  // States are passed by position, so their order must stay that of InitialAlarmStates.
  for (int k = 0; k < AlarmsCheckListBox->count(); ++k)
    c.AlarmStates << FromQt(AlarmsCheckListBox->item(k)->checkState());
  static const char *const splits[] = {"", "d", "m"};
  // The clamp turns an empty selection (-1) into no split; positions 1 and 2 give "d" and "m".
  c.Split = splits[std::clamp(SplitDataComboBox->currentIndex(), 0, 2)];
  c.MinMinutes = QString::number(MinuteMinedit->value());
  c.TimeZone = AppSettings.TimeZone;
  // Fuel use and price are the options window's.
  const TSettingsFile settings(TSettingsFile::FileNameIn(AppSettings.AppPath));
  c.UsedFuelLKM = settings.Lkm();
  c.LiterPrice = settings.Cost();
  return c;
}

TReportSource TSearchPanelsForm::DefaultSource() {
  TReportSource source;
  source.AccountDb = AppSettings.ActiveUser.DB;
  QStringList all;
  if (ConfigDatabase)
    for (const TDataFolder &f : ConfigDatabase->Folders()) {
      // Inactive folders are collected too, because the account's folder is looked up among all of
      // them, while records are read from the active ones alone.
      all << f.path;
      if (f.active) source.DataFolders << f.path;
    }
  const QString account = AccountFolderOf(all, source.AccountDb);
  // With no account folder found, InfoPath stays empty.
  if (!account.isEmpty()) source.InfoPath = Schemas::InfoDatabasePath(account);
  for (auto &[id, g] : GeoFencesDic.ToArray()) source.Geofences.insert(id, g);
  return source;
}

}  // namespace vantrel
