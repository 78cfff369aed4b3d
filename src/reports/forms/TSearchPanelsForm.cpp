/*
 * Builds the search window's panels, lends them to the main window through Attach and holds the
 * open report tabs. The constructor creates the panels first, then connects the search driver and
 * the list notifier, and fills in the texts through Translation, which runs again when the
 * language changes. The chosen type, report and looks are not stored apart: SelectedModel,
 * FleetChosen and Looks read them from the controls when asked. Changes to the highlight settings
 * are pushed to the open tabs, and the chart button gathers those tabs' summaries for the chart
 * window.
 */
#include "reports/forms/TSearchPanelsForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/TMainForm.h"
#include "options/TAPPlanguages.h"
#include "options/TTranslationRegistry.h"
#include "reports/DatePresets.h"
#include "reports/ReportKinds.h"
#include "reports/SearchChoices.h"
#include "reports/forms/TChartsForm.h"
#include "storage/SharedModel.h"
#include "storage/TConfigDatabase.h"
#include "storage/TListsLoader.h"
#include "widgets/TStringGrid.h"
#include "widgets/Named.h"

namespace vantrel {

namespace {

// The range goes first because a spin box clamps its value to the current range: with Qt's default
// maximum of 99, a starting value of 200 would be cut to 99.
QSpinBox *Spin(const QString &name, const QString &accessible, int max, int value, QWidget *parent) {
  auto *s = Named(new QSpinBox(parent), name, accessible);
  s->setRange(0, max);
  s->setValue(value);
  return s;
}

}  // namespace

// The dialog flag makes this a window of its own although it has a parent. It holds no logic: the
// owner moves the bar, sets the label and connects CancelButton.
TWaitingForm::TWaitingForm(QWidget *parent) : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName("WaitingForm");
  setWindowModality(Qt::WindowModal);
  auto *layout = new QVBoxLayout(this);
  ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1", tr("Search progress"));
  VehiclesLabel = Named(new QLabel(this), "VehiclesLabel", tr("Trackers completed"));
  CancelButton = Named(new QPushButton(tr("Cancel"), this), "CancelButton", tr("Cancel"));
  layout->addWidget(ProgressBar1);
  layout->addWidget(VehiclesLabel);
  layout->addWidget(CancelButton, 0, Qt::AlignRight);
  resize(360, 110);
}

// The order of the steps matters. The panels come before the connections and before Translation,
// which writes to widgets of nearly every panel, and BuildToolsPanel comes before BuildChartTool,
// which uses its layout.
TSearchPanelsForm::TSearchPanelsForm(QWidget *parent) : QWidget(parent) {
  setObjectName("SearchPanelsForm");
  hide();
  SourceProvider = &TSearchPanelsForm::DefaultSource;
  // Looks at ConfigDatabase at each call, not once at construction, so a database opened later is
  // noticed. With no database the answer is false.
  HaveDataFolders = [] { return ConfigDatabase && !ConfigDatabase->Folders().empty(); };
  BuildTrackersPanel();
  BuildOtherPanels();
  BuildFilteringPanel();
  BuildToolsPanel();
  BuildChartTool();
  BuildOutputTools();
  OPageControl = Named(new QTabWidget(this), "OPageControl", tr("Reports"));
  OPageControl->hide();
  WaitingForm = new TWaitingForm(this);
  WaitingForm->hide();

  connect(&FDriver, &TSearchDriver::TabReady, this, &TSearchPanelsForm::OnTabReady);
  connect(&FDriver, &TSearchDriver::Progress, this, &TSearchPanelsForm::OnProgress);
  connect(&FDriver, &TSearchDriver::Finished, this, &TSearchPanelsForm::OnFinished);
  connect(WaitingForm->CancelButton, &QPushButton::clicked, this, &TSearchPanelsForm::CancelSearch);
  connect(OPageControl, &QTabWidget::currentChanged, this, &TSearchPanelsForm::OPageControlChange);

  // The first item added moves the index from -1 to 0, which fires the connection made in
  // BuildTrackersPanel and so calls get_trackersList. This is why the list is filled after the
  // panels are built.
  for (const QString &t : TrackerTypes()) TrackersTypeComboBox->addItem(t);
  // Called by hand because the preset list got its first selection before its signal was
  // connected; without this the pickers would not yet match the preset shown.
  DateChooserComboBoxChange();
  Translation();
  RegisterTranslation(TTranslationSlot::SearchWindow, this, [this] { Translation(); });
  connect(&ListsNotifier(), &TListsNotifier::TrackerListsChanged, this, &TSearchPanelsForm::get_trackersList);
  connect(&ListsNotifier(), &TListsNotifier::GeofenceListsChanged, this, &TSearchPanelsForm::get_geofencesList);
  // The trackers listed come from the checked users, so they follow a new users list.
  connect(&ListsNotifier(), &TListsNotifier::UsersListsChanged, this, [this] {
    get_userslist();
    get_trackersList();
  });
  connect(&ListsNotifier(), &TListsNotifier::AccountListsEmptied, this, [this] {
    get_userslist();
    get_geofencesList();
  });
}

