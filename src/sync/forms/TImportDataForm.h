#pragma once
// The synchronisation window. As a small dialog ("Data Folder") it holds the
// account selector, the data-folder list and the folder sizes; its SyncPanel
// (the tracker list with its users/collections picker and search field) lives
// in the main window's Synchronization tab, and its filter and tools panels
// are that page's drop-downs. It owns the synchronisation session: starting,
// stopping and the automatic rounds, the guard, and the progress the workers
// report. The configuration steps and the list rules are core functions
// (ConfigSetup.h, SyncList.h); this class only shows their results.
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <functional>

#include "storage/ConfigSetup.h"
#include "sync/SyncList.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMessageBox;
class QPushButton;
class QRadioButton;
class QSplitter;
class QToolButton;

namespace vantrel {

class TAddAccountForm;
class TMainForm;
class TStringGrid;
class TSyncSession;
struct TGuardResult;

class TImportDataForm : public QDialog {
  Q_OBJECT
 public:
  // Creation: opens the configuration (Setup_Config, LoadConfig,
  // setup_connections), builds the list into mainForm's SyncTab, lends the
  // filter and tools panels, wires the ribbon's synchronisation controls and
  // takes over the main window's start and exit hand-offs. On a first run it
  // shows the Synchronization page, this window and the account dialog.
  TImportDataForm(TMainForm *mainForm, TAddAccountForm *accountDialog);
  ~TImportDataForm() override;

  TSyncSession &Session() { return *FSession; }
  bool FinishShowing() const;

  // --- account and data folders -----------------------------------------------
  void LoadConfig();
  void ActiveUsersComboBoxChange();
  void DeleteUserButtonClick();
  void AddBtnClick();
  void EditBtnClick();
  void DeleteButtonClick();
  void BrowseButtonClick();
  // Size labels, measured on a worker thread (empty path: nothing happens).
  void get_sizes(const QString &path);
  void get_selected_size(const QString &path);

  // --- synchronisation ------------------------------------------------------------
  void btnSyncClick();
  void chkAutoSyncClick();
  void draw_syncTrackersList();
  void draw_UpdateStatus(int status, int id);
  void draw_LastUpdate(qint64 lastUpdate, int id);
  void draw_AfterSync(int outcome, const QString &message);
  // Fills the order-by selector and the users/collections list.
  void FillPickLists();
  // Read on a worker thread with its own connection: a run may hold the
  // information database's write lock meanwhile. A tracker list redraw asked
  // for while it is on its way follows when it has landed.
  void FillUsersGrid();
  bool UsersListPending() const { return FUsersPending; }
  // Exit steps 5 and 6: stops a round and waits for its downloads.
  void StopForExit();
  bool Running() const;
  bool AutoTimerActive() const { return SyncTimer.isActive(); }
  void Translation();
  // The list's export and printing: columns 2 to 7 as stored, every row.
  void ExportToExcelToolBarButtonClick();
  void PrintPreviewToolBarButtonClick();

  // --- controls -----------------------------------------------------------------
  QComboBox *ActiveUsersComboBox;
  QLabel *ActiveUserLabel, *DataFolderLabel;
  QPushButton *CreateAccountButton;
  QListWidget *DataFolderListBox;
  QLineEdit *DestEdit;
  QPushButton *BrowseButton, *AddBtn, *EditBtn, *DeleteButton;
  QLabel *lblCurrentDb, *lblDatabaseSize, *DiskFreeLbl, *DataFolderSizeLbl;

  QWidget *SyncPanel, *UsersListPanel;
  QSplitter *SyncSplitter;
  QLabel *OrderByLabel;
  QComboBox *SyncOrderByComboBox;
  TStringGrid *SyncUsersStringGrid, *SyncStringGrid;
  QPushButton *ApplyUsersButton;
  QLineEdit *TrackersSearchEdit;
  QLabel *SyncStatusLabel;

  QWidget *FilterPanel, *ToolsPanel;
  QToolButton *UsersCollsMenuButton;
  QRadioButton *AllTrackersRadioButton, *NeverUpdatedRadioButton, *LostUpdatedRadioButton;
  QToolButton *ExportToExcelToolBarButton, *PrintPreviewToolBarButton;

  QTimer TimerCheck, SyncTimer;

 signals:
  // The tracker list has been drawn (FinishShowing set).
  void ListDrawn();
  // The guard has decided (every start, tick and recheck).
  void GuardChecked(bool able);
  // A guard message box opened (tests read it; timers pause meanwhile).
  void GuardMessageShown(QMessageBox *box);

 private:
  void BuildFolderFace();
  void BuildSyncPanel();
  void BuildRibbonPanels();
  void ConnectSession();
  void ShowConfigLists(const TConfigLists &lists);
  void ShowFirstRun();
  // The configuration file cannot be used: asks whether to set it aside and
  // start a fresh one (the accounts are added again); "No" leaves it as it is.
  void AskToSetConfigAside(const QString &why);
  void UpdateFolderControls();
  void ApplyFilter();
  void TranslateSyncPanel();
  void ResetSyncGrid();
  void RebuildRowIndex();
  // Runs the guard off the UI thread; then(able) follows on the UI thread.
  void RunGuard(std::function<void(bool able)> then);
  void GuardFailed(const TGuardResult &result);
  void SyncClickAfterGuard();
  void StartRound();
  void StopRound();
  void SyncTimerTick();
  void TimerCheckTick();
  void SetIdleCaption();
  void SetRunningControls(bool running);
  bool AutoMode() const;
  void PauseTimers(QMessageBox *box);
  QString ShownAccount() const;
  QStringList FolderPaths() const;
  // then() once path is a folder: a missing one is offered for creation first
  // (a question; No leaves everything as it was). Other refusals are told.
  void WithUsableFolder(const QString &path, const QString &oldPath, std::function<void()> then);
  void AddFolder(const QString &path);
  void EditFolder(const QString &oldPath, const QString &newPath);
  // While no folder is listed, the empty field proposes DefaultDataFolder().
  void ProposeDefaultFolder();
  int RowOfId(int id) const;

  TMainForm *FMainForm;
  QPointer<TAddAccountForm> FAccountDialog;
  std::unique_ptr<TSyncSession> FSession;
  QSet<QString> FRoundIds;  // trackers of the running round
  bool FGuardBusy = false;
  bool FStopping = false;
  QPointer<QMessageBox> FGuardBox;
  int FSizesGeneration = 0;
  int FUsersGeneration = 0;
  bool FUsersPending = false;
  bool FRedrawPending = false;
  QHash<QString, int> FRowOfId;     // tracker id -> table row of the list
  QHash<QString, qint64> FWritten;  // tracker id -> records written in this round
  QStringList FNotices;             // this round's failures and set-aside files, kept past its end
};

}  // namespace vantrel
