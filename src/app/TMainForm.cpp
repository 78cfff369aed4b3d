/*
 * Builds the program's main window (ribbon, four stacked tabs, system menu, status bar and tray
 * icon) and runs its first-show and exit sequences. Other windows plug in from outside: they fill
 * the shared Panels record, connect to the public buttons and set hooks, which are checked before
 * being called. The first show attaches those panels, translates the captions and queues the
 * loading of the lists. Ribbon page changes drive the visible tab through one signal. Every way
 * out leads to ExitApplication, which runs once and ends with the Exited signal.
 */
#include "app/TMainForm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusBar>
#include <QUrl>
#include <QVBoxLayout>

#include "app/TFrmAbout.h"
#include "options/TAPPlanguages.h"
#include "options/TOptionsHooks.h"
#include "options/TTranslationRegistry.h"
#include "shell/ShellSteps.h"
#include "storage/TListsLoader.h"
#include "widgets/TRibbonIcons.h"

namespace vantrel {

namespace {

// A QPointer turns null by itself when the window is destroyed, so MainForm() cannot hand out a
// dangling pointer.
QPointer<TMainForm> TheMainForm;

// The area under the ribbon. A tab panel that no window has filled yet shows
// the program's emblem, faintly, instead of a bare surface.
class TTabsPanel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0xf4, 0xf6, 0xf9));
    p.setOpacity(0.10);
    // The emblem takes 30 percent of the height, up to 160 pixels: a 400 pixel panel gives 120, a
    // 700 pixel panel 160. Its top lies three quarters of its side above the middle, which leaves
    // room for the title below.
    const double side = std::min(160.0, height() * 0.3);
    const QRectF emblem(width() / 2.0 - side / 2, height() / 2.0 - side * 0.75, side, side);
    PaintEmblem(p, emblem);
    // setOpacity replaces the former value rather than multiplying with it, so the title is drawn
    // at 0.28 and stands out more than the emblem.
    p.setOpacity(0.28);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.6);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0x1f, 0x4e, 0x79));
    // The title is read from Lang at each paint, so a new language shows with the next repaint and
    // needs no line in Translation().
    p.drawText(QRectF(0, emblem.bottom() + 12, width(), 40), Qt::AlignHCenter | Qt::AlignTop, Lang.main.apptitle);
  }
};

}  // namespace

// Null until a main window is constructed and again once it is gone; callers have to allow for
// both.
TMainForm *MainForm() { return TheMainForm; }

const char *const TMainForm::WebSiteUrl = "https://www.vantrel.example/";
const char *const TMainForm::TrackingSiteUrl = "https://track.vantrel.example/";

TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent) {
  // Set before anything is built, so code called from the rest of this constructor can already
  // reach the window through MainForm().
  TheMainForm = this;
  setObjectName("MainForm");
  setWindowTitle(Lang.main.apptitle);
  setWindowIcon(AppEmblem());
  setMinimumSize(900, 560);
  // Creation steps 1-3 (program folder, date-time format record, tracker
  // types) are process-wide values: AppSettings.AppPath is set before any
  // window, ProgramFormat() and TrackerTypes() are fixed tables.

  auto *central = new QWidget(this);
  auto *column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  MainToolBarPager = new TRibbon(central);
  MainToolBarPager->setObjectName("MainToolBarPager");
  column->addWidget(MainToolBarPager);
  TabsPanel = new TTabsPanel(central);
  TabsPanel->setObjectName("TabsPanel");
  // The stretch factor of 1 gives the tabs all the height the ribbon does not use.
  column->addWidget(TabsPanel, 1);
  setCentralWidget(central);

  StatusPanel0 = new QLabel(this);
  StatusPanel1 = new QLabel(this);
  // The first label stretches over the free width; the permanent one keeps its place at the right
  // end.
  statusBar()->addWidget(StatusPanel0, 1);
  statusBar()->addPermanentWidget(StatusPanel1);
  statusBar()->setStyleSheet("QStatusBar { background: #e4ebf3; border-top: 1px solid #c7d2de; color: #3c4a5c; }");

  // The order matters further down: MainToolBarPagerChange needs the tabs, UpdateMenuButtonStates
  // needs the ribbon's drop-downs, and Translation() touches the ribbon, the menu and the tray
  // items alike, so all four parts must exist before any of these run.
  BuildRibbon();
  BuildTabs();
  BuildSystemMenu();
  BuildTray();

  // Step 4: the Search page is active.
  connect(MainToolBarPager, &TRibbon::ActivePageChanged, this, &TMainForm::MainToolBarPagerChange);
  MainToolBarPager->SetActivePage(SearchPage);
  // Called directly as well, so the right tab is visible even if SetActivePage signals no change
  // for a page that is already active. A second call with the same index gives the same result.
  MainToolBarPagerChange(SearchPage);
  UpdateMenuButtonStates();
  // Hands the registry a callback for this window's captions. The callback uses the window's
  // members, so it is meant to run only while the window lives.
  RegisterTranslation(TTranslationSlot::MainWindow, this, [this] { Translation(); });
  // First use after Apply in the options window: the synchronisation page.
  connect(&TOptionsHooks::Instance(), &TOptionsHooks::firstUseRequested, this,
          [this] { MainToolBarPager->SetActivePage(SyncPage); });
}