TSearchPanelsForm::~TSearchPanelsForm() = default;

void TSearchPanelsForm::BuildTrackersPanel() {
  TrackersPanel = Named(new QWidget(this), "TrackersPanel", tr("Trackers"));
  auto *layout = new QVBoxLayout(TrackersPanel);
  auto *top = new QFormLayout;
  TrackersTypeComboBox = Named(new QComboBox(TrackersPanel), "TrackersTypeComboBox", "Tracker Type");
  ReportsComboBox = Named(new QComboBox(TrackersPanel), "ReportsComboBox", "Reports");
  TrackersTypeLabel = new QLabel("Tracker Type", TrackersPanel);
  ReportsLabel = new QLabel("Reports", TrackersPanel);
  TrackersTypeLabel->setBuddy(TrackersTypeComboBox);
  ReportsLabel->setBuddy(ReportsComboBox);
  top->addRow(TrackersTypeLabel, TrackersTypeComboBox);
  top->addRow(ReportsLabel, ReportsComboBox);
  layout->addLayout(top);

  UsersCollsMenuButton = Named(new QToolButton(TrackersPanel), "UsersCollsMenuButton", "Users / Collections");
  UsersCollsMenuButton->setCheckable(true);
  UsersCollsMenuButton->setText("Users / Collections");
  layout->addWidget(UsersCollsMenuButton);
  UsersListPanel = Named(new QWidget(TrackersPanel), "UsersListPanel", "Users / Collections");
  auto *users = new QVBoxLayout(UsersListPanel);
  users->setContentsMargins(0, 0, 0, 0);
  auto *order = new QHBoxLayout;
  OrderByLabel = new QLabel("Order by", UsersListPanel);
  OrderByComboBox = Named(new QComboBox(UsersListPanel), "OrderByComboBox", "Order by");
  OrderByLabel->setBuddy(OrderByComboBox);
  OrderByComboBox->addItems({"Users", "Collections"});
  ApplyUsersButton = Named(new QPushButton("Apply", UsersListPanel), "ApplyUsersButton", "Apply");
  order->addWidget(OrderByLabel);
  order->addWidget(OrderByComboBox, 1);
  order->addWidget(ApplyUsersButton);
  users->addLayout(order);
  UsersStringGrid = TStringGrid::CheckList("UsersStringGrid", "Users", UsersListPanel);
  UsersStringGrid->setMinimumHeight(120);
  users->addWidget(UsersStringGrid);
  // Hidden to match the unchecked state of UsersCollsMenuButton, whose toggled signal then keeps
  // the two in step.
  UsersListPanel->hide();
  layout->addWidget(UsersListPanel);

  TrackersSearchEdit = Named(new QLineEdit(TrackersPanel), "TrackersSearchEdit", "Search here");
  TrackersSearchEdit->setPlaceholderText("Search here");
  TrackersSearchEdit->setClearButtonEnabled(true);
  layout->addWidget(TrackersSearchEdit);
  TrackersStringGrid = TStringGrid::CheckList("TrackersStringGrid", "Trackers", TrackersPanel);
  TrackersStringGrid->setMinimumSize(360, 260);
  layout->addWidget(TrackersStringGrid, 1);
  TrackersStringGrid->Reset(5, {"", "", "Vehicle", "Driver", ""});
  TrackersStringGrid->HideColumn(4);
  UsersStringGrid->Reset(5, {"", "", "User Name", "", ""});
  UsersStringGrid->HideColumn(3);
  UsersStringGrid->HideColumn(4);

  connect(UsersCollsMenuButton, &QToolButton::toggled, UsersListPanel, &QWidget::setVisible);
  // The choice goes by position, 0 for users and anything else for collections, so Translation can
  // change the item texts without affecting it. The items must keep their order.
  connect(OrderByComboBox, &QComboBox::currentIndexChanged, this,
          [this](int i) { i == 0 ? get_userslist() : get_collectionsList(); });
  connect(ApplyUsersButton, &QPushButton::clicked, this, &TSearchPanelsForm::get_trackersList);
  connect(TrackersTypeComboBox, &QComboBox::currentIndexChanged, this, &TSearchPanelsForm::get_trackersList);
  connect(ReportsComboBox, &QComboBox::currentIndexChanged, this, &TSearchPanelsForm::ReportKindChanged);
  connect(TrackersSearchEdit, &QLineEdit::textChanged, this, &TSearchPanelsForm::ApplyTrackersFilter);
}

