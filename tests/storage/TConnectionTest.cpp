/*
 * Runs TConnection against throwaway SQLite files and scratch MySQL databases, checking that both
 * give the same results for the same calls. Statements go in through InsertData or a prepared
 * statement and come back as text, either all at once or through a query walked with Open, Eof and
 * Next. A connection opens on its first statement unless Connect was called before, so open errors
 * surface there and not at construction. The tests that need a server start with REQUIRE_MYSQL.
 */
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>

#include "storage/TConnection.h"
#include "support/TestSupport.h"

using namespace vantrel;

namespace {
// Pasted into a statement, this text would end the literal early and start a second command. The ü
// takes two bytes in UTF-8, so a length counted in characters would cut the text short.
const QString Tricky = QStringLiteral("O'Brien \"the; driver\" ; DROP TABLE t; -- ü");
}

TEST(TConnectionSqlite, CreatesMissingFileOnFirstStatement) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sub_missing_file");
  ASSERT_FALSE(QFileInfo::exists(path));
  auto db = TConnection::Sqlite(path);
  // Sqlite() only notes the path. The file appears when the first statement runs.
  EXPECT_FALSE(db->IsConnected());
  db->InsertData("Create Table IF NOT EXISTS t (id INTEGER PRIMARY KEY ASC,a,b)");
  EXPECT_TRUE(db->IsConnected());
  EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(TConnectionSqlite, ReadDataArrayRowsAndNulls) {
  QTemporaryDir dir;
  auto db = TConnection::Sqlite(dir.filePath("db"));
  db->InsertData("create table t (a,b,c)");
  // No row gives an empty list, not two empty strings, so a caller can tell it from a row of
  // NULLs.
  EXPECT_EQ(db->ReadDataArray("select a,b from t", 2).size(), 0);
  db->InsertData("insert into t values (?,?,?)", {QString("1"), QVariant(), 3});
  db->InsertData("insert into t values (?,?,?)", {QString("2"), QString("x"), 4});
  const QStringList row = db->ReadDataArray("select a,b,c from t order by a", 3);
  EXPECT_EQ(row, (QStringList{"1", "", "3"}));  // only the first row; NULL reads ""
}

TEST(TConnectionSqlite, BoundValuesSurviveQuotesUnchanged) {
  QTemporaryDir dir;
  auto db = TConnection::Sqlite(dir.filePath("db"));
  db->InsertData("create table t (v)");
  db->InsertData("insert into t values (?)", {Tricky});
  auto stmt = db->Prepare("insert into t values (?)");
  // ExecuteText takes views that own nothing, so the bytes need a variable that outlives the call.
  const QByteArray utf8 = Tricky.toUtf8();
  stmt->ExecuteText({std::string_view(utf8.constData(), utf8.size())});
  // Both rows match only if the QString and the UTF-8 route stored the same text. They are equal,
  // so no ORDER BY is needed.
  const auto rows = db->ReadAll("select v from t where v = ?", {Tricky});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], Tricky);
  EXPECT_EQ(rows[1][0], Tricky);
}

TEST(TConnectionSqlite, QueryWalksByNameAndIndex) {
  QTemporaryDir dir;
  auto db = TConnection::Sqlite(dir.filePath("db"));
  // One call runs all three statements, separated by semicolons.
  db->InsertData("create table t (id, name); insert into t values (1,'a'); insert into t values (2,'b');");
  auto q = db->SetupQuery("select id, name from t order by id");
  q->Open();
  QStringList seen;
  // Open already stands on the first row, so Next comes after the read. "NAME" finds the column
  // name whatever its case, and row (1,'a') gives "1a".
  for (; !q->Eof(); q->Next()) seen << q->Field(0) + q->FieldByName("NAME");
  EXPECT_EQ(seen, (QStringList{"1a", "2b"}));
  EXPECT_THROW(db->InsertData("select * from missing_table"), EDatabaseError);
}

TEST(TConnectionSqlite, MissingFolderIsAnErrorNotACrash) {
  // SQLite creates a missing file but not a missing folder. This line still succeeds because
  // nothing is opened yet.
  auto db = TConnection::Sqlite("/nonexistent-folder-xyz/db");
  EXPECT_THROW(db->InsertData("create table t (a)"), EDatabaseError);
}

TEST(TConnectionMysql, ConnectReadAndBind) {
  REQUIRE_MYSQL();
  test::TScratchDatabase scratch;
  auto db = scratch.Connect();
  db->Connect(true);
  EXPECT_TRUE(db->IsConnected());
  db->InsertData("create table t (id int primary key, v text null)");
  EXPECT_EQ(db->ReadDataArray("select id, v from t", 2).size(), 0);
  db->InsertData("insert into t values (?, ?)", {1, Tricky});
  db->InsertData("insert into t values (?, ?)", {2, QVariant()});
  db->InsertData("insert into t values (3, repeat('x', 1000))");
  EXPECT_EQ(db->ReadDataArray("select id, v from t order by id", 2), (QStringList{"1", Tricky}));
  // NULL reads as "" here too, inside a list of one, so the row itself is still seen.
  EXPECT_EQ(db->ReadDataArray("select v from t where id = ?", 1, {2}), QStringList{""});
  EXPECT_EQ(db->ReadDataArray("select v from t where id = ?", 1, {3})[0].size(), 1000);  // longer than one fetch chunk
  // The value is bound as text but compared with an int column: "1" leaves ids 2 and 3.
  const auto all = db->ReadAll("select id from t where id > ? order by id", {QString("1")});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1][0], "3");
  db->Connect(false);
  EXPECT_FALSE(db->IsConnected());
}