// Needs no clean-up by hand: the widgets, menus and tray icon are children of this window, and Qt
// deletes them with it.
TMainForm::~TMainForm() = default;

// Creates the four ribbon pages in the order Search, Map, Synchronization, Account Details.
// MainToolBarPagerChange lists the tabs in the same order, so adding or moving a page means
// changing both. The English captions given here are replaced in Translation(); a new control
// needs a line there as well, or it keeps its English text.
void TMainForm::BuildRibbon() {
  TRibbon *r = MainToolBarPager;
  using G = TRibbonGlyph;

  SearchRibbonPage = r->AddPage("SearchRibbonPage", "Search");
  SearchToolBar = SearchRibbonPage->AddToolBar("SearchToolBar", "Search");
  SearchToolBarButton = SearchToolBar->AddButton("SearchToolBarButton", G::Search, "Search");
  TrackersToolBar = SearchRibbonPage->AddToolBar("TrackersToolBar", "Trackers");
  TrackersMenuButton = TrackersToolBar->AddMenuButton("TrackersMenuButton", G::Trackers, "Trackers");
  GeoFenceMenuButton = TrackersToolBar->AddMenuButton("GeoFenceMenuButton", G::GeoFence, "Geofences");
  DateTimeToolBar = SearchRibbonPage->AddToolBar("DateTimeToolBar", "Date and Time");
  // Searching by date and time starts switched on and searching by speed switched off.
  // UpdateMenuButtonStates reads both boxes to decide whether the menu button beside them can be
  // used.
  DateTimeCheckBox = DateTimeToolBar->AddCheckBox("DateTimeCheckBox", "SearchByDateTime", true);
  DateTimeMenuButton = DateTimeToolBar->AddMenuButton("DateTimeMenuButton", G::DateTime, "Date and Time");
  SpeedToolBar = SearchRibbonPage->AddToolBar("SpeedToolBar", "Speed");
  SpeedCheckBox = SpeedToolBar->AddCheckBox("SpeedCheckBox", "SearchBySpeed", false);
  SpeedMenuButton = SpeedToolBar->AddMenuButton("SpeedMenuButton", G::Speed, "Speed");
  SearchSettingsToolBar = SearchRibbonPage->AddToolBar("SearchSettingsToolBar", "Settings");
  ColumnsMenuButton = SearchSettingsToolBar->AddMenuButton("ColumnsMenuButton", G::Columns, "Columns");
  FiltersMenuButton = SearchSettingsToolBar->AddMenuButton("FiltersMenuButton", G::Filters, "Filters");
  CommandsToolBar = SearchRibbonPage->AddToolBar("CommandsToolBar", "Commands");
  ToolsMenuButton = CommandsToolBar->AddMenuButton("ToolsMenuButton", G::Tools, "Tools");
  TrackingReplayShowButton = CommandsToolBar->AddButton("TrackingReplayShowButton", G::Replay, "Tracking Replay");

  MapRibbonPage = r->AddPage("MapRibbonPage", "Map Tools");
  TrackingToolBar = MapRibbonPage->AddToolBar("TrackingToolBar", "Tracking");
  TrackingReplayMenuButton = TrackingToolBar->AddMenuButton("TrackingReplayMenuButton", G::Replay, "Tracking Replay");
  LiveTrackingMenuButton = TrackingToolBar->AddMenuButton("LiveTrackingMenuButton", G::Live, "Live Tracking");
  MapElementsToolBar = MapRibbonPage->AddToolBar("MapElementsToolBar", "Map Elements");
  POISMenuButton = MapElementsToolBar->AddMenuButton("POISMenuButton", G::Pois, "Points of Interest");
  MapGeoFenceMenuButton = MapElementsToolBar->AddMenuButton("MapGeoFenceMenuButton", G::GeoFence, "Geofences");
  DrawingMenuButton = MapElementsToolBar->AddMenuButton("DrawingMenuButton", G::Drawing, "Drawing");
  LocationMenuButton = MapElementsToolBar->AddMenuButton("LocationMenuButton", G::Location, "Location");
  MapSettingsToolBar = MapRibbonPage->AddToolBar("MapSettingsToolBar", "Settings");
  MapOptionsMenuButton = MapSettingsToolBar->AddMenuButton("MapOptionsMenuButton", G::MapOptions, "Map Options");
  MapColumnsMenuButton = MapSettingsToolBar->AddMenuButton("MapColumnsMenuButton", G::Columns, "Columns");

  SyncRibbonPage = r->AddPage("SyncRibbonPage", "Synchronization");
  SyncToolBar = SyncRibbonPage->AddToolBar("SyncToolBar", "Synchronization");
  btnSync = SyncToolBar->AddButton("btnSync", G::Sync, "Synchronize");
  UserDatabaseToolBar = SyncRibbonPage->AddToolBar("UserDatabaseToolBar", "User Database");
  DataFolderButton = UserDatabaseToolBar->AddButton("DataFolderButton", G::DataFolder, "Data Folder");
  SyncSettingsToolBar = SyncRibbonPage->AddToolBar("SyncSettingsToolBar", "Settings");
  chkAutoSync = SyncSettingsToolBar->AddCheckBox("chkAutoSync", "Auto Synchronization", false);
  SyncFiltersMenuButton = SyncSettingsToolBar->AddMenuButton("SyncFiltersMenuButton", G::Filters, "Filters");
  SyncToolsToolBar = SyncRibbonPage->AddToolBar("SyncToolsToolBar", "Tools");
  SyncToolsMenuButton = SyncToolsToolBar->AddMenuButton("SyncToolsMenuButton", G::Tools, "Tools");

  DetailsRibbonPage = r->AddPage("DetailsRibbonPage", "Account Details");
  DetailsReportsToolBar = DetailsRibbonPage->AddToolBar("DetailsReportsToolBar", "Reports");
  UsersDetailsButton = DetailsReportsToolBar->AddButton("UsersDetailsButton", G::Users, "Users");
  TrackersDetailsButton = DetailsReportsToolBar->AddButton("TrackersDetailsButton", G::Trackers, "Trackers");
  DetailsSettingsToolBar = DetailsRibbonPage->AddToolBar("DetailsSettingsToolBar", "Settings");
  DetailsSettingsMenuButton = DetailsSettingsToolBar->AddMenuButton("DetailsSettingsMenuButton", G::Highlight, "Highlight");
  DetailsToolsToolBar = DetailsRibbonPage->AddToolBar("DetailsToolsToolBar", "Tools");
  DetailsToolsMenuButton = DetailsToolsToolBar->AddMenuButton("DetailsToolsMenuButton", G::Tools, "Tools");

  // Step 5: the drop-down controls, one per menu button.
  TrackersMenuButtonControl = TrackersMenuButton->DropDown();
  GeoFenceMenuButtonControl = GeoFenceMenuButton->DropDown();
  DateTimeMenuButtonControl = DateTimeMenuButton->DropDown();
  SpeedMenuButtonControl = SpeedMenuButton->DropDown();
  ColumnsMenuButtonControl = ColumnsMenuButton->DropDown();
  FiltersMenuButtonControl = FiltersMenuButton->DropDown();
  ToolsMenuButtonControl = ToolsMenuButton->DropDown();
  TrackingReplayMenuButtonControl = TrackingReplayMenuButton->DropDown();
  LiveTrackingMenuButtonControl = LiveTrackingMenuButton->DropDown();
  POISMenuButtonControl = POISMenuButton->DropDown();
  MapGeoFenceMenuButtonControl = MapGeoFenceMenuButton->DropDown();
  DrawingMenuButtonControl = DrawingMenuButton->DropDown();
  LocationMenuButtonControl = LocationMenuButton->DropDown();
  MapOptionsMenuButtonControl = MapOptionsMenuButton->DropDown();
  MapColumnsMenuButtonControl = MapColumnsMenuButton->DropDown();
  syncFiltersMenuButtonControl = SyncFiltersMenuButton->DropDown();
  syncToolsMenuButtonControl = SyncToolsMenuButton->DropDown();
  DetailsSettingsDropDown = DetailsSettingsMenuButton->DropDown();
  DetailsToolsDropDown = DetailsToolsMenuButton->DropDown();
  // Seven drop-downs are left out and keep their footer: trackers, both geofence lists, tracking
  // replay, live tracking, points of interest and the synchronisation filters.
  for (TRibbonDropDown *d : {DateTimeMenuButtonControl, SpeedMenuButtonControl, ColumnsMenuButtonControl,
                             FiltersMenuButtonControl, ToolsMenuButtonControl, DrawingMenuButtonControl,
                             LocationMenuButtonControl, MapOptionsMenuButtonControl, MapColumnsMenuButtonControl,
                             syncToolsMenuButtonControl, DetailsSettingsDropDown, DetailsToolsDropDown})
    d->SetFooterVisible(false);
  // Opening any drop-down closes the others (and the search window's lists).
  for (TRibbonDropDown *d : MainToolBarPager->DropDowns())
    connect(d, &TRibbonDropDown::AboutToOpen, this, &TMainForm::hideDropDownControls);
  // The map page's buttons take the keyboard focus from the embedded map first.
  for (TRibbonDropDown *d : {LiveTrackingMenuButtonControl, TrackingReplayMenuButtonControl, POISMenuButtonControl,
                             MapGeoFenceMenuButtonControl, DrawingMenuButtonControl, LocationMenuButtonControl,
                             MapOptionsMenuButtonControl, MapColumnsMenuButtonControl})
    connect(d, &TRibbonDropDown::AboutToOpen, MainToolBarPager, [this] { MainToolBarPager->setFocus(); });

  // Either switch runs the whole enabling rule again instead of setting its own button, so a
  // button whose drop-down has no panel stays disabled even when its box is ticked.
  connect(DateTimeCheckBox, &QCheckBox::toggled, this, &TMainForm::UpdateMenuButtonStates);
  connect(SpeedCheckBox, &QCheckBox::toggled, this, &TMainForm::UpdateMenuButtonStates);

  // Buttons that forward to windows not created by this program part stay
  // disabled until the window that owns their action connects and enables them.
  for (QWidget *w : std::initializer_list<QWidget *>{SearchToolBarButton, TrackingReplayShowButton, btnSync,
                                                     DataFolderButton, chkAutoSync, UsersDetailsButton,
                                                     TrackersDetailsButton})
    w->setEnabled(false);
  // Replay has nothing to show until a historical report exists.
  TrackingReplayMenuButton->setEnabled(false);
}

