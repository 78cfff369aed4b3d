#pragma once
// The main window: the ribbon with its four pages, the four tab panels other
// windows put their main controls into, the System menu, the tray icon and the
// one exit path. It holds almost no logic: its buttons open drop-downs that
// show panels of other windows, or are wired by those windows to their own
// actions when they are created.
#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>
#include <functional>

#include "widgets/TRibbon.h"

class QComboBox;
class QLabel;
class QMenu;

namespace vantrel {

class TFrmAbout;

// Panels other windows lend to the ribbon's drop-downs, and the few other
// controls of theirs the main window reaches. A window fills its entries when
// it is created; the main window attaches them when it is first shown. A
// drop-down without a panel keeps its button disabled.
struct TRibbonPanels {
  // search window
  QPointer<QWidget> TrackersPanel, GeoFencePanel, DateTimePanel, SpeedPanel, ColumnsPanel, FilteringPanel, ToolsPanel;
  QPointer<QComboBox> ReportsComboBox, TrackersTypeComboBox;
  // tracking replay and live tracking windows
  QPointer<QWidget> TrackingReplayPanel, LivePanel;
  // map window
  QPointer<QWidget> PoisPanel, GeoFencesPanel, DrawingPanel, LocationPanel, MapOptionsPanel, MapColumnsPanel, MapPanel;
  // synchronisation window
  QPointer<QWidget> SyncFilterPanel, SyncToolsPanel;
  // details window
  QPointer<QWidget> highlightPanel, DetailsToolsPanel;
};

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  enum TPage { SearchPage = 0, MapPage = 1, SyncPage = 2, DetailsPage = 3 };

  explicit TMainForm(QWidget *parent = nullptr);
  ~TMainForm() override;

  // The splash/about window, created before this one.
  void SetAboutWindow(TFrmAbout *about);
  // The options window, once created (shown by the System menu's Settings item).
  void SetOptionsWindow(QWidget *options);

  TRibbonPanels Panels;

  // Start and exit steps the synchronisation window takes over when it is created.
  struct TSyncHandOffs {
    std::function<void()> AfterShow;  // fills the order-by and users lists
    // Runs done once the tracker list has been drawn (or its reload failed).
    std::function<void(std::function<void()> done)> WhenListsDrawn;
    std::function<void()> StopForExit;  // exit steps 5 and 6
  } SyncHandOffs;
  // Exit step 1, taken over by the replay window: the replay stops and lets
  // its sources go, and the result tabs with their pagers are freed.
  std::function<void()> FreeReplayForExit;
  // Exit step 3, taken over by the live tracking window: polling stops.
  std::function<void()> StopLiveTrackingForExit;

  // --- operations other windows call -------------------------------------------------------
  void ExitApplication();
  void hideDropDownControls();
  void MainToolBarPagerChange(int index);
  void Translation();
  // Posts the after-show message to this window.
  void get_aftershow();
  // Hides the splash window (also done by the first-run hand-off).
  void HideSplash();
  // Attaches every drop-down to the panel Panels lends it (first show; again when a
  // window is created later).
  void AttachDropDownPanels();

  // --- designed controls ---------------------------------------------------------------------
  TRibbon *MainToolBarPager;
  TRibbonPage *SearchRibbonPage, *MapRibbonPage, *SyncRibbonPage, *DetailsRibbonPage;
  TRibbonToolBar *SearchToolBar, *TrackersToolBar, *DateTimeToolBar, *SpeedToolBar, *SearchSettingsToolBar,
      *CommandsToolBar, *TrackingToolBar, *MapElementsToolBar, *MapSettingsToolBar, *SyncToolBar,
      *UserDatabaseToolBar, *SyncSettingsToolBar, *SyncToolsToolBar, *DetailsReportsToolBar,
      *DetailsSettingsToolBar, *DetailsToolsToolBar;
  TRibbonButton *SearchToolBarButton, *TrackersMenuButton, *GeoFenceMenuButton, *DateTimeMenuButton,
      *SpeedMenuButton, *ColumnsMenuButton, *FiltersMenuButton, *ToolsMenuButton, *TrackingReplayShowButton;
  QCheckBox *DateTimeCheckBox, *SpeedCheckBox;
  TRibbonButton *TrackingReplayMenuButton, *LiveTrackingMenuButton, *POISMenuButton, *MapGeoFenceMenuButton,
      *DrawingMenuButton, *LocationMenuButton, *MapOptionsMenuButton, *MapColumnsMenuButton;
  TRibbonButton *btnSync, *DataFolderButton, *SyncFiltersMenuButton, *SyncToolsMenuButton;
  QCheckBox *chkAutoSync;
  TRibbonButton *UsersDetailsButton, *TrackersDetailsButton, *DetailsSettingsMenuButton, *DetailsToolsMenuButton;

  TRibbonDropDown *TrackersMenuButtonControl, *GeoFenceMenuButtonControl, *DateTimeMenuButtonControl,
      *SpeedMenuButtonControl, *FiltersMenuButtonControl, *ColumnsMenuButtonControl, *ToolsMenuButtonControl,
      *MapColumnsMenuButtonControl, *LiveTrackingMenuButtonControl, *TrackingReplayMenuButtonControl,
      *POISMenuButtonControl, *MapGeoFenceMenuButtonControl, *DrawingMenuButtonControl,
      *LocationMenuButtonControl, *MapOptionsMenuButtonControl, *syncToolsMenuButtonControl,
      *syncFiltersMenuButtonControl;
  // The account-details drop-downs (read by the details window).
  TRibbonDropDown *DetailsSettingsDropDown, *DetailsToolsDropDown;

  QWidget *TabsPanel;
  QWidget *OperationsReportTab, *MapToolTab, *SyncTab, *AccountDetailsTab;
  QLabel *StatusPanel0, *StatusPanel1;

  QMenu *MainPreviewMenu;
  QAction *SearchMenuItem, *MapToolsMenuItem, *SyncMenuItem, *AccountDetailsMenuItem, *SettingsMenuItem;
  QMenu *AboutMenu;
  QAction *CheckUpdateMenuItem, *WebSiteMenuItem, *TrackingSiteMenuItem, *AboutMenuItem, *ExitMenuItem;

  QSystemTrayIcon *TrayIcon;
  QMenu *TrayMenu;
  QAction *TrayShowItem, *TrayExitItem, *TrayAboutItem;

  // Addresses the About sub-menu opens.
  static const char *const WebSiteUrl;
  static const char *const TrackingSiteUrl;

 public slots:
  void msg_AfterShow();

 signals:
  // The exit sequence has run: the application terminates (RunApplication
  // ends the message loop on it).
  void Exited();

 protected:
  void showEvent(QShowEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void BuildRibbon();
  void BuildSystemMenu();
  void BuildTabs();
  void BuildTray();
  void UpdateMenuButtonStates();
  void ShowAbout();

  QPointer<TFrmAbout> FrmAbout;
  QPointer<QWidget> FOptionsWindow;
  bool FShown = false;
  bool FExiting = false;
};

// The one main window of the run (null before it is created and after it is gone).
TMainForm *MainForm();

}  // namespace vantrel