void TSearchPanelsForm::BuildOtherPanels() {
  GeoFencePanel = Named(new QWidget(this), "GeoFencePanel", "Geofences");
  auto *g = new QVBoxLayout(GeoFencePanel);
  GeoFenceSearchEdit = Named(new QLineEdit(GeoFencePanel), "GeoFenceSearchEdit", "Search here");
  GeoFenceSearchEdit->setPlaceholderText("Search here");
  GeoFenceStringGrid = TStringGrid::CheckList("GeoFenceStringGrid", "Geofences", GeoFencePanel);
  GeoFenceStringGrid->setMinimumSize(300, 220);
  GeoFenceStringGrid->Reset(4, {"", "", "Geofence", ""});
  GeoFenceStringGrid->HideColumn(3);
  g->addWidget(GeoFenceSearchEdit);
  g->addWidget(GeoFenceStringGrid, 1);
  // The text may match anywhere in the name in column 2: typing "dep" filters by "*dep*". An empty
  // edit sets a filter without conditions, which removes the earlier one.
  connect(GeoFenceSearchEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
    TRowFilter filter;
    if (!text.isEmpty()) filter.Add(2, "*" + text + "*");
    GeoFenceStringGrid->SetFilter(filter);
  });

  DateTimePanel = Named(new QWidget(this), "DateTimePanel", "Date and Time");
  auto *d = new QFormLayout(DateTimePanel);
  DateChooserComboBox = Named(new QComboBox(DateTimePanel), "DateChooserComboBox", "Date presets");
  // The items start blank so that the count and the indexes are fixed early; Translation supplies
  // the texts.
  for (int i = 0; i < DatePresetCount; ++i) DateChooserComboBox->addItem(QString());
  DateTimePickerFrom = Named(new QDateTimeEdit(DateTimePanel), "DateTimePickerFrom", "From");
  DateTimePickerTo = Named(new QDateTimeEdit(DateTimePanel), "DateTimePickerTo", "To");
  for (QDateTimeEdit *e : {DateTimePickerFrom, DateTimePickerTo}) {
    e->setDisplayFormat("dd/MM/yyyy hh:mm:ss AP");
    e->setCalendarPopup(true);
    e->setTimeSpec(Qt::LocalTime);
  }
  d->addRow(DateChooserComboBox);
  d->addRow("From", DateTimePickerFrom);
  d->addRow("To", DateTimePickerTo);
  connect(DateChooserComboBox, &QComboBox::currentIndexChanged, this, &TSearchPanelsForm::DateChooserComboBoxChange);
  for (QDateTimeEdit *e : {DateTimePickerFrom, DateTimePickerTo})
    connect(e, &QDateTimeEdit::dateTimeChanged, this, [this] {
      // A hand edit is a custom span; preset changes set the pickers with signals blocked.
      DateChooserComboBox->setCurrentIndex(static_cast<int>(TDatePreset::Custom));
      // Called directly because a second hand edit finds the preset already at Custom, and setting
      // the same index again sends no signal.
      UpdateCaptions();
    });

  SpeedPanel = Named(new QWidget(this), "SpeedPanel", "Speed");
  auto *s = new QFormLayout(SpeedPanel);
  SpeedFromEdit = Spin("SpeedFromEdit", "Speed from", 999, 0, SpeedPanel);
  SpeedToEdit = Spin("SpeedToEdit", "Speed to", 999, 80, SpeedPanel);
  s->addRow("From", SpeedFromEdit);
  s->addRow("To", SpeedToEdit);
  for (QSpinBox *e : {SpeedFromEdit, SpeedToEdit})
    connect(e, &QSpinBox::valueChanged, this, &TSearchPanelsForm::UpdateCaptions);

  ColumnsPanel = Named(new QWidget(this), "ColumnsPanel", "Columns");
  auto *c = new QVBoxLayout(ColumnsPanel);
  ColumnsCheckListBox = Named(new QListWidget(ColumnsPanel), "ColumnsCheckListBox", "Columns");
  ColumnsCheckListBox->setMinimumSize(220, 280);
  ApplySettingsBtn = Named(new QPushButton("Apply", ColumnsPanel), "ApplySettingsBtn", "Apply columns");
  c->addWidget(ColumnsCheckListBox, 1);
  c->addWidget(ApplySettingsBtn);
  connect(ApplySettingsBtn, &QPushButton::clicked, this, &TSearchPanelsForm::ApplySettingsBtnClick);
}