// Creates the four tab widgets on top of the panel, each with an empty layout without margins for
// its later content. They must exist before the first MainToolBarPagerChange call, which uses all
// four pointers.
void TMainForm::BuildTabs() {
  auto *grid = new QGridLayout(TabsPanel);
  grid->setContentsMargins(0, 0, 0, 0);
  // The list holds the addresses of the member pointers, so the loop can store each new widget in
  // its own field.
  for (QWidget **tab : {&OperationsReportTab, &MapToolTab, &SyncTab, &AccountDetailsTab}) {
    *tab = new QWidget(TabsPanel);
    auto *layout = new QVBoxLayout(*tab);
    layout->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(*tab, 0, 0);  // all in one place: exactly one is visible
  }
  OperationsReportTab->setObjectName("OperationsReportTab");
  MapToolTab->setObjectName("MapToolTab");
  SyncTab->setObjectName("SyncTab");
  AccountDetailsTab->setObjectName("AccountDetailsTab");
}

// Builds the menu behind the ribbon's System button and connects its entries. The ribbon must
// exist already, since the menu is attached to it at the end. As in the ribbon, the texts given
// here are replaced by Translation().
void TMainForm::BuildSystemMenu() {
  using G = TRibbonGlyph;
  MainPreviewMenu = new QMenu(this);
  MainPreviewMenu->setObjectName("MainPreviewMenu");
  MainPreviewMenu->setStyleSheet(
      "QMenu#MainPreviewMenu { background: #ffffff; border: 1px solid #8da6c1; padding: 4px; }"
      "QMenu#MainPreviewMenu::item { padding: 9px 40px 9px 12px; min-width: 190px; }"
      "QMenu#MainPreviewMenu::item:selected { background: #dbeaf9; color: #1f2d3d; }"
      "QMenu#MainPreviewMenu::icon { padding-left: 8px; }"
      "QMenu#MainPreviewMenu::separator { height: 1px; background: #d5dee8; margin: 4px 6px; }");
  SearchMenuItem = MainPreviewMenu->addAction(RibbonIcon(G::Search), "Search");
  MapToolsMenuItem = MainPreviewMenu->addAction(RibbonIcon(G::Map), "MapTools");
  SyncMenuItem = MainPreviewMenu->addAction(RibbonIcon(G::Sync), "Sync");
  AccountDetailsMenuItem = MainPreviewMenu->addAction(RibbonIcon(G::Users), "Account Details");
  MainPreviewMenu->addSeparator();
  SettingsMenuItem = MainPreviewMenu->addAction(RibbonIcon(G::Settings), "Settings");
  // "About" is a sub-menu that holds an entry of the same name; eventFilter deals with clicks on
  // the sub-menu's own line.
  AboutMenu = MainPreviewMenu->addMenu(RibbonIcon(G::About), "About");
  AboutMenu->setObjectName("AboutMenu");
  CheckUpdateMenuItem = AboutMenu->addAction(RibbonIcon(G::Update), "Check Update");
  WebSiteMenuItem = AboutMenu->addAction(RibbonIcon(G::Web), "Web Site");
  TrackingSiteMenuItem = AboutMenu->addAction(RibbonIcon(G::Map), "Tracking Site");
  AboutMenuItem = AboutMenu->addAction(RibbonIcon(G::About), "About");
  // A click on the "About" entry itself shows the about window too; a sub-menu
  // entry would otherwise only open its sub-menu.
  MainPreviewMenu->installEventFilter(this);
  MainPreviewMenu->addSeparator();
  ExitMenuItem = MainPreviewMenu->addAction(RibbonIcon(G::Exit), "Exit");
  MainPreviewMenu->setIcon(RibbonIcon(G::Settings));

  // The page entries only switch the ribbon page. The visible tab follows through
  // ActivePageChanged, so menu and ribbon cannot disagree about the page.
  connect(SearchMenuItem, &QAction::triggered, this, [this] { MainToolBarPager->SetActivePage(SearchPage); });
  connect(MapToolsMenuItem, &QAction::triggered, this, [this] { MainToolBarPager->SetActivePage(MapPage); });
  connect(SyncMenuItem, &QAction::triggered, this, [this] { MainToolBarPager->SetActivePage(SyncPage); });
  connect(AccountDetailsMenuItem, &QAction::triggered, this, [this] { MainToolBarPager->SetActivePage(DetailsPage); });
  connect(SettingsMenuItem, &QAction::triggered, this, [this] {
    // The pointer is read at the time of the click, so a window handed over later by
    // SetOptionsWindow is found without connecting again.
    if (!FOptionsWindow) return;
    // Changing a window flag makes Qt hide the window, so show() has to come after it, and raising
    // and activating after that.
    FOptionsWindow->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    FOptionsWindow->show();
    FOptionsWindow->raise();
    FOptionsWindow->activateWindow();
  });
  SettingsMenuItem->setEnabled(false);  // until the options window exists
  // The update dialog comes with the update check; until then the item is disabled.
  CheckUpdateMenuItem->setEnabled(false);
  connect(WebSiteMenuItem, &QAction::triggered, this, [] { QDesktopServices::openUrl(QUrl(WebSiteUrl)); });
  connect(TrackingSiteMenuItem, &QAction::triggered, this,
          [] { QDesktopServices::openUrl(QUrl(TrackingSiteUrl)); });
  connect(AboutMenuItem, &QAction::triggered, this, &TMainForm::ShowAbout);
  connect(ExitMenuItem, &QAction::triggered, this, &TMainForm::ExitApplication);

  // The System button opens the menu (so do Alt+S and F10); opening it closes
  // every drop-down. The mouse press itself only moves the focus to the ribbon.
  MainToolBarPager->SetSystemMenu(MainPreviewMenu);
  connect(MainPreviewMenu, &QMenu::aboutToShow, this, &TMainForm::hideDropDownControls);
  connect(MainToolBarPager->SystemButton(), &QToolButton::pressed, this, [this] { MainToolBarPager->setFocus(); });
}

