/*
 * The tests write rows through TRowInserter and read them back with plain SQL to show that values
 * are stored exactly as given. An inserter is built for one table and a list of columns, checks
 * those names at once, and can then insert any number of rows. Insert and InsertText both demand
 * one value per column. Most tests use a fresh SQLite file with all local tables; the last one
 * repeats the quoting check on MySQL.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "storage/Schemas.h"
#include "storage/TConfigDatabase.h"
#include "storage/TConnection.h"
#include "storage/TRowInserter.h"
#include "support/TestSupport.h"

using namespace vantrel;

namespace {

// Besides quotes, a semicolon and a comment sign it holds a non-ASCII letter, so a wrong text
// encoding would show too.
const QString Tricky = QStringLiteral("it's \"quoted\"; drop table trks; -- \u00fc");

// Every local table written through the inserter, read back column by column.
struct TTableCase {
  QString table;
  // Points to one of the lists in Schemas and does not own it.
  const QStringList *columns;
};

class RowInserterTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // The initialiser uses dir, so dir has to stay declared above it.
  std::unique_ptr<TConnection> db = TConnection::Sqlite(dir.filePath("info"));
  void SetUp() override {
    db->InsertData(Schemas::CreateTrks);
    CreateInfoTables(*db, "u1");
    db->InsertData(Schemas::CreateGpsTrack);
    db->InsertData(Schemas::CreateGmIndex);
  }
};

TEST_F(RowInserterTest, QuotesAndSemicolonsComeBackUnchangedInEveryTable) {
  const std::vector<TTableCase> cases = {
      {"httphost", &Schemas::HttphostColumns}, {"usrs", &Schemas::UsrsColumns},
      {"coll_u1", &Schemas::CollColumns},      {"pois_u1", &Schemas::PoisColumns},
      {"gf", &Schemas::GfColumns},             {"trks", &Schemas::TrksColumns},
      {"updatetrks", &Schemas::UpdatetrksColumns}, {"gps_Track", &Schemas::GpsTrackColumns}};
  for (const TTableCase &c : cases) {
    QStringList values;
    // The column name leads each value, so two swapped columns would not compare equal.
    for (const QString &col : *c.columns) values << col + ":" + Tricky;
    TRowInserter(*db, c.table, *c.columns).Insert(values);
    // The names are quoted because "desc", for one, is an SQL keyword.
    const QStringList back = db->ReadDataArray("select \"" + c.columns->join("\",\"") + "\" from " + c.table,
                                               static_cast<int>(c.columns->size()));
    EXPECT_EQ(back, values) << c.table.toStdString();
    // Stored as text, the id numbered by SQLite.
    EXPECT_EQ(db->ReadDataArray("select typeof(" + c.columns->first() + "), id from " + c.table, 2),
              (QStringList{"text", "1"}))
        << c.table.toStdString();
  }
}

TEST_F(RowInserterTest, ReplacesOnTheUniqueKeyAndWritesEmptyNotNull) {
  TRowInserter gf(*db, "gf", Schemas::GfColumns);
  gf.Insert({"1", "Depot", "(1,2)"});
  // A null QString is passed on purpose: it must arrive as an empty text, which the "data is null"
  // column confirms with 0.
  gf.Insert({"1", "Yard", QString()});  // same service id: replaces
  EXPECT_EQ(db->ReadAll("select gid, name, data, data is null from gf"),
            (std::vector<QStringList>{{"1", "Yard", "", "0"}}));

  // Record rows through the text fast path, prepared once.
  TRowInserter records = TRowInserter::GpsTrack(*db);
  db->InsertData("BEGIN");
  for (const char *id : {"9", "10"}) records.InsertText({id, "1772715899", "24.1", "55.2", "0", "90", "1000", "a;b'c", "0"});
  db->InsertData("END");
  // The ids are stored as text, where "9" would sort above "10"; the cast brings 10 to the front.
  EXPECT_EQ(db->ReadAll("select gm_id, gm_data from gps_Track order by CAST(gm_id as integer) DESC"),
            (std::vector<QStringList>{{"10", "a;b'c"}, {"9", "a;b'c"}}));
}

TEST_F(RowInserterTest, RefusesBadNamesAndWrongValueCounts) {
  // Table and column names cannot be bound like values, so a name that is not plain is refused by
  // the constructor.
  EXPECT_THROW(TRowInserter(*db, "gf; drop table gf", Schemas::GfColumns), EInvalidName);
  EXPECT_THROW(TRowInserter(*db, "gf", {"gid", "name) values (1,2); --"}), EInvalidName);
  // An empty column list is refused with the general database error, not as a bad name.
  EXPECT_THROW(TRowInserter(*db, "gf", {}), EDatabaseError);
  TRowInserter gf(*db, "gf", Schemas::GfColumns);
  // gf takes three values; too few are refused before anything is written, as the count of 0 at
  // the end shows.
  EXPECT_THROW(gf.Insert({"1", "2"}), EDatabaseError);
  EXPECT_THROW(gf.InsertText({"1"}), EDatabaseError);
  EXPECT_EQ(db->ReadAll("select count(*) from gf")[0][0], "0");
}

TEST(RowInserterMysql, QuotedValuesIntoARemoteTable) {
  REQUIRE_MYSQL();
  test::TScratchDatabase scratch;
  auto db = scratch.Connect();
  db->InsertData("create table poi_u1 (poi_id int auto_increment primary key, poi_name text, poi_desc text)");
  // poi_id is left out of the columns, so the server numbers the row itself.
  TRowInserter(*db, "poi_u1", {"poi_name", "poi_desc"}).Insert({Tricky, ""});
  EXPECT_EQ(db->ReadDataArray("select poi_name, poi_desc from poi_u1", 2), (QStringList{Tricky, ""}));
}

}  // namespace
