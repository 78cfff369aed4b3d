// The account details reports: days to expiry and their colours, who is
// listed for each privilege, the shown texts, and the command line's details.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "details/AccountDetails.h"
#include "storage/Schemas.h"
#include "storage/TConfigDatabase.h"
#include "storage/TConnection.h"
#include "support/RecordFiles.h"

using namespace vantrel;

namespace {

// Checks the two account reports from the bottom up: the day count and colour functions on plain
// values, then titles and shown texts, then the row builders on a SQLite database in a temporary
// folder, and last the built command line run as a separate process. Rows carry raw text, such as
// privilege 3 or a signed day count, and shown texts are worked out from it, which is why the row
// tests expect codes and the command line tests expect words. This fixed day feeds the function
// and row tests; the command line tests use offsets from the real date.
const QDate Today(2026, 3, 10);

// DaysToExpiry reads day/month/year text, with one-digit parts and outer spaces allowed. From 10
// March 2026 to 24/04/2026 is 21 days left in March plus 24, so 45. Text that is not a real date
// gives no value rather than 0, because 0 means that the account expires today.
TEST(DaysToExpiry, CalendarDaysSignedAndUnreadableDatesGiveNothing) {
  const struct {
    QDate today;
    const char *date;
    std::optional<int> days;
  } cases[] = {
      {Today, "10/03/2026", 0},
      {Today, "11/03/2026", 1},
      {Today, "09/03/2026", -1},  // expired yesterday
      {Today, "28/02/2026", -10},
      {Today, "24/04/2026", 45},
      {Today, "9/4/2026", 30},
      {Today, " 10/03/2027 ", 365},
      {QDate(2028, 2, 28), "01/03/2028", 2},   // leap day counted
      {QDate(2026, 3, 28), "30/03/2026", 2},   // across the spring clock change: whole calendar days
      {QDate(2026, 10, 24), "26/10/2026", 2},  // across the autumn one
      {Today, "", std::nullopt},
      {Today, "31/02/2026", std::nullopt},
      {Today, "2026-03-10", std::nullopt},
      {Today, "10/03", std::nullopt},
      {Today, "x/03/2026", std::nullopt},
  };
  for (const auto &c : cases) EXPECT_EQ(DaysToExpiry(c.date, c.today), c.days) << c.date;
}

// Both numbers arrive as text and the comparison is strict: 31 against 30 is healthy, 30 against
// 30 is a warning. A negative threshold is taken as it stands, so 5 against -10 is healthy. If
// either text is not a whole number, as with 3x or 30.5, the look is Default, so a row with an
// unreadable date is coloured neither way.
TEST(ExpiryLook, MoreDaysThanTheThresholdIsHealthyOtherwiseWarning) {
  const struct {
    const char *days, *threshold;
    TExpiryLook look;
  } cases[] = {
      {"45", "30", TExpiryLook::Healthy},   {"31", "30", TExpiryLook::Healthy}, {"30", "30", TExpiryLook::Warning},
      {"0", "30", TExpiryLook::Warning},    {"-1", "30", TExpiryLook::Warning}, {"-400", "0", TExpiryLook::Warning},
      {"1", "0", TExpiryLook::Healthy},     {"5", "-10", TExpiryLook::Healthy}, {"45", " 30 ", TExpiryLook::Healthy},
      {"", "30", TExpiryLook::Default},     {"45", "", TExpiryLook::Default},   {"45", "3x", TExpiryLook::Default},
      {"45", "30.5", TExpiryLook::Default},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ExpiryLook(c.days, c.threshold), c.look) << c.days << " against " << c.threshold;
}

TEST(DetailsColumns, TitlesThresholdsAndShownTexts) {
  const TAPPlanguages lang;
  const QStringList users = DetailsTitles(TDetailsMode::Users, lang);
  const QStringList trackers = DetailsTitles(TDetailsMode::Trackers, lang);
  // The sizes are asserted before titles are picked by column constant, since an index past the
  // end of the list would not end as an ordinary test failure.
  ASSERT_EQ(users.size(), DetailsColumnCount(TDetailsMode::Users));
  ASSERT_EQ(trackers.size(), DetailsColumnCount(TDetailsMode::Trackers));
  EXPECT_EQ(users[UsersCol::Days], lang.users_labels.expirydays);
  EXPECT_EQ(trackers[TrackersCol::RegExpiryDays], lang.trackers_labels.regexpirydays);

  // Every column is asked, not just the two day columns, so a threshold that slips onto a
  // neighbouring column is caught.
  for (int c = 0; c < TrackersCol::Count; ++c) {
    const TExpiryThreshold want = c == TrackersCol::ExpiryDays      ? TExpiryThreshold::Tracker
                                  : c == TrackersCol::RegExpiryDays ? TExpiryThreshold::Registration
                                                                    : TExpiryThreshold::None;
    EXPECT_EQ(DaysColumnThreshold(TDetailsMode::Trackers, c), want) << c;
  }
  for (int c = 0; c < UsersCol::Count; ++c)
    EXPECT_EQ(DaysColumnThreshold(TDetailsMode::Users, c),
              c == UsersCol::Days ? TExpiryThreshold::User : TExpiryThreshold::None)
        << c;

  // The shown text depends on the column as well as on the raw value: 1 is the master label under
  // Privilege, yes under Active and still 1 under UserName. A code without a text, such as
  // privilege 5 or tracker type 11, is shown unchanged, and an empty cell stays empty instead of
  // turning into no.
  const struct {
    TDetailsMode mode;
    int col;
    const char *raw;
    QString shown;
  } cases[] = {
      {TDetailsMode::Users, UsersCol::Privilege, "1", lang.users_labels.master},
      {TDetailsMode::Users, UsersCol::Privilege, "2", lang.users_labels.admin},
      {TDetailsMode::Users, UsersCol::Privilege, "3", lang.users_labels.normal},
      {TDetailsMode::Users, UsersCol::Privilege, "4", lang.users_labels.limited},
      {TDetailsMode::Users, UsersCol::Privilege, "5", "5"},
      {TDetailsMode::Users, UsersCol::Active, "1", lang.common_labels._yes},
      {TDetailsMode::Users, UsersCol::Active, "0", lang.common_labels._no},
      {TDetailsMode::Users, UsersCol::Active, "", ""},
      {TDetailsMode::Users, UsersCol::UserName, "1", "1"},
      {TDetailsMode::Trackers, TrackersCol::TrackerType, "3", "ZR"},
      {TDetailsMode::Trackers, TrackersCol::TrackerType, "10", "GB3600"},
      {TDetailsMode::Trackers, TrackersCol::TrackerType, "11", "11"},
      {TDetailsMode::Trackers, TrackersCol::TrackerType, "", ""},
      {TDetailsMode::Trackers, TrackersCol::Model, "5", "5"},
  };
  for (const auto &c : cases) EXPECT_EQ(DetailsShownText(c.mode, c.col, c.raw, lang), c.shown) << c.col << c.raw;
}

// An information database with a tree of users over the four privileges:
// u1 (master) → u2 (admin) → u3 (normal) → u4 (limited); u2 → u5 → u6; u7 apart.
class DetailsRows : public testing::Test {
 protected:
  // Each test gets its own folder and database file, so a test that drops the table cannot disturb
  // the next one.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    info = TConnection::Sqlite(dir.path() + "/info");
    info->Connect(true);
    info->InsertData(Schemas::CreateUsrs);
    // The fields follow the insert below: uid, username, email, main, priv, expiry, active. main
    // holds the uid of the user above. u7 hangs under u9, which has no row, so it lies outside the
    // admin's tree and shows whether the master's list really reaches everyone.
    const QStringList users[] = {
        {"u1", "boss", "boss@x", "", "1", "", "1"},
        {"u2", "manager", "m@x", "u1", "2", "10/03/2027", "1"},
        {"u3", "dispatch", "d@x", "u2", "3", "24/04/2026", "1"},
        {"u4", "driver", "dr@x", "u3", "4", "09/04/2026", "0"},
        {"u5", "O'Neil", "o@x", "u2", "3", "28/02/2026", "1"},      // expired ten days ago
        {"u6", "nightshift", "n@x", "u5", "4", "31/02/2026", "1"},  // unreadable date
        {"u7", "other", "x@x", "u9", "2", "01/01/2030", "1"},
    };
    // The values are bound to the placeholders, so the quote in O'Neil needs no escaping.
    for (const QStringList &u : users)
      info->InsertData("insert into usrs (uid,username,email,main,priv,expiry,active) values (?,?,?,?,?,?,?)",
                       {u[0], u[1], u[2], u[3], u[4], u[5], u[6]});
  }
  // Sets just the id and the privilege and leaves the rest at its defaults, so the expected rows
  // rest on these two alone.
  static TActiveUser User(const QString &id, const QString &priv) {
    TActiveUser u;
    u.id = id;
    u.priv = priv;
    return u;
  }
  // The descriptive fields are the vehicle name behind a letter of their own, such as DC for the
  // driver and OC for the owner of C, so a value that lands in the wrong column shows up when a
  // whole row is compared. users is a comma-separated list of user ids.
  static TTrackerObj Tracker(const QString &vehicle, const QString &users, const QString &expiry,
                             const QString &regExpiry) {
    TTrackerObj t;
    t.id = "t" + vehicle;
    t.VehicleReg = vehicle;
    t.drivername = "D" + vehicle;
    t.ownername = "O" + vehicle;
    t.model = "M" + vehicle;
    t.simno = "S" + vehicle;
    t.UnitID = "U" + vehicle;
    t.ttype = "5";
    t.users = users;
    t.trkexpiry = expiry;
    t.regexpiry = regExpiry;
    return t;
  }
  // Pulls one column out so that a single comparison covers both which rows came back and their
  // order. Every row must have more than col cells.
  static QStringList Column(const std::vector<QStringList> &rows, int col) {
    QStringList out;
    for (const QStringList &r : rows) out << r[col];
    return out;
  }
  // Declared before info, so that on destruction the connection goes first and the folder holding
  // its file is removed afterwards.
  QTemporaryDir dir;
  std::unique_ptr<TConnection> info;
};

