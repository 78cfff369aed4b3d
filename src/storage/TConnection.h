#pragma once
// The one database wrapper: SQLite files (sqlite3 C API) and MySQL servers
// (MariaDB Connector/C). Values always travel as bound parameters ("?" in the
// SQL text); callers never splice a value into a statement.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct st_mysql;

namespace vantrel {

enum class TConnectionProtocol { cpMysql, cpPostgree, cpMSSQL, cpSqlite, cpFirebird, cpOracle };

// Any failure of the database layer: connect, SQL, constraint, lost connection.
class EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const QString &message) : std::runtime_error(message.toStdString()) {}
  QString Message() const { return QString::fromStdString(what()); }
};

// Bound values: QString (text), integers, double, or a null QVariant.
using TParams = QVariantList;

class TConnection;

// A forward-only result of one statement. Open() runs it; the current row is
// read by index or by field name until Eof(). Text is UTF-8 in the database.
class TQuery {
 public:
  virtual ~TQuery() = default;
  void SetParams(const TParams &params) { FParams = params; }
  virtual void Open() = 0;
  virtual bool Eof() const = 0;
  virtual void Next() = 0;
  virtual void Close() = 0;
  virtual int FieldCount() const = 0;
  virtual QString FieldName(int index) const = 0;
  // The raw bytes of a field of the current row (valid until Next/Close); NULL gives "".
  virtual std::string_view FieldBytes(int index) const = 0;
  virtual bool FieldIsNull(int index) const = 0;
  QString Field(int index) const;
  QString FieldByName(const QString &name) const;
  int FieldIndex(const QString &name) const;  // -1 when absent
  const QString &SQL() const { return FSQL; }

 protected:
  explicit TQuery(QString sql) : FSQL(std::move(sql)) {}
  QString FSQL;
  TParams FParams;
};

// A statement prepared once and executed many times with new values (bulk writes).
class TPreparedStatement {
 public:
  virtual ~TPreparedStatement() = default;
  virtual void Execute(const TParams &params) = 0;
  // Fast path for text-only rows: binds every value as text.
  virtual void ExecuteText(const std::vector<std::string_view> &values) = 0;
};

class TConnection {
 public:
  // Stores the values and prepares the provider; does not connect. A host of
  // the form "host:port" carries its own port.
  TConnection(const QString &cHost, int cPort, const QString &cDatabase, const QString &cUser,
              const QString &cPassword, TConnectionProtocol cProtocol);
  ~TConnection();  // closes; never throws
  TConnection(const TConnection &) = delete;
  TConnection &operator=(const TConnection &) = delete;

  static std::unique_ptr<TConnection> Sqlite(const QString &path);
  // An existing SQLite file, never created: opened for reading and writing when
  // its folder can be written, else (read-only media) read-only and immutable,
  // without the lock and shared-memory files such a folder cannot hold.
  static std::unique_ptr<TConnection> SqliteReader(const QString &path);

  void Connect(bool AConnect);
  bool IsConnected() const;
  // How long a MySQL read waits for the server (120 s unless set before Connect).
  void SetReadTimeout(int seconds) { FReadTimeout = seconds; }

  // First row of the result as exactly ParmCount texts (NULL = ""), or an empty list.
  QStringList ReadDataArray(const QString &AQuery, int ParmCount, const TParams &params = {});
  // Runs a statement that returns no rows.
  void InsertData(const QString &ACommand, const TParams &params = {});
  // A query the caller opens and walks.
  std::unique_ptr<TQuery> SetupQuery(const QString &AQuery, const TParams &params = {});
  // A query whose rows are read as the server sends them, one at a time
  // (a MySQL result is otherwise fetched whole on Open). Until it is read to
  // its end or closed, the connection runs nothing else.
  std::unique_ptr<TQuery> StreamQuery(const QString &AQuery, const TParams &params = {});
  std::unique_ptr<TPreparedStatement> Prepare(const QString &ACommand);
  // All rows of a result, each as texts.
  std::vector<QStringList> ReadAll(const QString &AQuery, const TParams &params = {});

  // Rows changed by the last statement.
  int64_t RowsAffected() const;

  sqlite3 *SqliteHandle();
  st_mysql *MysqlHandle();

  const QString AHost;
  const QString ADatabase;
  const QString AUser;
  const QString APassword;
  const int APort;
  const TConnectionProtocol AProtocol;

 private:
  void EnsureOpen();
  void OpenSqlite();
  void OpenMysql();
  sqlite3 *FSqlite = nullptr;
  st_mysql *FMysql = nullptr;
  int FReadTimeout = 120;
  bool FExistingOnly = false;  // SqliteReader
};

}  // namespace vantrel
