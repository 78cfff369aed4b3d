// The data-folder window, the account dialog and the synchronisation list,
// driven through their controls against the fake service on the private MariaDB.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "app/TMainForm.h"
#include "options/LanguageFiles.h"
#include "options/TAPPlanguages.h"
#include "reports/forms/TPrintPreviewForm.h"
#include "reports/forms/TSearchPanelsForm.h"
#include "options/TOptionsValues.h"
#include "shell/ShellSteps.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TConfigDatabase.h"
#include "storage/TListsLoader.h"
#include "support/DamagedFiles.h"
#include "support/OutputFiles.h"
#include "sync/AccountLookup.h"
#include "sync/SyncFixture.h"
#include "sync/TSyncRunLock.h"
#include "sync/TSyncSession.h"
#include "sync/forms/TAddAccountForm.h"
#include "sync/forms/TImportDataForm.h"
#include "widgets/TStringGrid.h"

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Processes events until pred holds; false after a generous safety limit
// (a hang shows as a failure, not as a stuck test).
bool WaitUntil(const std::function<bool()> &pred, int limitMs = 120000) {
  // The condition is tested before any event is handled, so one that already holds returns at
  // once. Otherwise events are handled in slices of at most 20 ms, and the limit is looked at
  // between slices. The default of 120000 ms is two minutes.
  QElapsedTimer t;
  t.start();
  while (!pred()) {
    if (t.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

QList<QMessageBox *> OpenBoxes() {
  QList<QMessageBox *> boxes;
  // A message box is a window of its own even when it has a parent, so it is found among the
  // top-level widgets. The visibility test leaves out boxes that were closed but still exist.
  for (QWidget *w : QApplication::topLevelWidgets())
    if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible()) boxes << b;
  return boxes;
}

// Parts of a list's or an edit field's own frame (corner button, clear button) are not controls of their own.
bool InsideItemView(QWidget *w) {
  // The walk starts at the parent, so a list or an edit field does not count as inside itself and
  // is still checked as a control.
  for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
    if (qobject_cast<QAbstractItemView *>(p) || qobject_cast<QLineEdit *>(p)) return true;
  return false;
}

void CloseBoxes() {
  // OpenBoxes returns a finished list, so closing boxes does not disturb the loop. The events
  // handled afterwards let queued reactions to the closing run before the caller looks at the
  // result.
  for (QMessageBox *b : OpenBoxes()) b->done(QMessageBox::Ok);
  QCoreApplication::processEvents();
}

// Each test works on its own fake service and program folder. A test first prepares accounts,
// folders and trackers, then calls Open, which builds the main window, the account dialog and the
// folder window. Rounds are started through the button, usually by RunRound, and judged by the
// grid, the status label, the session's signals and the stored configuration. TearDown stops the
// work before the windows go, and the windows before the folder and the service.
class SyncWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_MYSQL();
    // These settings are global and outlive a test. Without the reset, a loaded language, a
    // changed timer or a size limit of 0 from one test would carry over into the next.
    Lang = TAPPlanguages{};
    OptionsLive = TOptionsLive{};
    AppSettings.ActiveUser = TActiveUser{};
    AppSettings.Path.clear();
    AppSettings.TimeZone = 0;
    Service = std::make_unique<TFakeService>();
    Service->AddStandardUsers();
    Home = std::make_unique<TProgramHome>(*Service);
  }
  void TearDown() override {
    // Main is null when a test never called Open, or when it closed its window itself and cleared
    // the pointer.
    if (Main) {
      CloseBoxes();
      // The window's work is stopped while its objects still exist, and only then is Main deleted.
      // Account and Window were both built on Main and are not deleted separately.
      Window->StopForExit();
      delete Main;
    }
    RunExitSteps();
    // The program folder was built with a reference to the service, so it has to go first.
    Home.reset();
    Service.reset();
  }

  void Open() {
    // The order matters: the account dialog needs the main window, and the folder window needs
    // both. AfterShow then runs the start-up hand-offs.
    Main = new TMainForm;
    Account = new TAddAccountForm(Main);
    Window = new TImportDataForm(Main, Account);
    Main->SyncHandOffs.AfterShow();
    // The users list is filled after the window exists. Waiting for it here lets tests look at
    // accounts and buttons right after Open.
    ASSERT_TRUE(WaitUntil([&] { return !Window->UsersListPending(); }));
  }
  // Stores user N as the sign-in check would (privilege included).
  void StoreAccount(int uid = 1) {
    // The number picks a matching set: 1 gives "user1", the digest of "pw1" and the folder name
    // the service has for user 1.
    const QString n = QString::number(uid);
    // Writes straight to the configuration file, so it has to be called before Open if the window
    // is to find the account at its start.
    TConfigDatabase config(TConfigDatabase::FileNameIn(Home->Path()));
    config.Connection().InsertData(
        "Insert into Login_tbl (id,username,password,company,main,priv,db,active) values (null,?,?,?,'0','1',?,1)",
        {"user" + n, PasswordDigest("pw" + n), Service->CompanyName(), Service->Udbs(n)});
  }
  // ... and lists data folder 1.
  void SignedInWithFolder(int uid = 1) {
    Home->AddDataFolder(1);
    StoreAccount(uid);
  }
  void AddTrackers(const QList<std::pair<QString, int>> &trackers) {
    // Unit numbers count up from 100 in each call, so three trackers get 100, 101 and 102. A
    // second call in the same test would start at 100 again.
    int unit = 100;
    for (const auto &[tid, records] : trackers)
      Service->AddTracker({tid, QString::number(unit++), "Vehicle " + tid, "1,2", "1", records});
  }
  // Presses Synchronize and waits for the round's end.
  int RunRound() {
    // -1 stands for "no end reported yet". It is also what the caller gets after a timeout, so a
    // comparison with an expected outcome fails as well.
    int outcome = -1;
    // Connected before the button is pressed, so even a round that ends very quickly is not
    // missed.
    auto c = QObject::connect(&Window->Session(), &TSyncSession::AfterSync,
                              [&](int how, const QString &) { outcome = how; });
    Main->btnSync->click();
    // The signal alone is not enough: callers may start another round or close the window next, so
    // the window must have stopped running too.
    EXPECT_TRUE(WaitUntil([&] { return outcome >= 0 && !Window->Running(); }));
    // The handler writes to a local variable of this method and must not outlive it.
    QObject::disconnect(c);
    QCoreApplication::processEvents();
    return outcome;
  }
  int RowOf(const QString &vehicle) const {
    // Rows are found by vehicle name, so tests need not rely on the order of the list. The result
    // is -1 when the vehicle is not listed.
    for (int r = 0; r < Window->SyncStringGrid->RowCount(); ++r)
      if (Window->SyncStringGrid->Cell(slVehicle, r) == vehicle) return r;
    return -1;
  }
  QStringList ListedFolders() const {
    // Opens the configuration file afresh, so the answer is what was stored and not what the list
    // box shows.
    TConfigDatabase config(TConfigDatabase::FileNameIn(Home->Path()));
    return config.FolderPaths();
  }

  std::unique_ptr<TFakeService> Service;
  std::unique_ptr<TProgramHome> Home;
  TMainForm *Main = nullptr;
  TAddAccountForm *Account = nullptr;
  TImportDataForm *Window = nullptr;
};

}  // namespace

