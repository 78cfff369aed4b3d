#pragma once
// The search and reports window. It is never shown itself: the main window
// shows its panels in the Search page's drop-downs and its page control in the
// report tab. A search runs on the search driver's worker thread; this window
// only reads its controls, shows progress and adds the finished tabs.
#include <QImage>
#include <QWidget>
#include <functional>

#include "map/TTrackingReplay.h"
#include "reports/ReportSheets.h"
#include "reports/Reports.h"
#include "reports/TExportJob.h"
#include "reports/TSearchDriver.h"
#include "reports/TrackExport.h"
#include "reports/forms/TReportTabPage.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QProgressDialog;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;

namespace vantrel {

class TChartsForm;
class TMainForm;
class TStringGrid;

// The small window shown while a search runs.
class TWaitingForm : public QWidget {
  Q_OBJECT
 public:
  explicit TWaitingForm(QWidget *parent = nullptr);
  QProgressBar *ProgressBar1;
  QLabel *VehiclesLabel;
  QPushButton *CancelButton;
};

class TSearchPanelsForm : public QWidget {
  Q_OBJECT
 public:
  explicit TSearchPanelsForm(QWidget *parent = nullptr);
  ~TSearchPanelsForm() override;

  // Lends the panels to the main window's drop-downs, puts the page control in
  // its report tab and wires its Search button and captions.
  void Attach(TMainForm *main);

  // Where a search reads records (default: the configuration's data folders,
  // the active account and its geofences).
  std::function<TReportSource()> SourceProvider;
  // Whether the account lists can be drawn (default: an active user and a data folder).
  std::function<bool()> HaveDataFolders;
  // Asks for the backup file to save (suggested: a default name) or to load and
  // hands it to chosen, unless cancelled (default: the file dialogs, opened
  // without waiting for them, so the button's action returns at once).
  std::function<void(bool save, const QString &suggested, std::function<void(const QString &path)> chosen)>
      ChooseBackupFile;

  // --- operations -----------------------------------------------------------------
  void SearchToolBarButtonClick();
  void CancelSearch();
  bool Searching() const { return FDriver.Running(); }
  void get_trackersList();
  // keepTicks: the same vehicles drawn again (new texts), their ticks kept.
  void draw_trackersList(bool keepTicks = false);
  void get_userslist();
  void draw_usersList();
  void get_collectionsList();
  void get_geofencesList();
  void draw_geofencesList();
  void DateChooserComboBoxChange();
  void ReportsComboBoxChange();
  void alarms_list_reset();
  void ApplySettingsBtnClick();
  void ApplyBtnClick();
  void Translation();
  TReportChoices Choices() const;
  // Backups of the open tabs, saved and loaded on a worker with a progress window.
  void SaveToolBarButtonClick();
  void LoadToolBarButtonClick();
  // Opens the chart window over every tab and builds the chart of all of them.
  void ChartToolBarButtonClick();
  void PrintPreviewToolBarButtonClick();
  void ExportToExcelToolBarButtonClick();
  // The export menu's tracks: every tab or the active one as GPX or KML.
  void ExportTracks(TTrackFormat format, bool allTabs);
  // The tab as printed and exported: what it shows (a historical tab's page on screen).
  TReportSheet SheetOf(const TReportTabPage &page) const;
  // The chart picture the chart window built for these tabs (null: none); it
  // goes into the workbook's "Chart" sheet and is dropped with the tabs.
  QImage FChartImage;

  // --- panels and controls --------------------------------------------------------------
  QWidget *TrackersPanel, *GeoFencePanel, *DateTimePanel, *SpeedPanel, *ColumnsPanel, *FilteringPanel;
  QWidget *UsersListPanel, *ToolsPanel;
  QToolButton *PrintPreviewToolBarButton, *ExportToExcelToolBarButton;
  QToolButton *ExportTracksToolBarButton;
  QAction *GpxAllTabsAction, *GpxActiveTabAction, *KmlAllTabsAction, *KmlActiveTabAction;
  QComboBox *TrackersTypeComboBox, *ReportsComboBox, *OrderByComboBox, *DateChooserComboBox, *SplitDataComboBox,
      *FilterComboBox;
  QLabel *TrackersTypeLabel, *ReportsLabel, *OrderByLabel;
  QLineEdit *TrackersSearchEdit, *GeoFenceSearchEdit, *FmileageEdit, *MileageLimitAlarmTxt;
  QToolButton *UsersCollsMenuButton;
  QPushButton *ApplyUsersButton, *ApplySettingsBtn, *ApplyBtn;
  TStringGrid *TrackersStringGrid, *UsersStringGrid, *GeoFenceStringGrid;
  QDateTimeEdit *DateTimePickerFrom, *DateTimePickerTo;
  QSpinBox *SpeedFromEdit, *SpeedToEdit, *MinuteMinedit, *Hfilter, *Mfilter, *Sfilter, *HhighlightTxt,
      *MhighlightTxt, *ShighlightTxt;
  QListWidget *AlarmsCheckListBox, *AlarmsOnlyListBox, *ColumnsCheckListBox;
  QCheckBox *AlarmsOnlyCheckBox;
  QToolButton *AlarmsShowButton, *RawDataShowButton, *GridDataShowButton, *HighlightShowButton;
  QGroupBox *AlarmsGroupBox, *RawDataFilteringGroupBox, *GridDataFilteringGroupBox, *highlightGroupBox;
  QTabWidget *OPageControl;
  TWaitingForm *WaitingForm;
  QToolButton *SaveToolBarButton, *LoadToolBarButton;
  QProgressDialog *BackupProgress = nullptr;
  QToolButton *ChartToolBarButton;
  TChartsForm *ChartsForm;

