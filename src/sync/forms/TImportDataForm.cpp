/*
 * Builds the window and keeps its controls in step with the stored configuration. Folder edits
 * follow one path: a button handler takes the path, a core function stores the change, LoadConfig
 * reads it back and ShowConfigLists redraws accounts, folders and buttons, after which
 * ListsNotifier is asked to reload the other lists. Folder sizes are measured on worker threads,
 * and a result that has been overtaken is dropped. The constructor depends on its order:
 * configuration, then widgets, then session, then the lists and the connections to the other
 * windows.
 */
#include "sync/forms/TImportDataForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "Units/FunctionsUnit.h"
#include "app/TMainForm.h"
#include "options/TAPPlanguages.h"
#include "options/TTranslationRegistry.h"
#include "shell/ShellSteps.h"
#include "storage/SharedModel.h"
#include "storage/TListsLoader.h"
#include "storage/TSettingsFile.h"
#include "sync/RecordFileCheck.h"
#include "sync/SyncGuard.h"
#include "sync/TSyncSession.h"
#include "sync/forms/FormMessages.h"
#include "sync/forms/TAddAccountForm.h"
#include "widgets/TStringGrid.h"

namespace vantrel {

TImportDataForm::TImportDataForm(TMainForm *mainForm, TAddAccountForm *accountDialog)
    : QDialog(mainForm), FMainForm(mainForm), FAccountDialog(accountDialog) {
  setObjectName("ImportDataForm");
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
  resize(710, 370);
  // Creation step 1 and 4: the configuration database, its lists, the central
  // connection and the account folder.
  QString centralError, setupError, unusableConfig;
  TConfigLists lists;
  try {
    lists = OpenConfiguration(centralError, setupError);
  } catch (const EConfigUnusable &e) {
    // Kept twice: setupError goes to the status label once that exists, while unusableConfig leads
    // to the question at the very end, when the window is complete enough to show a reopened
    // configuration.
    setupError = unusableConfig = e.Message();
  } catch (const std::exception &e) {
    setupError = QString::fromUtf8(e.what());  // the lists stay empty, the program runs
  }
  // The builders must run before ShowConfigLists and the status text below, which write to the
  // widgets they create.
  BuildFolderFace();
  BuildSyncPanel();
  BuildRibbonPanels();
  // Step 3: no run yet; the session holds the queue and the running downloads.
  AppSettings.StopSync = false;
  AppSettings.SyncWork = false;
  FSession = std::make_unique<TSyncSession>();
  ConnectSession();
  ShowConfigLists(lists);
  if (!setupError.isEmpty()) SyncStatusLabel->setText(setupError);

  // One minute. These lines only prepare the two timers; they start neither, and SyncTimer gets no
  // interval yet.
  TimerCheck.setInterval(60000);
  connect(&TimerCheck, &QTimer::timeout, this, &TImportDataForm::TimerCheckTick);
  connect(&SyncTimer, &QTimer::timeout, this, &TImportDataForm::SyncTimerTick);

  // A callback and not a copied name, so the account dialog reads the selector at the moment a
  // check starts.
  accountDialog->ShownAccount = [this] { return ShownAccount(); };
  // Both cases read the configuration back. An added account is also made the active one, which
  // refills the users and tracker lists; an update leaves the selection alone.
  connect(accountDialog, &TAddAccountForm::AccountAccepted, this, [this](bool update) {
    LoadConfig();
    if (!update) ActiveUsersComboBoxChange();
  });
  connect(accountDialog, &TAddAccountForm::DeleteUserRequested, this, &TImportDataForm::DeleteUserButtonClick);

  // The main window's start and exit steps that wait on this window.
  FMainForm->SyncHandOffs.AfterShow = [this] { FillPickLists(); };
  FMainForm->SyncHandOffs.WhenListsDrawn = [this](std::function<void()> done) {
    // The connections are held by shared pointers because finish has to be copied into both of
    // them before either handle is known. Whichever signal comes first removes both connections
    // and then calls done, so done runs once.
    auto once = std::make_shared<QMetaObject::Connection>();
    auto failed = std::make_shared<QMetaObject::Connection>();
    auto finish = [once, failed, done] {
      QObject::disconnect(*once);
      QObject::disconnect(*failed);
      done();
    };
    *once = connect(this, &TImportDataForm::ListDrawn, this, finish);
    *failed = connect(&ListsNotifier(), &TListsNotifier::ReloadFailed, this, finish);
  };
  FMainForm->SyncHandOffs.StopForExit = [this] { StopForExit(); };

  Translation();
  RegisterTranslation(TTranslationSlot::SyncWindow, this, [this] { Translation(); });

  // Step 5: the automatic switch as last saved; a round starts once the
  // other windows exist (the options give its period and the size limit).
  FMainForm->chkAutoSync->setChecked(TSettingsFile::OfProgram().AutoSync());
  SetIdleCaption();
  // UpdateFolderControls enables btnSync only with an account, a listed folder and no stop under
  // way, so a saved switch on its own does not start a round.
  QTimer::singleShot(0, this, [this] {
    if (FMainForm->chkAutoSync->isChecked() && FMainForm->btnSync->isEnabled()) btnSyncClick();
  });
  if (lists.FirstRun) ShowFirstRun();
  if (!unusableConfig.isEmpty()) AskToSetConfigAside(unusableConfig);
}

void TImportDataForm::AskToSetConfigAside(const QString &why) {
  auto *box = new QMessageBox(QMessageBox::Question, Lang.main.apptitle,
                              why + QStringLiteral("\n\nSet it aside (renamed, not deleted) and start a fresh one? "
                                                   "The accounts and data folders are then added again."),
                              QMessageBox::Yes | QMessageBox::No, FMainForm);
  box->setObjectName("ConfigAsideBox");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setAccessibleName(box->text());
  connect(box, &QMessageBox::finished, this, [this, box] {
    // Anything but an explicit Yes, closing the box included, leaves the file untouched.
    if (box->clickedButton() != box->button(QMessageBox::Yes)) return;
    try {
      // The rename has to come first, or OpenConfiguration would meet the same unusable file
      // again.
      SetDamagedFileAside(TConfigDatabase::FileNameIn(AppSettings.AppPath));
      QString centralError, setupError;
      const TConfigLists lists = OpenConfiguration(centralError, setupError);
      ShowConfigLists(lists);
      // Set even when empty, which wipes the error the constructor left in the label.
      SyncStatusLabel->setText(setupError);
      if (lists.FirstRun) ShowFirstRun();
    } catch (const std::exception &e) {
      OpenMessage(this, QMessageBox::Warning, QString::fromUtf8(e.what()));
    }
  });
  box->open();
}

TImportDataForm::~TImportDataForm() {
  // The registered callback captures this, so it must be withdrawn before the window is gone. The
  // destructor stands in this file because FSession needs the complete TSyncSession to be deleted.
  UnregisterTranslation(this);
}

void TImportDataForm::BuildFolderFace() {
  auto *grid = new QGridLayout(this);
  ActiveUserLabel = new QLabel(this);
  ActiveUsersComboBox = new QComboBox(this);
  ActiveUsersComboBox->setObjectName("ActiveUsersComboBox");
  ActiveUserLabel->setBuddy(ActiveUsersComboBox);
  CreateAccountButton = new QPushButton(this);
  CreateAccountButton->setObjectName("CreateAccountButton");
  grid->addWidget(ActiveUserLabel, 0, 0);
  grid->addWidget(ActiveUsersComboBox, 0, 1, 1, 2);
  grid->addWidget(CreateAccountButton, 0, 3);

  DataFolderLabel = new QLabel(this);
  DestEdit = new QLineEdit(this);
  DestEdit->setObjectName("DestEdit");
  DataFolderLabel->setBuddy(DestEdit);
  BrowseButton = new QPushButton(this);
  BrowseButton->setObjectName("BrowseButton");
  grid->addWidget(DataFolderLabel, 1, 0);
  grid->addWidget(DestEdit, 1, 1, 1, 2);
  grid->addWidget(BrowseButton, 1, 3);

  DataFolderListBox = new QListWidget(this);
  DataFolderListBox->setObjectName("DataFolderListBox");
  // The list spans rows 2 to 5 while the three buttons take rows 2 to 4; row 5 receives the spare
  // height, so the buttons stay together at the top.
  grid->addWidget(DataFolderListBox, 2, 0, 4, 3);
  AddBtn = new QPushButton(this);
  AddBtn->setObjectName("AddBtn");
  EditBtn = new QPushButton(this);
  EditBtn->setObjectName("EditBtn");
  DeleteButton = new QPushButton(this);
  DeleteButton->setObjectName("DeleteButton");
  grid->addWidget(AddBtn, 2, 3);
  grid->addWidget(EditBtn, 3, 3);
  grid->addWidget(DeleteButton, 4, 3);
  grid->setRowStretch(5, 1);

  lblCurrentDb = new QLabel(this);
  lblDatabaseSize = new QLabel(this);
  DiskFreeLbl = new QLabel(this);
  DataFolderSizeLbl = new QLabel(this);
  // Runs parallel to the label list in the loop, so both must keep the same order. The index moves
  // on inside addWidget, after the name has been read, and puts the labels in rows 6, 7, 8 and 9.
  const char *names[] = {"lblCurrentDb", "lblDatabaseSize", "DiskFreeLbl", "DataFolderSizeLbl"};
  int i = 0;
  for (QLabel *l : {lblCurrentDb, lblDatabaseSize, DiskFreeLbl, DataFolderSizeLbl}) {
    l->setObjectName(names[i]);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(l, 6 + i++, 0, 1, 4);
  }
  grid->setColumnStretch(1, 1);

  // The activated signal comes only from a choice by the user. With currentIndexChanged,
  // ShowConfigLists would trigger this handler while filling the selector, and the handler calls
  // ShowConfigLists again.
  connect(ActiveUsersComboBox, &QComboBox::activated, this, [this] { ActiveUsersComboBoxChange(); });
  connect(CreateAccountButton, &QPushButton::clicked, this, [this] {
    if (!FAccountDialog) return;
    FAccountDialog->show();
    FAccountDialog->raise();
    FAccountDialog->activateWindow();
  });
  connect(BrowseButton, &QPushButton::clicked, this, &TImportDataForm::BrowseButtonClick);
  connect(AddBtn, &QPushButton::clicked, this, &TImportDataForm::AddBtnClick);
  connect(EditBtn, &QPushButton::clicked, this, &TImportDataForm::EditBtnClick);
  connect(DeleteButton, &QPushButton::clicked, this, &TImportDataForm::DeleteButtonClick);
  connect(DestEdit, &QLineEdit::textChanged, this, &TImportDataForm::UpdateFolderControls);
  connect(DataFolderListBox, &QListWidget::currentRowChanged, this, &TImportDataForm::UpdateFolderControls);
  // A click also copies the path into the field, so that Edit starts from the existing text.
  // Moving through the list by keyboard only updates the buttons.
  connect(DataFolderListBox, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
    get_sizes(AppSettings.Path);
    get_selected_size(item->text());
    DestEdit->setText(item->text());
    UpdateFolderControls();
  });
}