// A streamed query reads what a fetched one reads, row by row; a query
// opened again (SQLite reuses its prepared statement) takes its new values.
TEST(TConnectionMysql, StreamedAndReopenedQueriesReadTheSameRows) {
  REQUIRE_MYSQL();
  test::TScratchDatabase scratch;
  auto db = scratch.Connect();
  db->InsertData("create table t (id int primary key, v text null)");
  db->InsertData("insert into t values (?, ?)", {1, Tricky});
  db->InsertData("insert into t values (?, ?)", {2, QVariant()});
  db->InsertData("insert into t values (3, repeat('x', 1000))");
  db->InsertData("insert into t values (4, '')");
  QTemporaryDir dir;
  auto lite = TConnection::Sqlite(dir.filePath("db"));
  lite->InsertData("create table t (id, v)");
  // The copy passes through text, so the NULL of row 2 reaches SQLite as an empty string.
  for (const auto &row : db->ReadAll("select id, v from t order by id")) lite->InsertData("insert into t values (?,?)", {row[0], row[1]});
  for (TConnection *c : {db.get(), lite.get()}) {
    SCOPED_TRACE(c->AProtocol == TConnectionProtocol::cpMysql ? "mysql" : "sqlite");
    auto q = c->StreamQuery("select id, v from t where id > ? order by id", {1});
    // On MySQL these give rows 2 to 4, then row 4, then all four, then none. The count falls,
    // grows and ends at zero, so rows or values left from an earlier run would show.
    for (const int after : {1, 3, 0, 9}) {
      q->SetParams({after});
      q->Open();
      std::vector<QStringList> seen;
      for (; !q->Eof(); q->Next()) seen.push_back({q->Field(0), q->Field(1)});
      // Must come before the ReadAll below: a MySQL connection takes no new statement while a
      // streamed result is still pending.
      q->Close();
      // Each connection is compared with its own ReadAll, not with the other engine.
      EXPECT_EQ(seen, c->ReadAll("select id, v from t where id > ? order by id", {after})) << after;
    }
    // Closed half-way, the connection serves the next statement.
    q->SetParams({0});
    // Only the first of four rows is read before Close, which has to dispose of the other three.
    q->Open();
    EXPECT_EQ(q->Field(1), Tricky);
    q->Close();
    EXPECT_EQ(c->ReadDataArray("select count(*) from t", 1), QStringList{"4"});
  }
  EXPECT_EQ(db->ReadAll("select v from t where id = 3")[0][0].size(), 1000);
}

TEST(TConnectionMysql, FailedConnectSaysNoInternet) {
  REQUIRE_MYSQL();
  const auto *server = test::MysqlServer();
  TConnection wrongPassword(server->host, server->port, "", server->user, "definitely-wrong", TConnectionProtocol::cpMysql);
  try {
    wrongPassword.Connect(true);
    FAIL() << "connected with a wrong password";
  } catch (const EDatabaseError &e) {
    // A refused password gets the same text as an unreachable server.
    EXPECT_EQ(e.Message(), "May be no internet connection.");
  }
  // "host:port" in the host carries its own port.
  TConnection withPort(server->HostWithPort(), 1, "", server->user, server->password, TConnectionProtocol::cpMysql);
  EXPECT_EQ(withPort.APort, server->port);
  EXPECT_NO_THROW(withPort.Connect(true));
  // An unsupported protocol can be constructed and is refused only by Connect.
  TConnection unknown("x", 0, "", "", "", TConnectionProtocol::cpOracle);
  EXPECT_THROW(unknown.Connect(true), EDatabaseError);
}

TEST(TConnectionMysql, AServerThatDoesNotAnswerIsNamedWithTheWait) {
  REQUIRE_MYSQL();
  const auto *server = test::MysqlServer();
  // A server busy past the read timeout, for a plain, a prepared and a streamed read.
  struct Case {
    const char *what;
    std::function<void(TConnection &)> read;
  };
  // The third case only calls Open, so the timeout has to surface there and not at a later Next.
  const Case cases[] = {
      {"text query", [](TConnection &c) { c.ReadAll("SELECT SLEEP(4)"); }},
      {"prepared query", [](TConnection &c) { c.ReadAll("SELECT SLEEP(?)", {4}); }},
      {"streamed query", [](TConnection &c) { c.StreamQuery("SELECT SLEEP(?)", {4})->Open(); }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A new connection for each case, as the previous one was given up in the middle of a reply.
    TConnection slow(server->host, server->port, "", server->user, server->password, TConnectionProtocol::cpMysql);
    // Set before the first statement, which opens the connection. The server sleeps 4 s, well past
    // this 1 s limit.
    slow.SetReadTimeout(1);
    try {
      c.read(slow);
      FAIL() << "the read did not time out";
    } catch (const EDatabaseError &e) {
      EXPECT_EQ(e.Message(), "no answer from " + server->host + " within 1 s");
    }
  }
}