  // --- tracking replay ------------------------------------------------------------------
  // The replay sources of the open historical tabs, in tab order.
  std::vector<TReplaySource> ReplaySources() const;
  // The period of the active on/off tab's selected row replayed: its records
  // are read on the worker, then handed to ReplayPeriod. On a historical tab
  // the selected record's position goes to ShowLocation, the ribbon showing
  // the Map page.
  void GetLocationItemClick();
  // A double-clicked record of a historical tab: its address (LookUpAddress)
  // in a message.
  void StrsDblClick(int col, int row);
  // A search first clears the replay and live tracking; the replay also
  // clears before tabs are freed (its sources go with them).
  std::function<void()> ClearReplay, ClearLive;
  std::function<void(TReplaySource)> ReplayPeriod;
  std::function<void(double lat, double lng)> ShowLocation;
  std::function<void(double lat, double lng, std::function<void(const QString &text)> done)> LookUpAddress;
  // Every tab freed (exit).
  void FreeTabs();

  // The tab of a tracker id, or null.
  TReportTabPage *TabOf(const QString &id) const;
  TReportTabPage *ActiveTab() const;

 signals:
  // A search ended (its tabs are in place).
  void SearchFinished(bool cancelled);
  // A backup save or load ended (its messages shown).
  void BackupFinished(bool done);

 private:
  void BuildTrackersPanel();
  void BuildOtherPanels();
  void BuildFilteringPanel();
  // The tools panel with Save and Load; the chart, print and export buttons join it.
  void BuildToolsPanel();
  void BuildChartTool();
  void BuildOutputTools();
  void ShowFilterGroup(int index);
  void ApplyTrackersFilter();
  void UpdateCaptions();
  void AlarmItemChanged(int item);
  void OnTabReady(int position, TReportTabPtr tab);
  void AddTab(const QString &id, TReportTabPtr tab);
  // Runs work with the progress window; done runs after a success, a failure is
  // told as failed + ": " + why.
  void StartBackupJob(const QString &title, const QString &failed, TExportJob::TWork work,
                      std::function<void()> done);
  void ShowLoadedTabs(std::vector<TReportTab> tabs);
  void SaveBackupTo(const QString &chosen);
  void LoadBackupFrom(const QString &path);
  void UpdateToolButtons();
  QWidget *MessageParent();
  void OnProgress(int done, int count);
  void OnFinished(bool cancelled, const QString &error);
  void OPageControlChange();
  void AddReplayMenu(TReportTabPage *page);
  TTabLooks Looks() const;
  QString LangText(QStringView section, QStringView key) const;
  TTrackerModel SelectedModel() const;
  // The report list's last entry, after the type's own kinds, is the fleet summary.
  bool FleetChosen() const;
  // A change to or from the fleet summary redraws the trackers list (the fleet
  // lists every type); any other change only reads the new kind.
  void ReportKindChanged();
  // The settings section of the column chooser's states for the chosen report.
  QString ChosenColumnsSection() const;
  static TReportSource DefaultSource();

  TMainForm *FMain = nullptr;
  TSearchDriver FDriver;
  TExportJob FBackupJob;
  std::vector<QString> FSearchIds;  // tracker ids of the running search, in list order
  int FSearchCount = 0;
  bool FDrawingAlarms = false;
  bool FFleetListed = false;  // the trackers list holds every type, for the fleet summary
  TTrackerModel FAlarmModel = TTrackerModel::ZR;
};

}  // namespace vantrel