void TSearchPanelsForm::BuildFilteringPanel() {
  FilteringPanel = Named(new QWidget(this), "FilteringPanel", "Filters");
  auto *layout = new QVBoxLayout(FilteringPanel);
  auto *buttons = new QHBoxLayout;
  auto toggle = [&](QToolButton *&b, const char *name, const char *text) {
    b = Named(new QToolButton(FilteringPanel), name, text);
    b->setText(text);
    b->setCheckable(true);
    buttons->addWidget(b);
  };
  toggle(AlarmsShowButton, "AlarmsShowButton", "Alarms");
  toggle(RawDataShowButton, "RawDataShowButton", "Raw Data");
  toggle(GridDataShowButton, "GridDataShowButton", "Grid Data");
  toggle(HighlightShowButton, "HighlightShowButton", "Highlight");
  layout->addLayout(buttons);

  AlarmsGroupBox = Named(new QGroupBox("Alarms", FilteringPanel), "AlarmsGroupBox", "Alarms");
  auto *a = new QVBoxLayout(AlarmsGroupBox);
  AlarmsCheckListBox = Named(new QListWidget(AlarmsGroupBox), "AlarmsCheckListBox", "Alarms");
  AlarmsOnlyCheckBox = Named(new QCheckBox("Alarms only", AlarmsGroupBox), "AlarmsOnlyCheckBox", "Alarms only");
  AlarmsOnlyListBox = Named(new QListWidget(AlarmsGroupBox), "AlarmsOnlyListBox", "Alarm condition");
  // Starts hidden like the unticked box above it. The two alarm lists take turns: the handler of
  // AlarmsOnlyCheckBox shows one and hides the other.
  AlarmsOnlyListBox->hide();
  a->addWidget(AlarmsCheckListBox);
  a->addWidget(AlarmsOnlyCheckBox);
  a->addWidget(AlarmsOnlyListBox);
  // Qt sends itemChanged for changes made in code as well as for clicks, so code that fills or
  // ticks this list also reaches AlarmItemChanged unless it blocks the signals.
  connect(AlarmsCheckListBox, &QListWidget::itemChanged, this,
          [this](QListWidgetItem *item) { AlarmItemChanged(AlarmsCheckListBox->row(item)); });
  // Alarms only and the main window's speed filter exclude each other: turning this on unticks and
  // disables the speed box. Turning it off enables the box again but does not restore its tick.
  // Before Attach there is no main window, hence the check.
  connect(AlarmsOnlyCheckBox, &QCheckBox::toggled, this, [this](bool on) {
    AlarmsOnlyListBox->setVisible(on);
    AlarmsCheckListBox->setVisible(!on);
    if (FMain) {
      if (on) FMain->SpeedCheckBox->setChecked(false);
      FMain->SpeedCheckBox->setEnabled(!on);
    }
  });

  RawDataFilteringGroupBox = Named(new QGroupBox("Raw Data", FilteringPanel), "RawDataFilteringGroupBox", "Raw Data");
  auto *r = new QFormLayout(RawDataFilteringGroupBox);
  SplitDataComboBox = Named(new QComboBox(RawDataFilteringGroupBox), "SplitDataComboBox", "Data split");
  // The position in this list is the choice, and Translation rewrites the texts by index; a new
  // item has to be added in both places.
  SplitDataComboBox->addItems({"Continues", "Daily", "Monthly"});
  MinuteMinedit = Spin("MinuteMinedit", "Minimum minutes", 100000, 0, RawDataFilteringGroupBox);
  r->addRow("Data split", SplitDataComboBox);
  r->addRow("Minimum minutes", MinuteMinedit);

  GridDataFilteringGroupBox =
      Named(new QGroupBox("Grid Data", FilteringPanel), "GridDataFilteringGroupBox", "Grid Data");
  auto *gd = new QFormLayout(GridDataFilteringGroupBox);
  FilterComboBox = Named(new QComboBox(GridDataFilteringGroupBox), "FilterComboBox", "On / off");
  FilterComboBox->addItem("*");
  Hfilter = Spin("Hfilter", "Hours", 23, 0, GridDataFilteringGroupBox);
  Mfilter = Spin("Mfilter", "Minutes", 59, 0, GridDataFilteringGroupBox);
  Sfilter = Spin("Sfilter", "Seconds", 59, 0, GridDataFilteringGroupBox);
  FmileageEdit = Named(new QLineEdit("0", GridDataFilteringGroupBox), "FmileageEdit", "Mileage");
  ApplyBtn = Named(new QPushButton("Apply", GridDataFilteringGroupBox), "ApplyBtn", "Apply grid filter");
  gd->addRow("On / off", FilterComboBox);
  auto *hms = new QHBoxLayout;
  for (QSpinBox *sp : {Hfilter, Mfilter, Sfilter}) hms->addWidget(sp);
  gd->addRow("Time", hms);
  gd->addRow("Mileage", FmileageEdit);
  gd->addRow(ApplyBtn);
  connect(ApplyBtn, &QPushButton::clicked, this, &TSearchPanelsForm::ApplyBtnClick);

  highlightGroupBox = Named(new QGroupBox("Highlight", FilteringPanel), "highlightGroupBox", "Highlight");
  auto *h = new QFormLayout(highlightGroupBox);
  HhighlightTxt = Spin("HhighlightTxt", "Highlight hours", 23, 2, highlightGroupBox);
  MhighlightTxt = Spin("MhighlightTxt", "Highlight minutes", 59, 0, highlightGroupBox);
  ShighlightTxt = Spin("ShighlightTxt", "Highlight seconds", 59, 0, highlightGroupBox);
  MileageLimitAlarmTxt = Named(new QLineEdit("50", highlightGroupBox), "MileageLimitAlarmTxt", "Mileage limit");
  auto *hh = new QHBoxLayout;
  for (QSpinBox *sp : {HhighlightTxt, MhighlightTxt, ShighlightTxt}) hh->addWidget(sp);
  h->addRow("Time", hh);
  h->addRow("Mileage", MileageLimitAlarmTxt);
  // Gives each open tab freshly read looks, so a change shows without a new search. The lambda
  // captures this alone and may therefore outlive the method as a slot.
  auto relook = [this] {
    for (int i = 0; i < OPageControl->count(); ++i)
      if (auto *page = qobject_cast<TReportTabPage *>(OPageControl->widget(i))) page->SetLooks(Looks());
  };
  for (QSpinBox *sp : {HhighlightTxt, MhighlightTxt, ShighlightTxt}) connect(sp, &QSpinBox::valueChanged, this, relook);
  // Applied when editing ends and not at each key: typing 120 would otherwise colour the tabs for
  // limits of 1 and 12 on the way.
  connect(MileageLimitAlarmTxt, &QLineEdit::editingFinished, this, relook);

  for (QGroupBox *b : {AlarmsGroupBox, RawDataFilteringGroupBox, GridDataFilteringGroupBox, highlightGroupBox})
    layout->addWidget(b);
  // One group shows at a time: the buttons are exclusive however they are
  // pressed (a click, Space, or a screen reader's "Toggle").
  auto *exclusive = new QButtonGroup(FilteringPanel);
  // The position becomes the button's id and then the index given to ShowFilterGroup, so this
  // order must match both arrays there.
  QToolButton *order[] = {AlarmsShowButton, RawDataShowButton, GridDataShowButton, HighlightShowButton};
  for (int i = 0; i < 4; ++i) exclusive->addButton(order[i], i);
  // A switch reports twice, once for the button released and once for the one pressed. Acting on
  // the released one would bring the old group back.
  connect(exclusive, &QButtonGroup::idToggled, this, [this](int i, bool on) {
    if (on) ShowFilterGroup(i);
  });
  ShowFilterGroup(0);
}