// Creates the tray icon with its own small menu. The entries lead to the same ExitApplication and
// ShowAbout as the system menu, so both places behave alike.
void TMainForm::BuildTray() {
  TrayIcon = new QSystemTrayIcon(AppEmblem(), this);
  // The icon does not take ownership of its context menu; the window as parent is what deletes it.
  TrayMenu = new QMenu(this);
  TrayMenu->setObjectName("TrayMenu");
  TrayShowItem = TrayMenu->addAction("Show");
  TrayExitItem = TrayMenu->addAction("Exit");
  TrayAboutItem = TrayMenu->addAction("About");
  TrayIcon->setContextMenu(TrayMenu);
  TrayIcon->setToolTip(Lang.main.apptitle);
  // Restoring undoes a minimise only: a maximised window comes back maximised.
  auto restore = [this] {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    // show() covers a window that was hidden rather than minimised; raising and activating then
    // bring it in front of other programs' windows, as far as the desktop allows.
    show();
    raise();
    activateWindow();
  };
  connect(TrayShowItem, &QAction::triggered, this, restore);
  connect(TrayExitItem, &QAction::triggered, this, &TMainForm::ExitApplication);
  connect(TrayAboutItem, &QAction::triggered, this, &TMainForm::ShowAbout);
  // Only a double click restores the window; other kinds of activation, such as a single click,
  // are ignored here. The lambda keeps its own copy of restore, because the local one ends with
  // this method.
  connect(TrayIcon, &QSystemTrayIcon::activated, this, [restore](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::DoubleClick) restore();
  });
  TrayIcon->show();
}