TEST_F(SyncWindow, FirstRunOpensTheSyncPageWithTheFolderWindowAndAccountDialog) {
  Open();
  ASSERT_TRUE(WaitUntil([&] { return Window->isVisible() && Account->isVisible(); }));
  EXPECT_EQ(Main->MainToolBarPager->ActivePage(), TMainForm::SyncPage);
  EXPECT_TRUE(Window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(Account->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(Main->btnSync->isEnabled());  // neither an account nor a folder yet
  EXPECT_TRUE(Main->DataFolderButton->isEnabled());
}

TEST_F(SyncWindow, AConfigurationFileThatIsNoDatabaseIsSetAsideOnlyWhenTheUserSaysSo) {
  // The file is damaged before Open in each pass, because it is read during the start. "No" comes
  // first since it must leave everything in place, and the "Yes" pass then starts from the same
  // content.
  const QString config = TConfigDatabase::FileNameIn(Home->Path());
  const QByteArray junk("a note left where the configuration belongs\n");
  auto contents = [](const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
    SCOPED_TRACE(answer == QMessageBox::Yes ? "yes" : "no");
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(junk);
    // Closing writes the buffered bytes out, so the program finds the complete junk text when it
    // opens the file.
    file.close();
    Open();
    QMessageBox *box = nullptr;
    // The lambda stores the box it finds, so the pointer can be used once the wait has succeeded.
    ASSERT_TRUE(WaitUntil([&] { return (box = Main->findChild<QMessageBox *>("ConfigAsideBox")) && box->isVisible(); }));
    EXPECT_TRUE(box->text().startsWith("The configuration file cannot be used: " + config +
                                       " is not a database.\n\nSet it aside"))
        << box->text().toStdString();
    box->button(answer)->click();
    QCoreApplication::processEvents();
    const QStringList aside = QDir(Home->Path()).entryList({"config.damaged-*"}, QDir::Files);
    if (answer == QMessageBox::No) {
      EXPECT_EQ(contents(config), junk);
      EXPECT_TRUE(aside.isEmpty());
      CloseBoxes();
      // The same steps as in TearDown, needed here because the next pass opens a second set of
      // windows. Clearing Main keeps TearDown from deleting it again if the next pass stops before
      // Open.
      Window->StopForExit();
      delete Main;
      Main = nullptr;
      RunExitSteps();
      continue;
    }
    ASSERT_EQ(aside.size(), 1);
    // The junk has to survive under the new name, byte for byte. The name is appended directly to
    // the folder path, which therefore has to end with a separator.
    EXPECT_EQ(contents(Home->Path() + aside[0]), junk);
    EXPECT_TRUE(TConfigDatabase(config).Accounts().empty());  // a fresh one
    // The first-run hand-off follows: the account is added again.
    EXPECT_TRUE(WaitUntil([&] { return Window->isVisible() && Account->isVisible(); }));
  }
}

TEST_F(SyncWindow, DataFolderAddEditRefusalsAndDeletingTheLastFolder) {
  StoreAccount();
  AddTrackers({{"11", 700}, {"12", 0}});
  Open();
  EXPECT_FALSE(Main->btnSync->isEnabled());
  const QString first = Home->DataFolder(1), second = Home->DataFolder(2);
  // Both folders are created first, since adding a missing one is refused or raises a question.
  QDir().mkpath(first);
  QDir().mkpath(second);

  Window->DestEdit->setText(first + "/./");  // stored clean
  Window->AddBtn->click();
  EXPECT_EQ(ListedFolders(), QStringList{first});
  EXPECT_EQ(Window->DataFolderListBox->count(), 1);
  EXPECT_TRUE(Window->DestEdit->text().isEmpty());
  EXPECT_TRUE(Main->btnSync->isEnabled());
  // The active path is the data folder plus the account's own folder name, not the data folder
  // alone.
  EXPECT_EQ(AppSettings.Path, first + "/" + Service->Udbs("1"));
  Window->DestEdit->setText(second);
  Window->AddBtn->click();
  ASSERT_EQ(ListedFolders(), (QStringList{first, second}));

  // Edits that would lose a folder or point at the root are refused with a message.
  for (const QString &to : {QString(), second}) {
    Window->DataFolderListBox->setCurrentRow(0);
    Window->DestEdit->setText(to);
    Window->EditBtn->click();
    ASSERT_EQ(OpenBoxes().size(), 1) << to.toStdString();
    CloseBoxes();
    EXPECT_EQ(ListedFolders(), (QStringList{first, second})) << to.toStdString();
  }
  // A folder that does not exist is refused when it is added, not when a round cannot open it.
  Window->DestEdit->setText(first + "/missing");
  Window->AddBtn->click();
  ASSERT_EQ(OpenBoxes().size(), 1);
  CloseBoxes();
  EXPECT_EQ(ListedFolders(), (QStringList{first, second}));

  ASSERT_EQ(RunRound(), soCompleted);
  // The tracker without records is listed as well, so there are two rows although only one of them
  // brought data.
  EXPECT_EQ(Window->SyncStringGrid->RowCount(), 2);
  EXPECT_GT(Window->SyncUsersStringGrid->RowCount(), 0);

  // Deleting row 0 moves the next folder up, so the same row is chosen twice and the count goes
  // from 1 to 0.
  for (int left = 1; left >= 0; --left) {
    Window->DataFolderListBox->setCurrentRow(0);
    Window->DeleteButton->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(Window->DataFolderListBox->count(), left);
  }
  EXPECT_TRUE(ListedFolders().isEmpty());
  EXPECT_EQ(Window->SyncStringGrid->RowCount(), 0);
  EXPECT_EQ(Window->SyncUsersStringGrid->RowCount(), 0);
  EXPECT_FALSE(Main->btnSync->isEnabled());
  EXPECT_FALSE(Main->chkAutoSync->isEnabled());
  EXPECT_TRUE(Account->DeleteUserButton->isEnabled());  // an account goes only without folders
  Account->DeleteUserButton->click();
  EXPECT_EQ(Window->ActiveUsersComboBox->count(), 0);
  EXPECT_FALSE(Window->ActiveUsersComboBox->isEnabled());
  // Read back from the file, to show that the account was removed there and not just from the
  // combo box.
  EXPECT_TRUE(TConfigDatabase(TConfigDatabase::FileNameIn(Home->Path())).Accounts().empty());
  EXPECT_TRUE(AppSettings.ActiveUser.id.isEmpty());
}

// The question a missing folder raises, answered with button; its text.
QString AnswerFolderQuestion(QMessageBox::StandardButton button) {
  const QList<QMessageBox *> boxes = OpenBoxes();
  // With no box, several boxes or a different one, a fixed text is returned. It can't equal an
  // expected question, so the caller's comparison fails with a readable value.
  if (boxes.size() != 1 || boxes[0]->objectName() != "FolderQuestion") return "no question";
  // The text is taken before the click, because the box may no longer exist once its answer has
  // been handled.
  const QString text = boxes[0]->text();
  boxes[0]->button(button)->click();
  QCoreApplication::processEvents();
  return text;
}

TEST_F(SyncWindow, FirstStartProposesADataFolderAndCreatesTheOneAskedFor) {
  QTemporaryDir userData;
  ASSERT_TRUE(userData.isValid());
  // The old value is kept so it can be put back at the end. The change must come before Open,
  // since the proposed folder is derived from this variable.
  const QByteArray before = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", userData.path().toLocal8Bit());
  StoreAccount();
  Open();
  const QString proposed = userData.path() + "/vantrel/data";
  EXPECT_EQ(Window->DestEdit->text(), proposed);
  EXPECT_TRUE(Window->AddBtn->isEnabled());
  // replace() changes the string it is called on, so a copy is used and the loaded message keeps
  // its "%s".
  const QString question = QString(Lang.messages_labels.foldermissing).replace("%s", proposed);
  // No: nothing made, nothing listed.
  Window->AddBtn->click();
  EXPECT_EQ(AnswerFolderQuestion(QMessageBox::No), question);
  EXPECT_FALSE(QFileInfo::exists(proposed));
  EXPECT_TRUE(ListedFolders().isEmpty());
  // Yes: made with its parents and listed, the account folder in it.
  Window->AddBtn->click();
  EXPECT_EQ(AnswerFolderQuestion(QMessageBox::Yes), question);
  EXPECT_TRUE(QFileInfo(proposed).isDir());
  EXPECT_EQ(ListedFolders(), QStringList{proposed});
  EXPECT_EQ(AppSettings.Path, proposed + "/" + Service->Udbs("1"));
  EXPECT_TRUE(Window->DestEdit->text().isEmpty());
  // An edit to a missing folder asks the same; one that cannot be made says why.
  const QString blocker = userData.path() + "/file";
  // Creates an empty ordinary file. A path below a file can't be a folder, so creating it has to
  // fail whatever rights the user has.
  ASSERT_TRUE(QFile(blocker).open(QIODevice::WriteOnly));
  Window->DataFolderListBox->setCurrentRow(0);
  Window->DestEdit->setText(blocker + "/data");
  Window->EditBtn->click();
  AnswerFolderQuestion(QMessageBox::Yes);
  // The question is closed by now, so the one box left is the message about the failed creation.
  const QList<QMessageBox *> boxes = OpenBoxes();
  ASSERT_EQ(boxes.size(), 1);
  EXPECT_TRUE(boxes[0]->text().startsWith(QString(Lang.messages_labels.foldernotcreated).replace("%s", blocker + "/data")))
      << boxes[0]->text().toStdString();
  CloseBoxes();
  EXPECT_EQ(ListedFolders(), QStringList{proposed});
  Window->DestEdit->setText(userData.path() + "/other");
  Window->EditBtn->click();
  AnswerFolderQuestion(QMessageBox::Yes);
  // An edit replaces the entry: the list still has one folder, now the new one.
  EXPECT_EQ(ListedFolders(), QStringList{userData.path() + "/other"});
  // A variable that was not set is null, while one set to nothing is only empty. The two need
  // different calls to restore them exactly.
  if (before.isNull())
    qunsetenv("XDG_DATA_HOME");
  else
    qputenv("XDG_DATA_HOME", before);
}

TEST_F(SyncWindow, RefusalsSpeakTheLoadedLanguage) {
  SignedInWithFolder();
  AddTrackers({{"81", 10}});
  bool rtl = false;
  // The language is loaded before Open, so the windows take their texts from it as they are built.
  // The result must be above 0, or the checks below would run against the default texts.
  ASSERT_GT(LoadLanguageFile(QStringLiteral(VANTREL_SOURCE_DIR "/resources/lang/Arabic.ini"), Lang, rtl), 0);
  Open();
  // Matches a character of the Arabic block. Comparing a box with the message table alone would
  // also pass if the table still held English text, so the script is checked as well.
  const QRegularExpression arabicScript(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
  const auto &M = Lang.messages_labels;
  EXPECT_EQ(Window->TrackersSearchEdit->placeholderText(), Lang.common_labels._searchhere);
  const QString first = Home->DataFolder(1), second = Home->DataFolder(2);
  QDir().mkpath(second);
  Window->DestEdit->setText(second);
  Window->AddBtn->click();
  ASSERT_EQ(ListedFolders(), (QStringList{first, second}));
  struct TCase {
    // The three refused edits are an empty path, a folder that is already listed and a folder that
    // does not exist. Each must show its own message with the path filled in.
    QString to, text;
  } cases[] = {{"", M.folderempty},
               {second, QString(M.folderlisted).replace("%s", second)},
               {first + "/new", QString(M.foldermissing).replace("%s", first + "/new")}};
  for (const TCase &c : cases) {
    Window->DataFolderListBox->setCurrentRow(0);
    Window->DestEdit->setText(c.to);
    Window->EditBtn->click();
    const QList<QMessageBox *> boxes = OpenBoxes();
    ASSERT_EQ(boxes.size(), 1) << c.to.toStdString();
    EXPECT_EQ(boxes[0]->text(), c.text);
    EXPECT_TRUE(boxes[0]->text().contains(arabicScript));
    CloseBoxes();
  }
  // A round the service refuses, and one another run of the account keeps from starting.
  Service->Central("UPDATE cmps SET cmpactive=?", {"0"});
  EXPECT_EQ(RunRound(), soRefused);
  EXPECT_EQ(Window->SyncStatusLabel->text(), M.accountnotvalid);
  EXPECT_TRUE(Window->SyncStatusLabel->text().contains(arabicScript));
  // The label carries the translated message, while the tooltip keeps the detail of the refusal.
  EXPECT_TRUE(Window->SyncStatusLabel->toolTip().contains("inactive company"));
  // The company is made active again, so that what stops the next attempt is the lock and not this
  // refusal.
  Service->Central("UPDATE cmps SET cmpactive=?", {"1"});
  TSyncRunLock elsewhere(AppSettings.Path);
  elsewhere.Acquire();
  // The button is pressed directly: a round kept from starting reports no end, so RunRound would
  // wait for its full time limit.
  Main->btnSync->click();
  ASSERT_TRUE(WaitUntil([&] { return Window->SyncStatusLabel->text() == M.syncbusy; }));
  EXPECT_TRUE(M.syncbusy.contains(arabicScript));
}

TEST_F(SyncWindow, AccountDialogVerdicts) {
  Home->AddDataFolder(1);
  Open();
  Account->show();
  // Fills in all three fields, presses the button and returns when the check is over. The field is
  // tested right after the click, before any event is handled, so it must be disabled by the click
  // itself.
  auto signIn = [&](const QString &user, const QString &password) {
    Account->username_txt->setText(user);
    Account->password_txt->setText(password);
    Account->Company_txt->setText(Service->CompanyName());
    EXPECT_TRUE(Account->Login_btn->isEnabled());
    Account->Login_btn->click();
    EXPECT_FALSE(Account->username_txt->isEnabled());  // busy while the check runs
    EXPECT_TRUE(WaitUntil([&] { return !Account->Checking(); }));
    QCoreApplication::processEvents();
  };

  // Wrong password: the fields are cleared and the user is told.
  signIn("user1", "nope");
  ASSERT_EQ(OpenBoxes().size(), 1);
  EXPECT_EQ(OpenBoxes()[0]->text(), "Wrong credentials");
  CloseBoxes();
  EXPECT_TRUE(Account->username_txt->text().isEmpty());
  EXPECT_TRUE(Account->password_txt->text().isEmpty());
  EXPECT_EQ(Account->LoginError_lbl->text(), Lang.messages_labels.loginfailed);
  EXPECT_EQ(Window->ActiveUsersComboBox->count(), 0);

  // Directory unreachable: the cause is shown and the typed values stay for another try.
  const QString server = AppSettings.Server;
  // Points the lookup at a port where no service is expected to answer. The real value is put back
  // straight after signIn, which returns only once the check is done or the wait has failed.
  AppSettings.Server = "127.0.0.1:1";
  signIn("user1", "pw1");
  AppSettings.Server = server;
  ASSERT_EQ(OpenBoxes().size(), 1);
  EXPECT_TRUE(Account->LoginError_lbl->text().contains("May be no internet connection."))
      << Account->LoginError_lbl->text().toStdString();
  CloseBoxes();
  // A wrong password clears the fields, but a failed connection says nothing about what was typed,
  // so the name is kept.
  EXPECT_EQ(Account->username_txt->text(), "user1");
  EXPECT_TRUE(Account->username_txt->isEnabled());
  EXPECT_TRUE(Account->Login_btn->isEnabled());
  EXPECT_TRUE(Account->LoadingImage->isHidden());

  // Accepted: stored, shown and active; the dialog goes away and Synchronize is possible.
  signIn("user1", "pw1");
  EXPECT_TRUE(OpenBoxes().isEmpty());
  EXPECT_EQ(Window->ActiveUsersComboBox->currentText(), "user1");
  EXPECT_EQ(AppSettings.ActiveUser.name, "user1");
  EXPECT_FALSE(Account->isVisible());
  EXPECT_TRUE(Main->btnSync->isEnabled());
  EXPECT_FALSE(Account->DeleteUserButton->isEnabled());  // a data folder is listed
  EXPECT_EQ(AppSettings.Path, Home->DataFolder(1) + "/" + Service->Udbs("1"));
}

TEST_F(SyncWindow, RoundFromTheWindowShowsStatusesAndLastUpdates) {
  SignedInWithFolder();
  AddTrackers({{"21", 1234}, {"22", 0}, {"23", 501}});
  Open();
  EXPECT_EQ(Window->SyncStringGrid->RowCount(), 0);  // nothing synchronised yet
  EXPECT_EQ(Main->btnSync->text(), Lang.sync_block.sync_button);
  // Collects the statuses reported for each vehicle, in the order they arrive, so a state that has
  // passed by the end of the round can still be checked.
  std::map<int, QList<int>> statuses;
  QMap<QString, QString> firstShown;  // vehicle id -> status shown when the round first lists it
  // Declared after both maps and so destroyed before them, which means no handler can write to a
  // map that is already gone.
  QObject scope;                      // the connections below end with the test body
  QObject::connect(Window, &TImportDataForm::ListDrawn, &scope, [&] {
    for (int r = 0; r < Window->SyncStringGrid->RowCount(); ++r)
      if (!firstShown.contains(Window->SyncStringGrid->Cell(slId, r)))
        firstShown[Window->SyncStringGrid->Cell(slId, r)] = Window->SyncStringGrid->ShownCell(slStatus, r);
  });
  QObject::connect(&Window->Session(), &TSyncSession::UpdateStatus, &scope,
                   [&](int status, int id) { statuses[id] << status; });
  ASSERT_EQ(RunRound(), soCompleted);
  EXPECT_EQ(Main->btnSync->text(), Lang.sync_block.sync_button);
  ASSERT_EQ(Window->SyncStringGrid->RowCount(), 3);
  const struct {
    QString tid;
    int records;
  } expected[] = {{"21", 1234}, {"22", 0}, {"23", 501}};
  for (const auto &e : expected) {
    const int row = RowOf("Vehicle " + e.tid);
    ASSERT_GE(row, 0);
    EXPECT_TRUE(Window->SyncStringGrid->Checked(row));
    EXPECT_EQ(Window->SyncStringGrid->Cell(slStatus, row), "5") << e.tid.toStdString();
    EXPECT_TRUE(statuses[e.tid.toInt()].contains(ssStarted));
    EXPECT_EQ(firstShown[e.tid], Lang.status_labels.scheduled);  // listed during the round: waiting
    // The fixture's record times are 30 seconds apart: 1234 records end at 1700000000 + 37020 =
    // 1700037020, and 501 records at 1700015030. With no records the stored value is "0".
    const QString last = e.records ? QString::number(1700000000 + e.records * 30) : "0";
    EXPECT_EQ(Window->SyncStringGrid->Cell(slLastUpdate, row), last) << e.tid.toStdString();
    if (!e.records) {
      // The raw cell holds the number and the shown cell the text, so "0" is displayed as the word
      // for never and the hours column holds -1.
      EXPECT_EQ(Window->SyncStringGrid->ShownCell(slLastUpdate, row), Lang.common_labels._never);
      EXPECT_EQ(Window->SyncStringGrid->Cell(slHours, row), "-1");
    } else {
      EXPECT_TRUE(Window->SyncStringGrid->ShownCell(slStatus, row).contains(QString::number(e.records)));
    }
  }
  // The next start shows the trackers with their last updates at once.
  Window->StopForExit();
  delete Main;
  Main = nullptr;
  RunExitSteps();
  Open();
  ListsNotifier().draw_Lists(TModules::mAll);
  ASSERT_EQ(Window->SyncStringGrid->RowCount(), 3);
  EXPECT_EQ(Window->SyncStringGrid->Cell(slLastUpdate, RowOf("Vehicle 21")), QString::number(1700000000 + 1234 * 30));
  EXPECT_TRUE(Window->FinishShowing());
  // Filters: never updated, then the search text.
  Window->NeverUpdatedRadioButton->setChecked(true);
  ASSERT_EQ(Window->SyncStringGrid->VisibleRowCount(), 1);
  // VisibleRow turns a position among the shown rows into a row of the whole grid, which is what
  // Cell expects.
  EXPECT_EQ(Window->SyncStringGrid->Cell(slVehicle, Window->SyncStringGrid->VisibleRow(0)), "Vehicle 22");
  Window->LostUpdatedRadioButton->setChecked(true);  // the fixture's records are from 2023
  EXPECT_EQ(Window->SyncStringGrid->VisibleRowCount(), 2);
  // The text starts in the middle of a word, so this shows that the search matches anywhere in the
  // name. It narrows the two rows left by the filter to one.
  Window->TrackersSearchEdit->setText("hicle 23");
  ASSERT_EQ(Window->SyncStringGrid->VisibleRowCount(), 1);
  Window->AllTrackersRadioButton->setChecked(true);
  // Choosing all trackers also clears the search, otherwise just one of the three rows would come
  // back.
  EXPECT_TRUE(Window->TrackersSearchEdit->text().isEmpty());
  EXPECT_EQ(Window->SyncStringGrid->VisibleRowCount(), 3);
}

TEST_F(SyncWindow, TheSearchWindowListsTheUsersAndTrackersOfTheFirstRound) {
  // Signed in, never synchronised: the account's users are not stored yet.
  SignedInWithFolder();
  AddTrackers({{"31", 10}, {"32", 0}});
  Open();
  auto *search = new TSearchPanelsForm(Main);
  search->Attach(Main);
  QCoreApplication::processEvents();
  // Both lists must be empty now, or finding rows after the round would not show that the round
  // filled them.
  EXPECT_EQ(search->UsersStringGrid->RowCount(), 0);
  EXPECT_EQ(search->TrackersStringGrid->RowCount(), 0);
  ASSERT_EQ(RunRound(), soCompleted);
  // The search window is not touched after the round, so the two rows have to reach it by its own
  // update.
  EXPECT_TRUE(WaitUntil([&] { return search->TrackersStringGrid->RowCount() == 2; }))
      << search->TrackersStringGrid->RowCount();
  EXPECT_GT(search->UsersStringGrid->RowCount(), 0);
}

TEST_F(SyncWindow, RedrawDuringARoundKeepsTheMarksOfItsTrackers) {
  SignedInWithFolder();
  AddTrackers({{"31", 600}, {"32", 600}, {"33", 600}});
  Open();
  QObject scope;  // the connections below end with the test body
  ASSERT_EQ(RunRound(), soCompleted);
  // Both trackers get 300 new records, so the one that is left out differs from the other only in
  // its mark.
  Service->AddRecords("32", 601, 900);
  Service->AddRecords("33", 601, 900);
  const int skipped = RowOf("Vehicle 32");
  Window->SyncStringGrid->ToggleChecked(skipped);
  ASSERT_FALSE(Window->SyncStringGrid->Checked(skipped));
  // The round redraws the list after its account step; the queue is not empty then.
  int redraws = 0;
  QObject::connect(Window, &TImportDataForm::ListDrawn, &scope, [&] { ++redraws; });
  ASSERT_EQ(RunRound(), soCompleted);
  EXPECT_GE(redraws, 1);
  // The rows are looked up again because the list was redrawn and the earlier number may no longer
  // fit.
  const int row32 = RowOf("Vehicle 32"), row33 = RowOf("Vehicle 33");
  EXPECT_FALSE(Window->SyncStringGrid->Checked(row32));
  // The unmarked tracker stays at its 600th record, 1700018000, while the marked one moves on to
  // its 900th, 1700027000.
  EXPECT_EQ(Window->SyncStringGrid->Cell(slLastUpdate, row32), QString::number(1700000000 + 600 * 30));
  EXPECT_TRUE(Window->SyncStringGrid->Checked(row33));
  EXPECT_EQ(Window->SyncStringGrid->Cell(slLastUpdate, row33), QString::number(1700000000 + 900 * 30));
  EXPECT_EQ(Window->SyncStringGrid->Cell(slStatus, row33), "5");
}

TEST_F(SyncWindow, AutomaticRoundsFollowEachOtherAndStopWhenSwitchedOff) {
  SignedInWithFolder();
  AddTrackers({{"41", 300}});
  Open();
  QObject scope;              // the connections below end with the test body
  OptionsLive.SyncTimer = 0;  // every idle moment is a tick
  // running goes up when downloads begin and down when the round ends, and concurrent keeps the
  // highest value seen. Two overlapping rounds would bring it to 2.
  int rounds = 0, concurrent = 0, running = 0;
  QObject::connect(&Window->Session(), &TSyncSession::AfterSync, &scope, [&] { ++rounds; });
  QObject::connect(&Window->Session(), &TSyncSession::DownloadsBegin, &scope,
                   [&] { concurrent = std::max(concurrent, ++running); });
  QObject::connect(&Window->Session(), &TSyncSession::AfterSync, &scope, [&] { --running; });
  Main->chkAutoSync->click();
  ASSERT_TRUE(Main->chkAutoSync->isChecked());
  ASSERT_TRUE(WaitUntil([&] { return rounds >= 2; }));
  EXPECT_EQ(concurrent, 1);  // a tick during a round never starts another one
  EXPECT_TRUE(Window->AutoTimerActive());
  EXPECT_TRUE(Main->chkAutoSync->isEnabled());  // can be switched off during a round too
  Main->chkAutoSync->click();                   // off
  EXPECT_FALSE(Main->chkAutoSync->isChecked());
  EXPECT_FALSE(Window->AutoTimerActive());
  // Switching off ends the schedule but lets a round in progress finish, so the count is taken
  // after that.
  ASSERT_TRUE(WaitUntil([&] { return !Window->Running(); }));
  const int done = rounds;
  // With an interval of 0, a schedule that was still active would have fired many times during
  // these 50 turns of the event loop.
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(rounds, done);
  EXPECT_FALSE(Window->Running());
  EXPECT_EQ(Main->btnSync->text(), Lang.sync_block.sync_button);
}

TEST_F(SyncWindow, AutoOffBetweenRoundsEndsTheSchedule) {
  SignedInWithFolder();
  AddTrackers({{"51", 200}});
  Open();
  QObject scope;  // the connections below end with the test body
  OptionsLive.SyncTimer = 30;
  int rounds = 0;
  QObject::connect(&Window->Session(), &TSyncSession::AfterSync, &scope, [&] { ++rounds; });
  Main->chkAutoSync->click();
  // Waits for the pause between two rounds: the first is over and the next is half an hour away.
  ASSERT_TRUE(WaitUntil([&] { return rounds == 1 && !Window->Running(); }));
  EXPECT_TRUE(Window->AutoTimerActive());  // scheduled
  EXPECT_EQ(Main->btnSync->text(), Lang.common_labels._continue);
  // The option is in minutes and the timer in milliseconds, so 30 becomes 1800000.
  EXPECT_EQ(Window->SyncTimer.interval(), 30 * 60000);
  Main->chkAutoSync->click();
  EXPECT_FALSE(Window->AutoTimerActive());
  EXPECT_EQ(Main->btnSync->text(), Lang.sync_block.sync_button);
}

TEST_F(SyncWindow, AnotherRunOfTheAccountKeepsRoundsFromStarting) {
  SignedInWithFolder();
  AddTrackers({{"71", 100}});
  Open();
  QObject scope;  // the connections below end with the test body
  // Held by pointer so the lock can be released in the middle of the test. The path is that of the
  // account, which is known only after Open.
  auto elsewhere = std::make_unique<TSyncRunLock>(AppSettings.Path);
  elsewhere->Acquire();
  int rounds = 0;
  QObject::connect(&Window->Session(), &TSyncSession::AfterSync, &scope, [&] { ++rounds; });
  // By hand: the status says why and nothing runs.
  Main->btnSync->click();
  ASSERT_TRUE(WaitUntil([&] { return !Window->SyncStatusLabel->text().isEmpty(); }));
  EXPECT_EQ(Window->SyncStatusLabel->text(), Lang.messages_labels.syncbusy);
  EXPECT_TRUE(Window->SyncStatusLabel->toolTip().contains("another synchronisation", Qt::CaseInsensitive))
      << Window->SyncStatusLabel->toolTip().toStdString();
  EXPECT_FALSE(Window->Running());
  EXPECT_EQ(Main->btnSync->text(), Lang.sync_block.sync_button);
  // Automatic: the round is skipped while the other run holds the account, then the next tick runs it.
  OptionsLive.SyncTimer = 0;
  int guards = 0;
  // Counts checks, not rounds. A skipped round gives no end signal, so this is how the test knows
  // that ticks really took place.
  QObject::connect(Window, &TImportDataForm::GuardChecked, &scope, [&] { ++guards; });
  Main->chkAutoSync->click();
  ASSERT_TRUE(WaitUntil([&] { return guards >= 5; }));  // the click and a few ticks
  EXPECT_EQ(rounds, 0);
  EXPECT_FALSE(Window->Running());
  // A skipped round must leave the schedule running, or nothing would start once the lock is free.
  EXPECT_TRUE(Window->AutoTimerActive());
  elsewhere.reset();
  ASSERT_TRUE(WaitUntil([&] { return rounds >= 1; }));
  Main->chkAutoSync->click();
  ASSERT_TRUE(WaitUntil([&] { return !Window->Running(); }));
  EXPECT_EQ(Window->SyncStringGrid->Cell(slStatus, RowOf("Vehicle 71")), "5");
}

TEST_F(SyncWindow, GuardMessagesDoNotStack) {
  SignedInWithFolder();
  Open();
  QObject scope;                // the connections below end with the test body
  // Set after Open, so the start itself runs with the normal limit.
  OptionsLive.DbSizeLimit = 0;  // every data folder is at its limit
  int shown = 0, guards = 0;
  QObject::connect(Window, &TImportDataForm::GuardMessageShown, &scope, [&] { ++shown; });
  QObject::connect(Window, &TImportDataForm::GuardChecked, &scope, [&] { ++guards; });
  Main->btnSync->click();
  ASSERT_TRUE(WaitUntil([&] { return shown == 1; }));
  // The second attempt is checked too but must not open another box while the first still shows.
  // Waiting for the count of checks makes sure the attempt was handled before the boxes are
  // counted.
  Main->btnSync->click();
  ASSERT_TRUE(WaitUntil([&] { return guards == 2; }));
  // Calls the handler directly, so the third attempt does not depend on the state of the button.
  Window->btnSyncClick();
  ASSERT_TRUE(WaitUntil([&] { return guards == 3; }));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(OpenBoxes().size(), 1);
  EXPECT_EQ(OpenBoxes()[0]->text(), Lang.messages_labels.databasesize);
  EXPECT_FALSE(Window->Running());
  EXPECT_FALSE(AppSettings.SyncAble);
}

TEST_F(SyncWindow, AGuardMessageFromATickPausesTheScheduleUntilClosed) {
  SignedInWithFolder();
  AddTrackers({{"81", 100}});
  Open();
  QObject scope;              // the connections below end with the test body
  OptionsLive.SyncTimer = 0;  // every idle moment is a tick
  int rounds = 0, shown = 0;
  QObject::connect(&Window->Session(), &TSyncSession::AfterSync, &scope, [&] { ++rounds; });
  QObject::connect(Window, &TImportDataForm::GuardMessageShown, &scope, [&] { ++shown; });
  Main->chkAutoSync->click();
  // The limit is lowered between rounds, so it is the check of the next tick that meets it.
  ASSERT_TRUE(WaitUntil([&] { return rounds >= 1 && !Window->Running(); }));
  OptionsLive.DbSizeLimit = 0;  // the next tick finds the data folder at its limit
  ASSERT_TRUE(WaitUntil([&] { return shown == 1; }));
  EXPECT_FALSE(Window->AutoTimerActive());  // paused while the box shows
  EXPECT_FALSE(Window->TimerCheck.isActive());
  // The interval is still 0, so a schedule that had not been paused would run its check again
  // during these turns.
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(OpenBoxes().size(), 1);
  // The limit has to be raised before the box is closed. Closing resumes the schedule, and the
  // next tick would otherwise show the message again.
  OptionsLive.DbSizeLimit = 250;
  CloseBoxes();
  EXPECT_TRUE(Window->AutoTimerActive());  // the schedule goes on
  const int before = rounds;
  ASSERT_TRUE(WaitUntil([&] { return rounds > before; }));
  Main->chkAutoSync->click();
}

TEST_F(SyncWindow, ExitStopsARunningRoundAndWaitsForItsDownloads) {
  SignedInWithFolder();
  // Enough records that the downloads should still be under way when the exit is asked for.
  AddTrackers({{"91", 30000}, {"92", 30000}});
  Open();
  QObject scope;  // the connection below ends with the test body
  bool downloading = false;
  QObject::connect(&Window->Session(), &TSyncSession::DownloadsBegin, &scope, [&] { downloading = true; });
  Main->btnSync->click();
  ASSERT_TRUE(WaitUntil([&] { return downloading; }));
  Main->ExitApplication();
  // No events are handled between the exit call and these checks, so the round must have stopped
  // by the time the call returns.
  EXPECT_FALSE(AppSettings.SyncWork);
  EXPECT_FALSE(Window->Running());
}

TEST_F(SyncWindow, EveryControlHasAnAccessibleNameAndTheListReadsOut) {
  SignedInWithFolder();
  AddTrackers({{"61", 100}});
  Open();
  // A finished round puts a row into the grid, which the cell checks at the end need.
  ASSERT_EQ(RunRound(), soCompleted);
  for (QWidget *root :
       std::initializer_list<QWidget *>{Window, Window->SyncPanel, Window->FilterPanel, Window->ToolsPanel, Account})
    for (QWidget *w : root->findChildren<QWidget *>()) {
      // Buttons, fields, combo boxes and lists count by their class, labels by an object name that
      // ends in "Lbl" or starts with "lbl". Other widgets, such as plain containers, need no name.
      const bool control = qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) ||
                           qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractItemView *>(w) ||
                           w->objectName().endsWith("Lbl") || w->objectName().startsWith("lbl");
      // A table header is itself an item view and would pass the test above, so it is left out by
      // class.
      if (!control || qobject_cast<QHeaderView *>(w) || InsideItemView(w)) continue;
      EXPECT_FALSE(w->accessibleName().isEmpty())
          << w->objectName().toStdString() << " " << w->metaObject()->className();
    }
  QAccessible::setActive(true);
  QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(Window->SyncStringGrid);
  ASSERT_NE(grid, nullptr);
  QAccessibleTableInterface *table = grid->tableInterface();
  ASSERT_NE(table, nullptr);
  QAccessibleInterface *cell = table->cellAt(0, slVehicle);
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->text(QAccessible::Name), "Vehicle 61");
  cell = table->cellAt(0, slStatus);
  ASSERT_NE(cell, nullptr);
  // Only the start is compared, because the cell can show more after the status word.
  EXPECT_TRUE(cell->text(QAccessible::Name).startsWith(Lang.status_labels.finished));
}

TEST_F(SyncWindow, ListExportAndPrintPreview) {
  SignedInWithFolder();
  AddTrackers({{"21", 10}, {"22", 0}});
  Open();
  ASSERT_EQ(RunRound(), soCompleted);
  ASSERT_TRUE(Window->ExportToExcelToolBarButton->isEnabled());
  Window->ExportToExcelToolBarButton->click();
  QFileDialog *dialog = nullptr;
  // The dialog does not block the click, so the test waits until it can be found by name.
  ASSERT_TRUE(WaitUntil([&] { return (dialog = Main->findChild<QFileDialog *>("ExportSaveDialog")); }));
  const QString path = QDir(Home->Path()).filePath("list.xlsx");
  dialog->selectFile(path);
  // accept() is protected in QFileDialog, so it is called by name through the meta-object.
  QMetaObject::invokeMethod(dialog, "accept");
  QMessageBox *box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = Main->findChild<QMessageBox *>("ExportMessageBox")); }));
  EXPECT_EQ(box->text(), Lang.messages_labels.exportcompleted);
  box->close();
  const QJsonObject sheet = test::ReadWorkbook(path)["sheets"].toArray().at(0).toObject();
  EXPECT_EQ(sheet["name"].toString(), "Sync");
  // The column labels are in row 3 and the vehicles start in row 4.
  EXPECT_EQ(test::CellText(sheet, "A3"), Lang.trackers_labels.vehicle);
  EXPECT_EQ(test::CellText(sheet, "D3"), Lang.status_labels.status);
  QStringList vehicles{test::CellText(sheet, "A4"), test::CellText(sheet, "A5")};
  // Sorted because the order of the rows is not part of what is tested. The empty cell in row 6
  // shows that no third vehicle follows.
  vehicles.sort();
  EXPECT_EQ(vehicles, (QStringList{"Vehicle 21", "Vehicle 22"}));
  EXPECT_EQ(test::CellText(sheet, "A6"), "");

  Window->PrintPreviewToolBarButton->click();
  TPrintPreviewForm *preview = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (preview = Main->findChild<TPrintPreviewForm *>("PrintPreviewForm")); }));
  EXPECT_EQ(preview->Report().PageCount(), 1);
  EXPECT_EQ(preview->Report().Document().Title, Lang.sync_block.bar);
  preview->close();
}

