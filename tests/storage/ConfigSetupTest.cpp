/*
 * The tests drive the configuration functions against real SQLite files in a temporary program
 * folder. Setup_Config opens the global ConfigDatabase, ReadConfigLists copies the active account
 * into AppSettings.ActiveUser, and the folder functions derive AppSettings.Path from that account
 * and open InfoConnection on it. Tests therefore call ReadConfigLists before adding folders, and
 * change rows with plain SQL when a state has to be forced. Because this state is global, the
 * fixture resets it after each test. The last test needs no fixture and races several threads
 * through SetupAccountFolder.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include "storage/ConfigSetup.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TConfigDatabase.h"
#include "storage/TListsLoader.h"

using namespace vantrel;

namespace {

// Pasted into an SQL text, this name would end the string literal at its apostrophe; it only
// survives a round trip when it is bound as a value.
const QString Tricky = QStringLiteral("O'Brien \"x\"; drop table Login_tbl; --");

// A program folder with an open configuration database; the globals it sets
// are put back afterwards.
class ConfigSetupTest : public ::testing::Test {
 protected:
  // Removes the folder when the fixture is destroyed, which is after TearDown has released the
  // databases inside it.
  QTemporaryDir home;
  void SetUp() override {
    // QTemporaryDir::path() ends without a slash, so one is added before the path is handed on as
    // a prefix.
    AppSettings.AppPath = home.path() + "/";
    Setup_Config(AppSettings.AppPath);
  }
  void TearDown() override {
    Release_Databases();
    AppSettings.ActiveUser = {};
    AppSettings.Path.clear();
  }
  TConfigDatabase &config() { return *ConfigDatabase; }
  // What the sign-in check stores for an account.
  void StoreAccount(const QString &name, const QString &db, int active) {
    // Values go in by position, so their order must match the columns of Login_tbl. The leading
    // null lets SQLite number the row: the first account stored gets id 1, the second 2. The "2"
    // comes back as ActiveUser.priv.
    config().Connection().InsertData("insert into Login_tbl values (null,?,?,?,?,?,?,?)",
                                     {name, QString(32, 'a'), "Fleet Co", "1", "2", db, active});
  }
  QString NewFolder(const QString &name) {
    const QString path = home.filePath(name);
    QDir().mkpath(path);
    return path;
  }
};

// ReadConfigLists is checked for both of its results, the returned lists and the active account it
// leaves in AppSettings.
TEST_F(ConfigSetupTest, FirstRunAndActiveAccountChoice) {
  TConfigLists lists = ReadConfigLists();
  EXPECT_TRUE(lists.FirstRun);
  EXPECT_TRUE(lists.Accounts.isEmpty());

  StoreAccount("first", "db1", 0);
  // Stored second and active, so picking simply the first account in the list would be noticed.
  StoreAccount(Tricky, "db2", 1);
  lists = ReadConfigLists();
  EXPECT_FALSE(lists.FirstRun);
  EXPECT_EQ(lists.Accounts, (QStringList{"first", Tricky}));
  EXPECT_EQ(lists.ShownAccount, Tricky);
  EXPECT_EQ(AppSettings.ActiveUser.name, Tricky);
  EXPECT_EQ(AppSettings.ActiveUser.DB, "db2");
  EXPECT_EQ(AppSettings.ActiveUser.priv, "2");
  EXPECT_EQ(AppSettings.ActiveUser.id, "2");  // the local row id

  // A folder but no active account: not a first run.
  config().Connection().InsertData("update Login_tbl set active=0");
  // This call only lists the folder in the configuration; AddDataFolder would also set up the
  // account folder and its connection.
  ASSERT_TRUE(config().AddFolder(NewFolder("a")));
  EXPECT_FALSE(ReadConfigLists().FirstRun);
}

TEST_F(ConfigSetupTest, AccountFolderLiesInTheFolderAddedLast) {
  StoreAccount("u", "acc", 1);
  ReadConfigLists();
  // The folders are added in the order b, a, so insertion order and alphabetical order disagree.
  // Choosing the last one by name would give b and fail below.
  const QString a = NewFolder("a"), b = NewFolder("b");
  EXPECT_FALSE(setup_connections("u"));  // no folder yet: nothing set up
  EXPECT_EQ(InfoConnection, nullptr);
  ASSERT_TRUE(AddDataFolder(b, "u"));
  ASSERT_TRUE(AddDataFolder(a, "u"));
  // "a" was added last, although "b" sorts after it.
  EXPECT_EQ(AppSettings.Path, a + "/acc");
  ASSERT_NE(InfoConnection, nullptr);
  EXPECT_TRUE(QFileInfo::exists(a + "/acc/info"));
  // Only the collection and POI tables carry the account's DB name as a suffix; the other tables
  // have fixed names. Sorting in SQL keeps the comparison independent of the order of creation.
  const auto tables = InfoConnection->ReadAll("select name from sqlite_master where type='table' order by name");
  QStringList names;
  for (const auto &r : tables) names << r[0];
  EXPECT_EQ(names, (QStringList{"coll_acc", "gf", "httphost", "pois_acc", "trks", "updatetrks", "usrs"}));

  // Unchecking the last folder does not change the choice.
  config().Connection().InsertData("update datafolder_tbl set Active=0 where path=?", {a});
  // The check mark of a is now off, yet a is still chosen: the place of the account folder depends
  // on which folder was added last, not on Active.
  ASSERT_TRUE(setup_connections("u"));
  EXPECT_EQ(AppSettings.Path, a + "/acc");
}

// The tables of a new account exist but hold no rows, so this reload shows that empty tables are
// enough to get through every step.
TEST_F(ConfigSetupTest, NeverSynchronisedAccountReloadsToTheEnd) {
  StoreAccount("u", "acc", 1);
  ReadConfigLists();
  ASSERT_TRUE(AddDataFolder(NewFolder("a"), "u"));
  int trackerLists = 0;
  // ListsNotifier() outlives the test while the lambda refers to a local counter, so the
  // connection is cut as soon as the reload is over.
  auto c = QObject::connect(&ListsNotifier(), &TListsNotifier::TrackerListsChanged, [&] { ++trackerLists; });
  EXPECT_TRUE(ListsNotifier().draw_Lists(TModules::mAll));  // every table it reads exists
  QObject::disconnect(c);
  EXPECT_EQ(trackerLists, 1);
}

TEST_F(ConfigSetupTest, AddingRewritesEveryFolderCheckedAndIgnoresDuplicates) {
  const QString quoted = NewFolder("it's \"here\"; x");
  ASSERT_TRUE(config().AddFolder(quoted));
  config().Connection().InsertData("update datafolder_tbl set Active=0");
  // group_concat folds all ids into one cell, so a single comparison shows a row that was added,
  // dropped or renumbered.
  const QString ids = config().Connection().ReadAll("select group_concat(id) from datafolder_tbl")[0][0];

  EXPECT_FALSE(config().AddFolder(quoted));  // already listed: nothing written
  EXPECT_FALSE(config().AddFolder(""));
  EXPECT_EQ(config().Connection().ReadAll("select group_concat(id) from datafolder_tbl")[0][0], ids);
  // Still unchecked, which an add that rewrote the rows would have changed.
  EXPECT_FALSE(config().Folders()[0].active);

  // The folder is never created here: listing a path does not require it to exist on disk.
  ASSERT_TRUE(config().AddFolder("/second"));
  const auto folders = config().Folders();
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0].path, quoted);
  EXPECT_EQ(folders[1].path, "/second");
  // The first folder was unchecked above; adding a second one checked it again.
  EXPECT_TRUE(folders[0].active && folders[1].active);
}

TEST_F(ConfigSetupTest, EditKeepsTheCheckMarkAndRemoveEmptiesDependentLists) {
  StoreAccount("u", "acc", 1);
  ReadConfigLists();
  const QString a = NewFolder("a"), b = NewFolder("b");
  ASSERT_TRUE(AddDataFolder(a, "u"));
  // Unchecked by hand, because an added folder starts checked and the edit has to show that it
  // leaves the mark as it finds it.
  config().Connection().InsertData("update datafolder_tbl set Active=0");
  ASSERT_TRUE(EditDataFolder(a, b, "u"));
  ASSERT_EQ(config().Folders().size(), 1u);
  EXPECT_EQ(config().Folders()[0].path, b);
  EXPECT_FALSE(config().Folders()[0].active);
  // The edit also moves the account folder: its path changes from a/acc to b/acc without another
  // call.
  EXPECT_EQ(AppSettings.Path, b + "/acc");
  // The path to be replaced must be in the list; otherwise the edit returns false.
  EXPECT_FALSE(EditDataFolder("/not/listed", a, "u"));

  int emptied = 0;
  auto c = QObject::connect(&ListsNotifier(), &TListsNotifier::AccountListsEmptied, [&] { ++emptied; });
  // b is the only folder left, so after its removal the account has no data folder and the
  // dependent lists are told to empty, exactly once.
  ASSERT_TRUE(RemoveDataFolder(b, "u"));
  QObject::disconnect(c);
  EXPECT_EQ(emptied, 1);
  EXPECT_TRUE(config().Folders().empty());
}

TEST_F(ConfigSetupTest, AccountCanBeDeletedOnlyWithoutFolders) {
  StoreAccount(Tricky, "acc", 1);
  ASSERT_TRUE(config().AddFolder(NewFolder("a")));
  // Refused because a folder is still listed, even though the account itself could be found; the
  // row must still be there afterwards.
  EXPECT_FALSE(DeleteAccount(Tricky));
  EXPECT_EQ(config().Accounts().size(), 1u);
  ASSERT_TRUE(config().RemoveFolder(home.filePath("a")));
  // The same call succeeds once the list is empty, and the quotes in the name still match the
  // stored row.
  EXPECT_TRUE(DeleteAccount(Tricky));
  EXPECT_TRUE(config().Accounts().empty());
}

// One call has to move the active mark, refresh ActiveUser and reopen the information database:
// with folder a the path goes from a/db1 to a/db2.
TEST_F(ConfigSetupTest, ChangingTheAccountMovesTheAccountFolderAtOnce) {
  StoreAccount("one", "db1", 1);
  StoreAccount("two", "db2", 0);
  const QString a = NewFolder("a");
  ReadConfigLists();
  ASSERT_TRUE(AddDataFolder(a, "one"));
  EXPECT_EQ(AppSettings.Path, a + "/db1");

  const TConfigLists lists = ChangeActiveAccount("two");
  EXPECT_EQ(lists.ShownAccount, "two");
  // Exactly one row may be active, so the mark of "one" must be gone as well as the mark of "two"
  // set.
  const auto active = config().Connection().ReadAll("select username from Login_tbl where active=1");
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0][0], "two");
  EXPECT_EQ(AppSettings.ActiveUser.DB, "db2");
  EXPECT_EQ(AppSettings.Path, a + "/db2");
  // Checks the open connection itself, since a changed AppSettings.Path alone would leave queries
  // running on the former account's file.
  EXPECT_EQ(InfoConnection->ADatabase, a + "/db2/info");
}

TEST_F(ConfigSetupTest, StoredDbThatIsNoPlainNameNeverBecomesAPath) {
  // Joined to folder a, this value would lead out of it: a/../escape is the folder "escape"
  // directly under home, which is looked for below.
  StoreAccount("u", "../escape", 1);
  ReadConfigLists();
  ASSERT_TRUE(config().AddFolder(NewFolder("a")));
  EXPECT_THROW(setup_connections("u"), EInvalidName);
  EXPECT_FALSE(QFileInfo::exists(home.filePath("escape")));
  // An unknown account is an error, unlike a missing data folder, for which setup_connections just
  // returns false.
  EXPECT_THROW(setup_connections("not stored"), EDatabaseError);
}

TEST_F(ConfigSetupTest, ExitWipesOnlyWithoutActiveAccountOrFolder) {
  StoreAccount("u", "acc", 1);
  ReadConfigLists();
  ASSERT_TRUE(config().AddFolder(NewFolder("a")));
  // With both an active account and a folder the configuration is in use, so nothing is wiped.
  EXPECT_FALSE(ResetConfigIfUnused());
  EXPECT_EQ(config().Accounts().size(), 1u);

  // A settings row is planted so that the wipe can be seen to reach this table as well as the
  // accounts.
  config().Connection().InsertData("insert into settings_tbl values (null,'v','k')");
  ASSERT_TRUE(config().RemoveFolder(home.filePath("a")));
  // The account is still active here; the missing folder alone is enough for the wipe.
  EXPECT_TRUE(ResetConfigIfUnused());
  EXPECT_TRUE(config().Accounts().empty());
  EXPECT_EQ(config().Connection().ReadAll("select count(*) from settings_tbl")[0][0], "0");

  Release_Databases();
  EXPECT_EQ(ConfigDatabase, nullptr);
  // With no configuration database open there is nothing to reset, and the call returns false
  // instead of using the null pointer.
  EXPECT_FALSE(ResetConfigIfUnused());
}

}  // namespace

TEST(AccountFolder, CreatorsMeetingAtTheSameMomentAllSucceed) {
  // Two synchronisations started at once on a fresh data folder both make the account folder.
  constexpr int Creators = 6;
  int failures = 0;
  QString lastFailure;
  // Each round takes a fresh folder, because the threads can only collide while the account folder
  // does not exist yet.
  for (int round = 0; round < 30; ++round) {
    QTemporaryDir data;
    const QString folder = data.filePath("u7");
    // Holds every thread until all six have arrived, so their calls overlap as closely as
    // possible.
    std::latch start(Creators);
    std::mutex lock;
    std::vector<std::thread> threads;
    for (int i = 0; i < Creators; ++i)
      threads.emplace_back([&] {
        start.arrive_and_wait();
        // An exception leaving a thread function would end the whole program, so it is caught here
        // and counted.
        try {
          SetupAccountFolder(folder, "u7");
        } catch (const std::exception &e) {
          // The counter and the text are plain variables shared by all threads and need the lock;
          // after the joins they are read without it.
          std::lock_guard g(lock);
          ++failures;
          lastFailure = QString::fromUtf8(e.what());
        }
      });
    // All threads must end before the round does, since they use its folder, latch and mutex by
    // reference.
    for (std::thread &t : threads) t.join();
  }
  EXPECT_EQ(failures, 0) << lastFailure.toStdString();
  // A data folder that is gone (an unplugged disk) is still refused, naming the folder and the cause.
  try {
    SetupAccountFolder("/nonexistent-data/u7", "u7");
    // FAIL returns from the test rather than throwing, so it does not end up in the handler below.
    FAIL() << "made an account folder in a missing data folder";
  } catch (const EDatabaseError &e) {
    EXPECT_EQ(e.Message(), "/nonexistent-data/u7 cannot be created (No such file or directory)");
  }
}