QString TImportDataForm::ShownAccount() const {
  return ActiveUsersComboBox->currentText();
}

QStringList TImportDataForm::FolderPaths() const {
  QStringList paths;
  for (int i = 0; i < DataFolderListBox->count(); ++i) paths << DataFolderListBox->item(i)->text();
  return paths;
}

// Redraws everything that depends on the configuration. It is the common end of start-up,
// reloading and switching accounts, so new configuration controls belong here.
void TImportDataForm::ShowConfigLists(const TConfigLists &lists) {
  // Deletes the items, so pointers to them held by a caller become invalid. It also drops the
  // current row, which disables Edit and Delete until a row becomes current again.
  DataFolderListBox->clear();
  for (const TDataFolder &f : lists.Folders) {
    auto *item = new QListWidgetItem(f.path, DataFolderListBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(f.active ? Qt::Checked : Qt::Unchecked);
  }
  if (!lists.Accounts.isEmpty()) {
    ActiveUsersComboBox->clear();
    ActiveUsersComboBox->addItems(lists.Accounts);
  }
  // findText gives -1 for an account that is not in the list. The selector then shows nothing,
  // ShownAccount returns an empty string and synchronising stays disabled.
  ActiveUsersComboBox->setCurrentIndex(ActiveUsersComboBox->findText(lists.ShownAccount));
  // Comes before UpdateFolderControls, because the proposed path decides whether Add is enabled.
  ProposeDefaultFolder();
  UpdateFolderControls();
  get_sizes(AppSettings.Path);
}

void TImportDataForm::ProposeDefaultFolder() {
  if (DataFolderListBox->count() == 0 && DestEdit->text().isEmpty()) DestEdit->setText(DefaultDataFolder());
}

void TImportDataForm::UpdateFolderControls() {
  const bool account = !ShownAccount().isEmpty();
  const bool folders = DataFolderListBox->count() > 0;
  const bool selected = DataFolderListBox->currentItem() != nullptr;
  ActiveUsersComboBox->setEnabled(ActiveUsersComboBox->count() > 0);
  AddBtn->setEnabled(!DestEdit->text().trimmed().isEmpty());
  EditBtn->setEnabled(selected);
  DeleteButton->setEnabled(selected);
  // An account can be deleted only after its folders. With an account and no folder, Delete is
  // enabled and synchronising is not; with one folder listed it is the other way round, unless a
  // stop is under way.
  if (FAccountDialog) FAccountDialog->DeleteUserButton->setEnabled(account && !folders);
  const bool able = account && folders && !FStopping;
  FMainForm->btnSync->setEnabled(able);
  FMainForm->chkAutoSync->setEnabled(able);
}

void TImportDataForm::ShowFirstRun() {
  FMainForm->MainToolBarPager->SetActivePage(TMainForm::SyncPage);
  FMainForm->HideSplash();
  // Shown once the main window is up, so both stay above it.
  QTimer::singleShot(0, this, [this] {
    // This window first and the account dialog second, so that the dialog a new user has to fill
    // in ends up in front with the focus.
    show();
    raise();
    if (!FAccountDialog) return;
    FAccountDialog->show();
    FAccountDialog->raise();
    FAccountDialog->activateWindow();
  });
}

void TImportDataForm::LoadConfig() {
  try {
    QString centralError;
    // The qualifier picks the free function, which this method's own name hides. If it throws,
    // ShowConfigLists is not reached and the previous lists stay visible; a central connection
    // error is merely reported beside the new lists.
    ShowConfigLists(vantrel::LoadConfig(TSettingsFile::OfProgram(), centralError));
    if (!centralError.isEmpty()) SyncStatusLabel->setText(centralError);
  } catch (const std::exception &e) {
    OpenMessage(this, QMessageBox::Warning, QString::fromUtf8(e.what()));
  }
}

// Runs after a choice in the selector, after an account was added and after a deletion that leaves
// other accounts. It takes the account from the selector, so that must be set before the call.
void TImportDataForm::ActiveUsersComboBoxChange() {
  if (FAccountDialog) FAccountDialog->hide();
  const QString chosen = ShownAccount();
  if (chosen.isEmpty()) return;
  try {
    ShowConfigLists(ChangeActiveAccount(chosen));
  } catch (const std::exception &e) {
    OpenMessage(this, QMessageBox::Warning, QString::fromUtf8(e.what()));
  }
  // The lists follow the chosen account at once.
  FillUsersGrid();
  ListsNotifier().get_Lists(TModules::mAll);
}

void TImportDataForm::DeleteUserButtonClick() {
  const QString shown = ShownAccount();
  // Repeats the condition under which UpdateFolderControls enables the button, since the request
  // comes from another dialog.
  if (shown.isEmpty() || DataFolderListBox->count() > 0) return;
  try {
    if (!DeleteAccount(shown)) return;
  } catch (const std::exception &e) {
    OpenMessage(this, QMessageBox::Warning, QString::fromUtf8(e.what()));
    return;
  }
  // Removed only once DeleteAccount has succeeded. Qt then makes a remaining entry current but
  // sends no activated signal, hence the explicit ActiveUsersComboBoxChange below.
  ActiveUsersComboBox->removeItem(ActiveUsersComboBox->currentIndex());
  if (ActiveUsersComboBox->count() == 0) {
    // With the id empty, the account dialog no longer offers Update.
    AppSettings.ActiveUser = TActiveUser{};
    for (QLabel *l : {lblCurrentDb, lblDatabaseSize, DiskFreeLbl, DataFolderSizeLbl}) l->clear();
  } else {
    ActiveUsersComboBoxChange();
  }
  UpdateFolderControls();
}

void TImportDataForm::BrowseButtonClick() {
  auto *dialog = new QFileDialog(this, Lang.sync_labels.datafolder, DestEdit->text());
  dialog->setObjectName("FolderDialog");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setFileMode(QFileDialog::Directory);
  dialog->setOption(QFileDialog::ShowDirsOnly);
  // Sent only when a folder is accepted, so cancelling keeps the typed text. The path gets the
  // same cleaning as typed ones, because listed folders are compared as text.
  connect(dialog, &QFileDialog::fileSelected, this,
          [this](const QString &folder) { DestEdit->setText(CleanFolderPath(folder)); });
  dialog->open();
}

void TImportDataForm::WithUsableFolder(const QString &path, const QString &oldPath, std::function<void()> then) {
  const auto &M = Lang.messages_labels;
  switch (FolderEditRefusal(FolderPaths(), oldPath, path)) {
    // A usable folder continues at once, within this call. For a missing one, then runs much
    // later, after this method and its caller have returned, so it must own whatever it captures.
    case TFolderRefusal::frNone: return then();
    case TFolderRefusal::frEmpty: OpenMessage(this, QMessageBox::Information, M.folderempty); return;
    case TFolderRefusal::frListed:
      OpenMessage(this, QMessageBox::Information, QString(M.folderlisted).replace("%s", path));
      return;
    case TFolderRefusal::frMissing: break;
  }
  // A new user has no folder yet: make it from here rather than outside the program.
  auto *box = new QMessageBox(QMessageBox::Question, Lang.main.apptitle, QString(M.foldermissing).replace("%s", path),
                              QMessageBox::Yes | QMessageBox::No, this);
  box->setObjectName("FolderQuestion");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setAccessibleName(box->text());
  // Captures path by value, since the reference parameter may be dead by the time the question is
  // answered.
  connect(box, &QMessageBox::finished, this, [this, path, then = std::move(then)](int answer) {
    if (answer != QMessageBox::Yes) return;
    // An empty string means the folder was created; any other text is the reason it was not, and
    // then() is skipped.
    if (const QString why = CreateDataFolder(path); !why.isEmpty()) {
      OpenMessage(this, QMessageBox::Warning, QString(Lang.messages_labels.foldernotcreated).replace("%s", path) + " " + why);
      return;
    }
    then();
  });
  box->open();
}

void TImportDataForm::AddBtnClick() {
  const QString path = CleanFolderPath(DestEdit->text());
  if (path.isEmpty()) return;
  if (FolderPaths().contains(path)) return AddFolder(path);  // nothing to add: the field empties
  WithUsableFolder(path, {}, [this, path] { AddFolder(path); });
}

void TImportDataForm::AddFolder(const QString &path) {
  try {
    // Tested again because AddBtnClick also sends listed paths here. Those skip the storing and
    // only get the sizes measured and the field emptied.
    if (!FolderPaths().contains(path)) {
      AddDataFolder(path, ShownAccount());
      // Reads the stored change back before the other lists are asked to reload, so they are
      // requested with the new folder already in the configuration.
      LoadConfig();
      ListsNotifier().get_Lists(TModules::mAll);
    }
  } catch (const std::exception &e) {
    OpenMessage(this, QMessageBox::Warning, QString::fromUtf8(e.what()));
  }
  get_sizes(AppSettings.Path);
  DestEdit->clear();
  UpdateFolderControls();
}

void TImportDataForm::EditBtnClick() {
  QListWidgetItem *item = DataFolderListBox->currentItem();
  if (!item) return;
  // The text is copied because the item may be deleted by a redraw before the folder question is
  // answered.
  const QString oldPath = item->text();
  const QString newPath = CleanFolderPath(DestEdit->text());
  // The table's unique rule would silently delete the other entry, and an
  // empty path would put the account folder at the root.
  WithUsableFolder(newPath, oldPath, [this, oldPath, newPath] { EditFolder(oldPath, newPath); });
}

void TImportDataForm::EditFolder(const QString &oldPath, const QString &newPath) {
  try {
    EditDataFolder(oldPath, newPath, ShownAccount());
    LoadConfig();
    ListsNotifier().get_Lists(TModules::mAll);
  } catch (const std::exception &e) {
    OpenMessage(this, QMessageBox::Warning, QString::fromUtf8(e.what()));
  }
  get_sizes(AppSettings.Path);
  UpdateFolderControls();
}

void TImportDataForm::DeleteButtonClick() {
  QListWidgetItem *item = DataFolderListBox->currentItem();
  if (!item) return;
  try {
    RemoveDataFolder(item->text(), ShownAccount());  // emptied lists follow through AccountListsEmptied
    // The redraw in here deletes item, so it must not be used after this line.
    LoadConfig();
  } catch (const std::exception &e) {
    OpenMessage(this, QMessageBox::Warning, QString::fromUtf8(e.what()));
  }
  DestEdit->clear();
  if (DataFolderListBox->count() == 0) {
    for (QLabel *l : {lblCurrentDb, lblDatabaseSize, DiskFreeLbl, DataFolderSizeLbl}) l->clear();
    // LoadConfig may already have proposed a folder, but the field was cleared just above, so the
    // proposal has to be made again.
    ProposeDefaultFolder();
  } else {
    ListsNotifier().get_Lists(TModules::mAll);
  }
  UpdateFolderControls();
}

namespace {
// Brings both figures of one measurement back together, so the size and free space labels belong
// to the same run.
struct TSizes {
  int64_t Size = -1, Free = -1;
};
}  // namespace

void TImportDataForm::get_sizes(const QString &path) {
  if (path.isEmpty()) return;
  // Numbers the measurements. If a first call takes 5 and a second 6 before the first has
  // finished, the first result finds 5 != 6 and is dropped, even when it arrives last. The counter
  // is used on the UI thread only, so it needs no lock.
  const int generation = ++FSizesGeneration;
  lblCurrentDb->setText(Lang.sync_labels.currentdatafolder + ": " + path);
  auto *watcher = new QFutureWatcher<TSizes>(this);
  connect(watcher, &QFutureWatcher<TSizes>::finished, this, [this, watcher, generation] {
    watcher->deleteLater();
    if (generation != FSizesGeneration) return;  // a newer measurement is on its way
    const TSizes s = watcher->result();
    lblDatabaseSize->setText(Lang.sync_labels.currentdatafoldersize + ": " + FormatSize(s.Size));
    DiskFreeLbl->setText(Lang.sync_labels.diskfree + ": " + FormatSize(s.Free));
  });
  // Set after connecting, so that a measurement finishing at once is not missed. The worker
  // captures just a copy of the path and touches no widget; the labels are written by the finished
  // handler on the UI thread.
  watcher->setFuture(QtConcurrent::run([path] { return TSizes{FolderSize(path), DiskFreeBytes(path)}; }));
}

void TImportDataForm::get_selected_size(const QString &path) {
  if (path.isEmpty()) return;
  auto *watcher = new QFutureWatcher<int64_t>(this);
  connect(watcher, &QFutureWatcher<int64_t>::finished, this, [this, watcher, path] {
    watcher->deleteLater();
    // Uses the current row in place of a counter: after clicking one folder and then another, a
    // late result for the first finds the second path current and is dropped.
    if (DataFolderListBox->currentItem() && DataFolderListBox->currentItem()->text() != path) return;
    DataFolderSizeLbl->setText(Lang.sync_labels.datafoldersize + ": " + FormatSize(watcher->result()));
  });
  watcher->setFuture(QtConcurrent::run([path] { return FolderSize(path); }));
}

void TImportDataForm::Translation() {
  const TAPPlanguages &L = Lang;
  setWindowTitle(L.userdata_block.userdata_button);
  ActiveUserLabel->setText(L.sync_labels.activeuser);
  CreateAccountButton->setText(L.sync_labels.createaccount);
  DataFolderLabel->setText(L.sync_labels.datafolder);
  BrowseButton->setText(QStringLiteral("..."));
  BrowseButton->setAccessibleName(L.sync_labels.datafolder);
  AddBtn->setText(L.common_labels._add);
  EditBtn->setText(L.common_labels._edit);
  DeleteButton->setText(L.common_labels._delete);
  if (FAccountDialog) FAccountDialog->DeleteUserButton->setText(L.common_labels._delete);
  ActiveUsersComboBox->setAccessibleName(L.sync_labels.activeuser);
  DestEdit->setAccessibleName(L.sync_labels.datafolder);
  DataFolderListBox->setAccessibleName(L.sync_labels.datafolder);
  for (QPushButton *b : {CreateAccountButton, AddBtn, EditBtn, DeleteButton}) b->setAccessibleName(b->text());
  lblCurrentDb->setAccessibleName(L.sync_labels.currentdatafolder);
  lblDatabaseSize->setAccessibleName(L.sync_labels.currentdatafoldersize);
  DiskFreeLbl->setAccessibleName(L.sync_labels.diskfree);
  DataFolderSizeLbl->setAccessibleName(L.sync_labels.datafoldersize);
  TranslateSyncPanel();
  // The captions depend on whether a round is running, so a language change must go through the
  // matching method or a running round would be labelled as idle.
  if (Running())
    SetRunningControls(true);
  else
    SetIdleCaption();
  // These labels mix translated words with figures, so they are written anew by measuring again.
  get_sizes(AppSettings.Path);
  setLayoutDirection(LanguageDirection());
  // The three panels are placed in the main window and do not inherit this dialog's direction, so
  // each is set separately.
  SyncPanel->setLayoutDirection(LanguageDirection());
  FilterPanel->setLayoutDirection(LanguageDirection());
  ToolsPanel->setLayoutDirection(LanguageDirection());
}

}  // namespace vantrel