// Also reached from the button group's own signal. Checking a button here releases the previous
// one and calls this method again through idToggled; that inner call finds the buttons already
// set, changes none of them, and so the recursion ends.
void TSearchPanelsForm::ShowFilterGroup(int index) {
  QToolButton *buttons[] = {AlarmsShowButton, RawDataShowButton, GridDataShowButton, HighlightShowButton};
  QGroupBox *groups[] = {AlarmsGroupBox, RawDataFilteringGroupBox, GridDataFilteringGroupBox, highlightGroupBox};
  for (int i = 0; i < 4; ++i) {
    buttons[i]->setChecked(i == index);
    groups[i]->setVisible(i == index);
  }
}

// To be called once, when the main window's own widgets exist: a second call would connect the
// Search button again and start each search twice. OperationsReportTab needs a layout by then,
// since the tab control is added to it.
void TSearchPanelsForm::Attach(TMainForm *main) {
  FMain = main;
  main->Panels.TrackersPanel = TrackersPanel;
  main->Panels.GeoFencePanel = GeoFencePanel;
  main->Panels.DateTimePanel = DateTimePanel;
  main->Panels.SpeedPanel = SpeedPanel;
  main->Panels.ColumnsPanel = ColumnsPanel;
  main->Panels.FilteringPanel = FilteringPanel;
  main->Panels.ToolsPanel = ToolsPanel;
  main->Panels.ReportsComboBox = ReportsComboBox;
  main->Panels.TrackersTypeComboBox = TrackersTypeComboBox;
  main->OperationsReportTab->layout()->addWidget(OPageControl);
  main->SearchToolBarButton->setEnabled(true);
  connect(main->SearchToolBarButton, &QToolButton::clicked, this, &TSearchPanelsForm::SearchToolBarButtonClick);
  // Comes after the Panels fields are filled in, since those are how the main window learns which
  // panels there are to attach.
  main->AttachDropDownPanels();
  UpdateCaptions();
}