// Has to be called before the first show: showEvent hides the splash through this pointer, and
// with none set HideSplash does nothing.
void TMainForm::SetAboutWindow(TFrmAbout *about) { FrmAbout = about; }

// Enables the Settings entry together with the window it opens; passing null disables it again.
void TMainForm::SetOptionsWindow(QWidget *options) {
  FOptionsWindow = options;
  SettingsMenuItem->setEnabled(options != nullptr);
}

// Pairs each drop-down with the panel another window has placed in Panels. It runs at the first
// show, when the start code has created those windows. Entries still null are skipped, and their
// buttons stay disabled until a panel is set and the states are updated.
void TMainForm::AttachDropDownPanels() {
  const std::pair<TRibbonDropDown *, QWidget *> table[] = {
      {TrackersMenuButtonControl, Panels.TrackersPanel},     {GeoFenceMenuButtonControl, Panels.GeoFencePanel},
      {DateTimeMenuButtonControl, Panels.DateTimePanel},     {SpeedMenuButtonControl, Panels.SpeedPanel},
      {ColumnsMenuButtonControl, Panels.ColumnsPanel},       {FiltersMenuButtonControl, Panels.FilteringPanel},
      {ToolsMenuButtonControl, Panels.ToolsPanel},           {TrackingReplayMenuButtonControl, Panels.TrackingReplayPanel},
      {LiveTrackingMenuButtonControl, Panels.LivePanel},     {POISMenuButtonControl, Panels.PoisPanel},
      {MapGeoFenceMenuButtonControl, Panels.GeoFencesPanel}, {DrawingMenuButtonControl, Panels.DrawingPanel},
      {LocationMenuButtonControl, Panels.LocationPanel},     {MapOptionsMenuButtonControl, Panels.MapOptionsPanel},
      {MapColumnsMenuButtonControl, Panels.MapColumnsPanel}, {syncFiltersMenuButtonControl, Panels.SyncFilterPanel},
      {syncToolsMenuButtonControl, Panels.SyncToolsPanel},   {DetailsSettingsDropDown, Panels.highlightPanel},
      {DetailsToolsDropDown, Panels.DetailsToolsPanel},
  };
  for (const auto &[dropDown, panel] : table)
    if (panel) dropDown->SetPanel(panel);
  // Must follow the loop, since a button is enabled by its drop-down having a panel.
  UpdateMenuButtonStates();
}