// The master sees everyone, u7 included. The admin u2 sees itself and the whole tree below, down
// to u6 two steps away; a normal user sees itself and those under it; a limited user sees only
// itself. Names sort with capitals first, which puts O'Neil before boss.
TEST_F(DetailsRows, UsersSeenByEachPrivilegeWithSignedDays) {
  const struct {
    TActiveUser user;
    bool folders;
    QStringList names;
  } cases[] = {
      {User("u1", "1"), true, {"O'Neil", "boss", "dispatch", "driver", "manager", "nightshift", "other"}},
      {User("u2", "2"), true, {"O'Neil", "dispatch", "driver", "manager", "nightshift"}},
      {User("u3", "3"), true, {"dispatch", "driver"}},
      {User("u4", "4"), true, {"driver"}},
      {User("u5", "3"), true, {"O'Neil", "nightshift"}},
      {User("u4", "9"), true, {}},             // unknown privilege
      {User("u1", "1"), false, {}},            // no data folder
      {User("", "1"), true, {}},               // nobody signed in
      {User("u4' or '1'='1", "4"), true, {}},  // the id is a value, never SQL
  };
  for (const auto &c : cases)
    EXPECT_EQ(Column(UsersDetailsRows(*info, c.user, c.folders, Today), UsersCol::UserName), c.names)
        << c.user.id.toStdString() << " priv " << c.user.priv.toStdString();

  const auto rows = UsersDetailsRows(*info, User("u1", "1"), true, Today);
  ASSERT_EQ(rows.size(), 7u);
  // Cells without a value are present but empty, because readers of a row pick cells by column
  // constant.
  for (const QStringList &r : rows) EXPECT_EQ(r.size(), UsersCol::Count);
  // The first cell is left blank by the row builder; the command line output has the row number
  // there. The expiry of 28/02/2026 lies ten days before the fixed day, hence -10.
  EXPECT_EQ(rows[0], (QStringList{"", "O'Neil", "o@x", "3", "28/02/2026", "-10", "1"}));
  // In name order these belong to O'Neil, boss, dispatch, driver, manager, nightshift and other.
  // boss has no date and nightshift has 31/02/2026, and both give an empty cell. For 01/01/2030
  // the count is 1096 days to 10 March 2029, leap day included, plus 297, so 1393.
  EXPECT_EQ(Column(rows, UsersCol::Days), (QStringList{"-10", "", "45", "30", "365", "", "1393"}));
  EXPECT_EQ(rows[3][UsersCol::Active], "0");
}