// Walks the whole key table for a match of both section and key, and reads the text from the
// current Lang. An unknown pair gives an empty string, not an error.
QString TSearchPanelsForm::LangText(QStringView section, QStringView key) const {
  for (const TLangKey &k : LanguageKeys())
    if (section == QLatin1String(k.section) && key == QLatin1String(k.key)) return k.text(Lang);
  return {};
}

// An empty list has index -1, which the clamp turns into model 0, so the cast stays within the
// range of models.
TTrackerModel TSearchPanelsForm::SelectedModel() const {
  return static_cast<TTrackerModel>(std::clamp(TrackersTypeComboBox->currentIndex(), 0, ModelCount - 1));
}

// The fleet report is the last entry of the list. The count check is needed because an empty list
// has index -1 and count() - 1 is -1 as well, which would pass for the fleet choice.
bool TSearchPanelsForm::FleetChosen() const {
  // Read from the list itself: a type change redraws it later, queued.
  return ReportsComboBox->count() > 0 && ReportsComboBox->currentIndex() == ReportsComboBox->count() - 1;
}

// FFleetListed tells which kind the tracker list was last drawn for. Moving between the fleet
// report and another one needs the list redrawn; moving between two reports of the same kind does
// not.
void TSearchPanelsForm::ReportKindChanged() {
  if (FleetChosen() != FFleetListed)
    draw_trackersList();  // reads the kind itself; its list refill sends no change
  else
    ReportsComboBoxChange();
}

// Names the settings section for the columns of the current choice. The fleet report has one
// section for all tracker types; otherwise it depends on the type and on whether the report is
// historical, and an index of -1 counts as historical, like 0.
QString TSearchPanelsForm::ChosenColumnsSection() const {
  return FleetChosen() ? QStringLiteral("FleetColumns")
                       : ColumnsSection(ReportsComboBox->currentIndex() <= 0, TrackersTypeComboBox->currentIndex());
}