// Works in two passes whose order matters: first a button is enabled if its drop-down has a panel,
// then the two check boxes take that back where they are off. With the speed box unticked, for
// example, the speed button is enabled in the loop and disabled again by the last line.
void TMainForm::UpdateMenuButtonStates() {
  // The replay button is left to the search results (disabled at start), so
  // neither the switches nor a late panel change what a report set.
  for (TRibbonDropDown *d : MainToolBarPager->DropDowns())
    if (d != TrackingReplayMenuButtonControl) d->Button()->setEnabled(d->Panel() != nullptr);
  // The date-time and speed switches enable their buttons.
  if (!DateTimeCheckBox->isChecked()) DateTimeMenuButton->setEnabled(false);
  if (!SpeedCheckBox->isChecked()) SpeedMenuButton->setEnabled(false);
}

// Closes whatever is popped up: the ribbon's drop-downs and the lists of two combo boxes in the
// search window, which the ribbon does not manage. The combo boxes are held by QPointer, so one
// that was never set or has been deleted is skipped.
void TMainForm::hideDropDownControls() {
  MainToolBarPager->HideDropDowns();
  for (const QPointer<QComboBox> &c : {Panels.ReportsComboBox, Panels.TrackersTypeComboBox})
    if (c) c->hidePopup();
}

void TMainForm::MainToolBarPagerChange(int index) {
  QWidget *const tabs[] = {OperationsReportTab, MapToolTab, SyncTab, AccountDetailsTab};
  // Checked before the array is used; an index outside 0 to 3 leaves the current tab as it is.
  if (index < 0 || index >= 4) return;
  // Shows one tab and hides the other three: index 1 shows MapToolTab. The tabs share one grid
  // cell, so two visible ones would cover each other.
  for (int i = 0; i < 4; ++i) tabs[i]->setVisible(i == index);
}

// Watches the system menu for a left button release over the "About" line and treats it as a click
// on that entry. Everything else goes on to the base class.
bool TMainForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == MainPreviewMenu && event->type() == QEvent::MouseButtonRelease) {
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() == Qt::LeftButton &&
        MainPreviewMenu->actionAt(mouse->position().toPoint()) == AboutMenu->menuAction()) {
      // The menu closes first, so that its popup no longer holds the mouse and keyboard when the
      // about window opens. Returning true keeps the menu from handling the same release again.
      MainPreviewMenu->close();
      ShowAbout();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::ShowAbout() {
  if (FrmAbout) FrmAbout->ShowAbout();
}

void TMainForm::HideSplash() {
  if (FrmAbout) FrmAbout->hide();
}

// Queues the call instead of making it, so msg_AfterShow runs from the event loop after the
// current show event has returned. The method is looked up by its name at run time: renaming it
// without changing this string still compiles, but the call then fails.
void TMainForm::get_aftershow() { QMetaObject::invokeMethod(this, "msg_AfterShow", Qt::QueuedConnection); }

void TMainForm::msg_AfterShow() {
  // The order-by and users lists belong to the search and synchronisation
  // windows and are filled by them; the shared lists reload here.
  if (SyncHandOffs.AfterShow) SyncHandOffs.AfterShow();
  // Asks for all modules' lists at once. It comes after the AfterShow hook, so whatever that hook
  // prepares is in place before the reload.
  ListsNotifier().get_Lists(TModules::mAll);
}

// Qt sends a show event each time the window appears, also when it returns from being hidden, but
// the set-up below belongs to the first time only.
void TMainForm::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  if (FShown) return;
  // Set before the work starts, so a show event arriving during the set-up does not begin it
  // again.
  FShown = true;
  // Panels come first so their drop-downs are complete before the texts are set; the lists are
  // only queued and load after this event. The splash then waits for WhenListsDrawn if there is an
  // account, a data folder and such a hook. If one of these is missing it goes at once, as nothing
  // would hide it later.
  AttachDropDownPanels();
  TranslationAll();
  get_aftershow();
  // With an account and a data folder the splash stays until the lists are drawn.
  if (HaveAccountAndFolder() && SyncHandOffs.WhenListsDrawn)
    SyncHandOffs.WhenListsDrawn([this] { HideSplash(); });
  else
    HideSplash();
}

void TMainForm::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  // Keeps the map panel at half the window's height, so a 900 pixel window gives it 450. The
  // height is fixed, which means a panel set later takes this size only at the next resize.
  if (Panels.MapPanel) Panels.MapPanel->setFixedHeight(height() / 2);
}

void TMainForm::changeEvent(QEvent *event) {
  QMainWindow::changeEvent(event);
  // An open drop-down was placed for the old reading direction, so a switch between left-to-right
  // and right-to-left closes it.
  if (event->type() == QEvent::LayoutDirectionChange) hideDropDownControls();
}

// Closing the window ends the program; it does not leave it running in the tray. The application
// does not quit by itself when its last window closes, so ExitApplication has to be called here.
void TMainForm::closeEvent(QCloseEvent *event) {
  event->accept();
  ExitApplication();
}