// A tracker is listed when its users field names a user visible to the signed-in one. u3 gets C
// through u4 below it and A through its own id, which matches although it is written U3. B names
// nobody and is left out even for the master.
TEST_F(DetailsRows, TrackersOfTheVisibleUsersByVehicleWithBothDayCounts) {
  // Given out of vehicle order, so the expected lists also prove the sorting.
  const std::vector<TTrackerObj> trackers = {
      Tracker("C", "u4", "09/03/2026", "24/04/2026"), Tracker("A", "x,U3", "11/03/2026", ""),
      Tracker("B", "", "11/03/2026", "11/03/2026"),  // nobody's tracker
      Tracker("E", "u7", "01/01/2027", "bad"),        Tracker("D", "u1,u2", "31/13/2026", "12/03/2026"),
  };
  const struct {
    TActiveUser user;
    QStringList vehicles;
  } cases[] = {
      {User("u1", "1"), {"A", "C", "D", "E"}}, {User("u3", "3"), {"A", "C"}}, {User("u4", "4"), {"C"}},
      {User("u2", "2"), {"A", "C", "D"}},      {User("u6", "4"), {}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(Column(TrackersDetailsRows(*info, c.user, true, trackers, Today), TrackersCol::Vehicle), c.vehicles)
        << c.user.id.toStdString();
  // Without a data folder the result is empty even for the master, although the trackers
  // themselves are passed in.
  EXPECT_TRUE(TrackersDetailsRows(*info, User("u1", "1"), false, trackers, Today).empty());

  const auto rows = TrackersDetailsRows(*info, User("u1", "1"), true, trackers, Today);
  // Row 1 is C because A sorts before it. The tracker type stays the raw code 5 here, and each
  // expiry date is followed by its own day count.
  EXPECT_EQ(rows[1], (QStringList{"", "C", "DC", "OC", "MC", "SC", "UC", "5", "09/03/2026", "-1", "24/04/2026", "45"}));
  // The rows are A, C, D and E. D has the month 13, so its expiry count is empty, while its
  // registration date still gives 2 in the next check: the two counts do not depend on each other.
  EXPECT_EQ(Column(rows, TrackersCol::ExpiryDays), (QStringList{"1", "-1", "", "297"}));
  EXPECT_EQ(Column(rows, TrackersCol::RegExpiryDays), (QStringList{"", "45", "2", ""}));
}

// A failed query has to reach the caller, because an empty list would look like an account with no
// users. The tracker report needs the same table to find the visible users, so it throws too, even
// with no trackers given.
TEST_F(DetailsRows, AMissingTableIsAnError) {
  info->InsertData("drop table usrs");
  EXPECT_ANY_THROW(UsersDetailsRows(*info, User("u1", "1"), true, Today));
  EXPECT_ANY_THROW(TrackersDetailsRows(*info, User("u1", "1"), true, {}, Today));
}

// The command line on a program folder whose account is the admin 2.
class CliDetails : public testing::Test {
 protected:
  // Puts on disk what the command needs: a login row and a registered data folder in the program
  // folder's configuration database, then an account folder with its information database. All of
  // it must be there before Run starts the separate process.
  void SetUp() override {
    // Found from the test program's real location through the Linux /proc link, one folder above
    // it, so the current directory does not matter.
    cli = QFileInfo("/proc/self/exe").canonicalPath() + "/../vantrel-cli";
    // Skipping in SetUp also keeps the test body from running, so a build without the command line
    // shows as skipped and not as failed.
    if (!QFileInfo::exists(cli)) GTEST_SKIP() << "vantrel-cli not built";
    ASSERT_TRUE(home.isValid() && data.isValid());
    TConfigDatabase config(TConfigDatabase::FileNameIn(home.path() + "/"));
    // The db value acc is also the name of the account folder made below, and the id 2 is the uid
    // of manager in usrs, which places the signed-in account in the user tree.
    config.Connection().InsertData(
        "insert into Login_tbl (username,password,company,main,priv,db,active,id) values (?,?,?,?,?,?,1,?)",
        {"manager", "x", "Co", "1", "2", "acc", 2});
    ASSERT_TRUE(config.AddFolder(data.path()));
    const QString account = test::WriteAccountFolder(data.path(), "acc",
                                                     {{"t1", "u1", "V1", "D1", "9", "trk_t1", "100", "0", "", ""},
                                                      {"t2", "u2", "V2", "D2", "5", "trk_t2", "100", "0", "", ""}});
    auto info = TConnection::Sqlite(Schemas::InfoDatabasePath(account));
    info->Connect(true);
    info->InsertData(Schemas::CreateUsrs);
    // The separate process cannot be handed the fixed day, so the dates are offsets from the
    // current one and the expected counts stay 400 and -3.
    const QString far = QDate::currentDate().addDays(400).toString("dd/MM/yyyy");
    const QString past = QDate::currentDate().addDays(-3).toString("dd/MM/yyyy");
    // Smith sits under the admin through main 2, and the comma and quotes in the name exercise the
    // CSV quoting. stranger sits under 7, outside the admin's tree.
    info->InsertData(
        "insert into usrs (uid,username,email,main,priv,expiry,active) values "
        "('2','manager','m@x','1','2',?,'1'), ('3','Smith, \"J\"','s@x','2','3',?,'0'), "
        "('8','stranger','z@x','7','3','','1')",
        {far, past});
    // t1 goes to Smith, so the admin sees it. t2 goes to the stranger and must be missing from the
    // tracker report.
    info->InsertData("update trks set users='3', trkexpiry=?, regexpiry='' where tid='t1'", {past});
    info->InsertData("update trks set users='8' where tid='t2'");
  }
  // Runs one details command on the temporary program folder and gives its exit code and raw
  // standard output. Error text is read separately and handed over only when asked for, so it
  // cannot mix with the JSON or CSV being checked.
  std::pair<int, QByteArray> Run(const QStringList &args, QString *err = nullptr) {
    QProcess p;
    p.start(cli, QStringList{"--home", home.path(), "details"} + args);
    p.waitForFinished(60000);
    if (err) *err = QString::fromUtf8(p.readAllStandardError());
    return {p.exitCode(), p.readAllStandardOutput()};
  }
  QString cli;
  QTemporaryDir home, data;
};

TEST_F(CliDetails, UsersAndTrackersAsTheWindowShowsThem) {
  auto [code, out] = Run({"users", "--format", "json", "--out", "-"});
  ASSERT_EQ(code, 0);
  const QJsonObject users = QJsonDocument::fromJson(out).object();
  EXPECT_EQ(users["report"].toString(), "users");
  const QJsonArray grid = users["grid"].toArray();
  // Smith comes before manager because capitals sort first.
  ASSERT_EQ(grid.size(), 3);  // titles, Smith, manager (the stranger is not the admin's)
  EXPECT_EQ(grid[0].toArray()[UsersCol::Days].toString(), "Days to Expiry");
  const QJsonArray smith = grid[1].toArray();
  // The row number counts from 1 and leaves out the title row.
  EXPECT_EQ(smith[0].toString(), "1");
  EXPECT_EQ(smith[UsersCol::Privilege].toString(), "Standard");
  EXPECT_EQ(smith[UsersCol::Days].toString(), "-3");
  EXPECT_EQ(smith[UsersCol::Active].toString(), "No");
  EXPECT_EQ(grid[2].toArray()[UsersCol::Days].toString(), "400");

  // Written to a file this time, so both kinds of --out target are covered.
  const QString file = data.path() + "/trackers.csv";
  std::tie(code, out) = Run({"trackers", "--format", "csv", "--out", file});
  ASSERT_EQ(code, 0);
  QFile csv(file);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = csv.readAll().split('\n');
  // Splitting text that ends in a line break leaves one empty piece at the end, so two lines count
  // as three.
  ASSERT_EQ(lines.size(), 3);  // titles, V1, and the end of the last line
  EXPECT_TRUE(lines[0].startsWith(",Vehicle,Driver,"));
  // The three empty fields after the driver are owner, model and SIM number. Type code 9 is shown
  // as LW452, and the empty registration date leaves both its own cell and its day count empty.
  EXPECT_EQ(lines[1],
            "1,V1,D1,,,,u1,LW452," + QDate::currentDate().addDays(-3).toString("dd/MM/yyyy").toUtf8() + ",-3,,");

  std::tie(code, out) = Run({"users", "--format", "csv", "--out", "-"});
  ASSERT_EQ(code, 0);
  // A field with a comma or quotes is wrapped in quotes and its inner quotes are doubled;
  // otherwise the comma would split the name into two columns.
  EXPECT_TRUE(out.contains("\"Smith, \"\"J\"\"\",s@x,Standard,")) << out.toStdString();
}

// A wrongly written command ends with 1 and a correct one whose account data is absent ends with
// 2, so a calling script can tell them apart. The cases are an unknown report, an unknown format,
// no format, no output and a surplus argument.
TEST_F(CliDetails, UsageMistakesAndMissingAccountData) {
  const struct {
    QStringList args;
    int code;
  } cases[] = {
      {{"groups", "--format", "csv", "--out", "-"}, 1},
      {{"users", "--format", "xml", "--out", "-"}, 1},
      {{"users", "--out", "-"}, 1},
      {{"users", "--format", "csv"}, 1},
      {{"users", "--format", "csv", "--out", "-", "extra"}, 1},
  };
  for (const auto &c : cases) EXPECT_EQ(Run(c.args).first, c.code) << c.args.join(' ').toStdString();

  // The login and the registered data folder stay, so only the account's own data is gone, and the
  // error has to mention sync.
  QDir(data.path() + "/acc").removeRecursively();
  QString err;
  EXPECT_EQ(Run({"users", "--format", "csv", "--out", "-"}, &err).first, 2);
  EXPECT_TRUE(err.contains("sync")) << err.toStdString();
}

}  // namespace