TTabLooks TSearchPanelsForm::Looks() const {
  TTabLooks looks;
  looks.Lang = LangSnapshot(Lang);
  looks.TimeZone = AppSettings.TimeZone;
  // The default 2:00:00 gives 2 * 3600 = 7200 seconds, the same as the default in TTabLooks. The
  // spin box ranges keep the sum between 0 and 86399.
  looks.HighlightSeconds = HhighlightTxt->value() * 3600 + MhighlightTxt->value() * 60 + ShighlightTxt->value();
  bool ok = false;
  const double limit = MileageLimitAlarmTxt->text().toDouble(&ok);
  looks.MileageLimit = ok ? limit : 50;
  return looks;
}

// --- captions ---------------------------------------------------------------------------------

void TSearchPanelsForm::Translation() {
  const auto &L = Lang;
  // Remembered so that the user's preset survives the new texts; a list without a selection goes
  // to the first preset.
  const int preset = std::max(DateChooserComboBox->currentIndex(), 0);
  const QString presets[] = {L.datetime_labels.today,           L.datetime_labels.yesterday,
                             L.datetime_labels.startofthisweek, L.datetime_labels.lastweek,
                             L.datetime_labels.startofthismonth, L.datetime_labels.lastmonth,
                             L.datetime_labels.custom};
  {
    // Relabelling must not pass for choosing a preset, which would set the pickers again and could
    // overwrite the span in use.
    const QSignalBlocker block(DateChooserComboBox);
    // The texts are matched to the presets by position alone, so presets[] must follow the order
    // of TDatePreset and have DatePresetCount entries.
    for (int i = 0; i < DatePresetCount; ++i) DateChooserComboBox->setItemText(i, presets[i]);
    DateChooserComboBox->setCurrentIndex(preset);
  }
  // Sets the visible text in the way the widget's class needs, and the accessible name in each
  // case, so that screen readers follow the language too. Check boxes and tool buttons both count
  // as buttons here.
  auto caption = [](QWidget *w, const QString &text) {
    if (auto *b = qobject_cast<QAbstractButton *>(w)) b->setText(text);
    if (auto *l = qobject_cast<QLabel *>(w)) l->setText(text);
    if (auto *g = qobject_cast<QGroupBox *>(w)) g->setTitle(text);
    w->setAccessibleName(text);
  };
  caption(UsersCollsMenuButton, L.trackers_block.userscolls_button);
  for (QLineEdit *e : {TrackersSearchEdit, GeoFenceSearchEdit}) {
    e->setPlaceholderText(L.common_labels._searchhere);
    e->setAccessibleName(L.common_labels._searchhere);
  }
  caption(ReportsLabel, L.reports_labels.reports);
  ReportsComboBox->setAccessibleName(L.reports_labels.reports);
  caption(TrackersTypeLabel, L.trackers_labels.trackertype);
  TrackersTypeComboBox->setAccessibleName(L.trackers_labels.trackertype);
  caption(OrderByLabel, L.common_labels._orderby);
  OrderByComboBox->setAccessibleName(L.common_labels._orderby);
  OrderByComboBox->setItemText(0, L.users_labels.users);
  OrderByComboBox->setItemText(1, L.collections_labels.collections);
  caption(AlarmsShowButton, L.filter_labels.alarms);
  caption(AlarmsGroupBox, L.filter_labels.alarms + " -" + L.common_labels._historicalreportsonly);
  caption(AlarmsOnlyCheckBox, L.filter_labels.alarmsonly);
  caption(RawDataShowButton, L.filter_labels.rawdata);
  caption(RawDataFilteringGroupBox, L.filter_labels.rawdata + " -" + L.common_labels._operationalreportsonly);
  SplitDataComboBox->setItemText(0, L.filter_labels.continues);
  SplitDataComboBox->setItemText(1, L.filter_labels.daily);
  SplitDataComboBox->setItemText(2, L.filter_labels.monthly);
  caption(GridDataShowButton, L.filter_labels.griddata);
  caption(GridDataFilteringGroupBox, L.filter_labels.griddata + " -" + L.common_labels._operationalreportsonly);
  caption(HighlightShowButton, L.filter_labels.highlight);
  caption(highlightGroupBox, L.filter_labels.highlight + " -" + L.common_labels._operationalreportsonly);
  for (QPushButton *b : {ApplySettingsBtn, ApplyBtn, ApplyUsersButton}) caption(b, L.common_labels._apply);
  caption(SaveToolBarButton, L.commands_block.save);
  caption(LoadToolBarButton, L.commands_block.load);
  caption(ChartToolBarButton, L.chart_labels.chart);
  caption(PrintPreviewToolBarButton, L.commands_block.printpreview);
  caption(ExportToExcelToolBarButton, L.commands_block.exporttoexcel);
  caption(ExportTracksToolBarButton, L.commands_block.exporttracks);
  GpxAllTabsAction->setText(L.commands_block.gpxalltabs);
  GpxActiveTabAction->setText(L.commands_block.gpxactivetab);
  KmlAllTabsAction->setText(L.commands_block.kmlalltabs);
  KmlActiveTabAction->setText(L.commands_block.kmlactivetab);
  ToolsPanel->setAccessibleName(L.commands_block.tools_header);
  const Qt::LayoutDirection dir = LanguageDirection();
  // Each panel is set separately because Attach hands the panels to the main window, and a widget
  // inherits its direction from its current parent. The report tabs inherit theirs from
  // OPageControl and turn their pager arrows in response.
  for (QWidget *w : {static_cast<QWidget *>(this), TrackersPanel, GeoFencePanel, DateTimePanel, SpeedPanel,
                     ColumnsPanel, FilteringPanel, ToolsPanel, static_cast<QWidget *>(OPageControl)})
    w->setLayoutDirection(dir);
  draw_trackersList(/*keepTicks=*/true);  // new titles and report names; the user's ticks stay
}