void TMainForm::ExitApplication() {
  // The exit can be asked for from the window's close button, the system menu, the tray or a
  // connected signal. The flag is not reset, so the steps below run once however many of these
  // arrive.
  if (FExiting) return;
  FExiting = true;
  // Popups go first, before the objects their panels may show are released. The hooks that follow
  // are optional: one that was not set is skipped. Their order counts, because replay, live
  // tracking and synchronisation must have stopped before RunExitSteps closes the connections.
  hideDropDownControls();
  // Step 1: replay objects and result pagers.
  if (FreeReplayForExit) FreeReplayForExit();
  // Step 2: the options window closes.
  if (FOptionsWindow && FOptionsWindow->isVisible()) FOptionsWindow->close();
  // Step 3: live tracking stops polling.
  if (StopLiveTrackingForExit) StopLiveTrackingForExit();
  // Steps 5-6: a running synchronisation stops and its downloads end.
  if (SyncHandOffs.StopForExit) SyncHandOffs.StopForExit();
  // Steps 4 and 7-8: configuration wipe when unused, connections, shared objects.
  RunExitSteps();
  // Hidden by hand so the icon leaves the tray now and not only when the window is destroyed.
  TrayIcon->hide();
  // Must stay the last step: the receiver ends the event loop, so work queued after it might not
  // run.
  emit Exited();  // the start code ends the message loop on it
}