TEST_F(SyncWindow, ADamagedRecordFileShowsAsRepairedWithAMessageNamingIt) {
  SignedInWithFolder();
  AddTrackers({{"24", 1500}, {"25", 300}});
  Open();
  ASSERT_EQ(RunRound(), soCompleted);
  const QString file = Schemas::RecordDatabasePath(AppSettings.Path, Service->Tdbs("24"));
  // The file is cut after a good round, so the next round meets a record file that was complete
  // before.
  TruncateToHalf(file);
  // Gives the tracker 100 new records, so the second round has a reason to open its file.
  Service->AddRecords("24", 1501, 1600);
  // One damaged file must not fail the round, so the outcome is still "completed" and the damage
  // shows on its own row.
  ASSERT_EQ(RunRound(), soCompleted);
  const int row = RowOf("Vehicle 24");
  ASSERT_GE(row, 0);
  EXPECT_EQ(Window->SyncStringGrid->Cell(slStatus, row), QString::number(ssRepaired));
  EXPECT_TRUE(Window->SyncStringGrid->ShownCell(slStatus, row).startsWith(Lang.status_labels.repaired));
  EXPECT_EQ(Window->SyncStringGrid->Cell(slStatus, RowOf("Vehicle 25")), QString::number(ssFinished));
  // The round's total, then the message, which stays after the round.
  const QString label = Window->SyncStatusLabel->text();
  // The total shows that the damaged file was filled again from the start: 1500 old and 100 new
  // records make 1600, and the other tracker had nothing new to add.
  EXPECT_TRUE(label.startsWith(Lang.status_labels.finished + ": 1600 ")) << label.toStdString();
  // The message gives the vehicle, the file and the name it was set aside under. That name is
  // compared only up to its fixed part, as the ending varies.
  EXPECT_TRUE(label.contains("; Vehicle 24: " + file + " is damaged: set aside as " + file + ".damaged-"))
      << label.toStdString();
}