// --- chart -------------------------------------------------------------------------------------

void TSearchPanelsForm::BuildChartTool() {
  ChartToolBarButton = Named(new QToolButton(ToolsPanel), "ChartToolBarButton", "Chart");
  ChartToolBarButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  ChartToolBarButton->setEnabled(false);  // tabs of on/off reports split by day or month enable it
  ToolsPanel->layout()->addWidget(ChartToolBarButton);
  // The chart window lives with this window; the button shows it.
  ChartsForm = new TChartsForm(this);
  ChartsForm->hide();
  // The picture goes into the workbook's "Chart" sheet; new tabs drop it (a null picture).
  connect(ChartsForm, &TChartsForm::ChartBuilt, this, [this](const QImage &image) { FChartImage = image; });
  connect(ChartToolBarButton, &QToolButton::clicked, this, &TSearchPanelsForm::ChartToolBarButtonClick);
}

// Collects one entry for each open report tab, fleet or not, and has the chart drawn straight
// away. Pages of the tab control that are not report tabs are skipped.
void TSearchPanelsForm::ChartToolBarButtonClick() {
  std::vector<TChartTab> tabs;
  QStringList measures;
  for (int i = 0; i < OPageControl->count(); ++i)
    if (auto *page = qobject_cast<TReportTabPage *>(OPageControl->widget(i))) {
      // The fleet tab charts its vehicles, each on/off tab its days or months.
      if (page->Report().Fleet) {
        tabs.push_back(FleetChartTab(page->Report()));
        // One list of measures serves the whole window: it comes from the first tab that offers
        // any, and later tabs do not change it.
        if (measures.isEmpty()) measures = FleetChartMeasures(LangSnapshot(Lang));
        continue;
      }
      tabs.push_back({OPageControl->tabText(i), page->Report().Summary});
      if (measures.isEmpty()) measures = page->Report().ChartMeasures;
    }
  ChartsForm->ShowFor(std::move(tabs), measures);
  ChartsForm->show();
  ChartsForm->raise();
  // Comes after ShowFor has been given the tabs, because the ticks are set on the list as it then
  // stands. With all entries ticked, the call below draws a chart without further clicks.
  for (int i = 0; i < ChartsForm->CheckListBox->count(); ++i)
    ChartsForm->CheckListBox->item(i)->setCheckState(Qt::Checked);
  // The finished picture returns through the ChartBuilt signal and is kept in FChartImage for the
  // workbook.
  ChartsForm->CreateChartBtnClick();
}

}  // namespace vantrel