// Sets the window's texts again from Lang. It changes texts and hints only, not which controls are
// enabled or which page is open, so it can run again after each change of language. The sections
// follow the order in which BuildRibbon, BuildSystemMenu and BuildTray create the controls, which
// makes a missing line easier to find.
void TMainForm::Translation() {
  const TAPPlanguages &L = Lang;
  setWindowTitle(L.main.apptitle);
  TrayIcon->setToolTip(L.main.apptitle);
  MainToolBarPager->SetPageCaption(SearchPage, L.main_pages.search_page);
  MainToolBarPager->SetPageCaption(MapPage, L.main_pages.map_page);
  MainToolBarPager->SetPageCaption(SyncPage, L.main_pages.sync_page);
  MainToolBarPager->SetPageCaption(DetailsPage, L.main_pages.details_page);
  MainToolBarPager->SystemButton()->setText(L.common_labels._system);

  // Sets the caption and the two-part hint of a ribbon button.
  auto button = [](TRibbonButton *b, const QString &text, const QString &hintTitle, const QString &hint) {
    b->setText(text);
    b->SetHint(hintTitle, hint);
  };
  // Does the same for a menu button and also sets the heading of its drop-down. It uses DropDown()
  // without a check, so pass only buttons made with AddMenuButton.
  auto menu = [&](TRibbonButton *b, const QString &text, const QString &header, const QString &hintTitle,
                  const QString &hint) {
    button(b, text, hintTitle, hint);
    b->DropDown()->SetCaption(header);
  };

  SearchToolBar->SetCaption(L.search_block.bar);
  button(SearchToolBarButton, L.search_block.search_button, L.search_block.search_hint_title, L.search_block.search_hint);
  TrackersToolBar->SetCaption(L.trackers_block.bar);
  menu(TrackersMenuButton, L.trackers_block.trackers_button, L.trackers_block.trackers_header,
       L.trackers_block.trackers_hint_title, L.trackers_block.trackers_hint);
  menu(GeoFenceMenuButton, L.trackers_block.geofences_button, L.trackers_block.geofences_header,
       L.trackers_block.geofences_hint_title, L.trackers_block.geofences_hint);
  DateTimeToolBar->SetCaption(L.datetime_block.bar);
  DateTimeCheckBox->setText(L.datetime_block.checkbox);
  // The language record has no separate button text for this block, so the tool bar's caption
  // serves for the button too. The speed block below does the same.
  menu(DateTimeMenuButton, L.datetime_block.bar, L.datetime_block.datetime_header, L.datetime_block.datetime_hint_title,
       L.datetime_block.datetime_hint);
  SpeedToolBar->SetCaption(L.speed_block.bar);
  SpeedCheckBox->setText(L.speed_block.checkbox);
  menu(SpeedMenuButton, L.speed_block.bar, L.speed_block.speed_header, L.speed_block.speed_hint_title,
       L.speed_block.speed_hint);
  SearchSettingsToolBar->SetCaption(L.settings_block.bar);
  menu(ColumnsMenuButton, L.settings_block.columns_button, L.settings_block.columns_header,
       L.settings_block.columns_hint_title, L.settings_block.columns_hint);
  menu(FiltersMenuButton, L.settings_block.filters_button, L.settings_block.filters_header,
       L.settings_block.filters_hint_title, L.settings_block.filters_hint);
  CommandsToolBar->SetCaption(L.commands_block.bar);
  menu(ToolsMenuButton, L.commands_block.tools_button, L.commands_block.tools_header, L.commands_block.tools_hint_title,
       L.commands_block.tools_hint);
  button(TrackingReplayShowButton, L.commands_block.trackingreplay_button, L.commands_block.trackingreplay_hint_title,
         L.commands_block.trackingreplay_hint);

  TrackingToolBar->SetCaption(L.tracking_block.bar);
  // Replay and live tracking use one text twice, as button caption and as drop-down heading.
  menu(TrackingReplayMenuButton, L.tracking_block.trackingreplay_button, L.tracking_block.trackingreplay_button,
       L.tracking_block.trackingreplay_hint_title, L.tracking_block.trackingreplay_hint);
  menu(LiveTrackingMenuButton, L.tracking_block.live_button, L.tracking_block.live_button,
       L.tracking_block.live_hint_title, L.tracking_block.live_hint);
  MapElementsToolBar->SetCaption(L.maptools_block.bar);
  menu(POISMenuButton, L.maptools_block.pois_button, L.maptools_block.pois_header, L.maptools_block.pois_hint_title,
       L.maptools_block.pois_hint);
  menu(MapGeoFenceMenuButton, L.maptools_block.geofences_button, L.maptools_block.geofences_header,
       L.maptools_block.geofences_hint_title, L.maptools_block.geofences_hint);
  menu(DrawingMenuButton, L.maptools_block.drawing_button, L.maptools_block.drawing_header,
       L.maptools_block.drawing_hint_title, L.maptools_block.drawing_hint);
  menu(LocationMenuButton, L.maptools_block.location_button, L.maptools_block.location_header,
       L.maptools_block.location_hint_title, L.maptools_block.location_hint);
  MapSettingsToolBar->SetCaption(L.mapsettings_block.bar);
  menu(MapOptionsMenuButton, L.mapsettings_block.mapoptions_button, L.mapsettings_block.mapoptions_header,
       L.mapsettings_block.mapoptions_hint_title, L.mapsettings_block.mapoptions_hint);
  menu(MapColumnsMenuButton, L.mapsettings_block.columns_button, L.mapsettings_block.columns_header,
       L.mapsettings_block.columns_hint_title, L.mapsettings_block.columns_hint);

  SyncToolBar->SetCaption(L.sync_block.bar);
  button(btnSync, L.sync_block.sync_button, L.sync_block.sync_hint_title, L.sync_block.sync_hint);
  UserDatabaseToolBar->SetCaption(L.userdata_block.bar);
  button(DataFolderButton, L.userdata_block.userdata_button, L.userdata_block.userdata_hint_title,
         L.userdata_block.userdata_hint);
  SyncSettingsToolBar->SetCaption(L.syncsettings_block.bar);
  // The check boxes take a caption but no hint, unlike the buttons.
  chkAutoSync->setText(L.syncsettings_block.autocheckbox);
  menu(SyncFiltersMenuButton, L.syncsettings_block.filters_button, L.syncsettings_block.filters_header,
       L.syncsettings_block.filters_hint_title, L.syncsettings_block.filters_hint);
  SyncToolsToolBar->SetCaption(L.synctools_block.bar);
  menu(SyncToolsMenuButton, L.synctools_block.tools_button, L.synctools_block.tools_header,
       L.synctools_block.tools_hint_title, L.synctools_block.tools_hint);

  DetailsReportsToolBar->SetCaption(L.detailsreports_block.bar);
  button(UsersDetailsButton, L.detailsreports_block.users_button, L.detailsreports_block.users_hint_title,
         L.detailsreports_block.users_hint);
  button(TrackersDetailsButton, L.detailsreports_block.trackers_button, L.detailsreports_block.trackers_hint_title,
         L.detailsreports_block.trackers_hint);
  DetailsSettingsToolBar->SetCaption(L.detailssettings_block.bar);
  menu(DetailsSettingsMenuButton, L.detailssettings_block.settings_button, L.detailssettings_block.settings_header,
       L.detailssettings_block.settings_hint_title, L.detailssettings_block.settings_hint);
  DetailsToolsToolBar->SetCaption(L.detailstools_block.bar);
  menu(DetailsToolsMenuButton, L.detailstools_block.tools_button, L.detailstools_block.tools_header,
       L.detailstools_block.tools_hint_title, L.detailstools_block.tools_hint);

  // The menu entries use the same texts as the ribbon pages they open, so both carry the same name
  // in every language.
  SearchMenuItem->setText(L.main_pages.search_page);
  MapToolsMenuItem->setText(L.main_pages.map_page);
  SyncMenuItem->setText(L.main_pages.sync_page);
  AccountDetailsMenuItem->setText(L.main_pages.details_page);
  SettingsMenuItem->setText(L.main.settings);
  AboutMenu->setTitle(L.main.about);
  CheckUpdateMenuItem->setText(L.main.checkupdate);
  WebSiteMenuItem->setText(L.main.website);
  TrackingSiteMenuItem->setText(L.main.trackingsite);
  // One text serves three places: the sub-menu's title, the entry inside it and the tray entry.
  // Likewise the exit text is shared by the system menu and the tray.
  AboutMenuItem->setText(L.main.about);
  ExitMenuItem->setText(L.common_labels._exit);
  TrayShowItem->setText(L.common_labels._show);
  TrayExitItem->setText(L.common_labels._exit);
  TrayAboutItem->setText(L.main.about);
}

}  // namespace vantrel
