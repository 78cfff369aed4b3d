/*
 * Runs SQL against a local SQLite file or a MySQL server behind one interface. TConnection opens
 * on first use and hands out TQuery and TPreparedStatement objects written for its engine. A query
 * gets its parameters, is opened, and is then read with Eof, Next and the field calls. These
 * objects borrow the connection's raw handle, so they must not be used once it is closed. SQLite
 * failures leave as EStorageError through SqliteError, while MySQL failures become EDatabaseError
 * with a text built by ServerFailure.
 */
#include "storage/TConnection.h"

#include <errmsg.h>
#include <mysql.h>
#include <sqlite3.h>

#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cstring>

#include "storage/StorageErrors.h"

namespace vantrel {

namespace {

const char *const NoConnectionMessage = "May be no internet connection.";

// The failure of the last call on db, about file, in the user's words.
EStorageError SqliteError(sqlite3 *db, const QString &file, const QString &sql = {}) {
  // The connection returns primary result codes only (see OpenSqlite), so the extended code is
  // asked for here. Call this right after the failure: a later call on db can replace the code and
  // the text.
  return SqliteStorageError(sqlite3_extended_errcode(db), sqlite3_system_errno(db), file,
                            QString::fromUtf8(sqlite3_errmsg(db)), sql);
}

// Splits "host:port"; a host without a port keeps the given one.
void SplitHostPort(const QString &hostAndPort, int defaultPort, QString &host, int &port) {
  // With 3306 as the default, "db1:3307" gives db1 and 3307, while "db1" keeps 3306.
  host = hostAndPort;
  port = defaultPort;
  const int colon = hostAndPort.lastIndexOf(':');
  // Text with several colons, such as the IPv6 address "::1", or with a leading colon is kept
  // whole as the host.
  if (colon > 0 && hostAndPort.count(':') == 1) {
    bool ok = false;
    const int p = hostAndPort.mid(colon + 1).toInt(&ok);
    if (ok) {
      host = hostAndPort.left(colon);
      port = p;
    }
  }
}

// ---- SQLite -----------------------------------------------------------------

void BindSqlite(sqlite3 *db, const QString &file, sqlite3_stmt *stmt, const TParams &params, const QString &sql) {
  // Checked first because SQLite would run a statement with unbound parameters and read them as
  // NULL.
  const int expected = sqlite3_bind_parameter_count(stmt);
  if (expected != params.size())
    throw EDatabaseError(QStringLiteral("%1 values bound to a statement with %2 parameters [%3]")
                             .arg(params.size()).arg(expected).arg(sql.left(200)));
  for (int i = 0; i < params.size(); ++i) {
    const QVariant &v = params[i];
    int rc;
    switch (v.typeId()) {
      case QMetaType::Int:
      case QMetaType::LongLong:
      case QMetaType::UInt:
      case QMetaType::ULongLong:
      case QMetaType::Bool:
        // SQLite numbers parameters from 1, hence i + 1.
        rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        break;
      case QMetaType::Double:
        rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
        break;
      case QMetaType::UnknownType:
      case QMetaType::Nullptr:
        rc = sqlite3_bind_null(stmt, i + 1);
        break;
      default: {
        // A null QString takes the else branch and is stored as empty text, not as NULL.
        if (v.isNull() && v.typeId() != QMetaType::QString) {
          rc = sqlite3_bind_null(stmt, i + 1);
        } else {
          const QByteArray text = v.toString().toUtf8();
          // SQLITE_TRANSIENT makes SQLite copy the bytes, since text is gone before the statement
          // is stepped.
          rc = sqlite3_bind_text(stmt, i + 1, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        }
      }
    }
    if (rc != SQLITE_OK) throw SqliteError(db, file, sql);
  }
}

// Reads an SQLite result with the statement itself as the cursor: one row is current at a time,
// and FEof is true whenever there is none.
class TSqliteQuery final : public TQuery {
 public:
  TSqliteQuery(sqlite3 *db, const QString &file, QString sql) : TQuery(std::move(sql)), FDb(db), FFile(file) {}
  ~TSqliteQuery() override {
    if (FStmt) sqlite3_finalize(FStmt);
  }

  // A query opened again runs its prepared statement again instead of preparing it anew.
  void Open() override {
    // The reset has to come first, as SQLite refuses new bindings on a statement that is still
    // being stepped.
    Close();
    if (!FStmt) {
      const QByteArray utf8 = FSQL.toUtf8();
      if (sqlite3_prepare_v2(FDb, utf8.constData(), static_cast<int>(utf8.size()), &FStmt, nullptr) != SQLITE_OK)
        throw SqliteError(FDb, FFile, FSQL);
      if (!FStmt) return;  // empty statement: Eof
    }
    sqlite3_clear_bindings(FStmt);
    BindSqlite(FDb, FFile, FStmt, FParams, FSQL);
    FEof = false;
    // Moves onto the first row at once, so Eof is already right for an empty result.
    Step();
  }
  bool Eof() const override { return FEof; }
  void Next() override {
    if (!FEof) Step();
  }
  // Ends the reading; the statement stays prepared and holds no lock.
  void Close() override {
    if (FStmt) sqlite3_reset(FStmt);
    FEof = true;
  }
  int FieldCount() const override { return FStmt ? sqlite3_column_count(FStmt) : 0; }
  QString FieldName(int index) const override {
    return FStmt ? QString::fromUtf8(sqlite3_column_name(FStmt, index)) : QString();
  }
  std::string_view FieldBytes(int index) const override {
    if (FEof || index < 0 || index >= FieldCount()) throw EDatabaseError(QStringLiteral("Field index %1 out of range").arg(index));
    // The text is fetched before its byte count because fetching may convert the value, a number
    // to digits for instance, and the count must match the converted text. The view is valid only
    // until the next Next, Open or Close.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(FStmt, index));
    if (!text) return {};
    return {text, static_cast<size_t>(sqlite3_column_bytes(FStmt, index))};
  }
  bool FieldIsNull(int index) const override {
    return FEof || sqlite3_column_type(FStmt, index) == SQLITE_NULL;
  }

 private:
  void Step() {
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) return;
    FEof = true;
    if (rc != SQLITE_DONE) {
      // The error is captured while it is still the connection's latest; the reset in Close then
      // releases the statement's locks before the exception leaves.
      const EStorageError error = SqliteError(FDb, FFile, FSQL);
      Close();
      throw error;
    }
  }
  sqlite3 *FDb;
  QString FFile;
  sqlite3_stmt *FStmt = nullptr;
  bool FEof = true;
};

// Compiles one SQL text once and runs it with new values on each call. After a successful Run the
// statement is reset and unbound, ready for the next set.
class TSqliteStatement final : public TPreparedStatement {
 public:
  TSqliteStatement(sqlite3 *db, const QString &file, const QString &sql) : FDb(db), FFile(file), FSQL(sql) {
    const QByteArray utf8 = sql.toUtf8();
    // Text holding only blanks or comments prepares without an error but yields no statement, so
    // it is refused too. FStmt is null in both cases, leaving nothing to finalize when the
    // constructor throws.
    if (sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &FStmt, nullptr) != SQLITE_OK || !FStmt)
      throw SqliteError(db, file, sql);
  }
  ~TSqliteStatement() override { sqlite3_finalize(FStmt); }
  void Execute(const TParams &params) override {
    sqlite3_reset(FStmt);
    BindSqlite(FDb, FFile, FStmt, params, FSQL);
    Run();
  }
  void ExecuteText(const std::vector<std::string_view> &values) override {
    sqlite3_reset(FStmt);
    if (static_cast<int>(values.size()) != sqlite3_bind_parameter_count(FStmt))
      throw EDatabaseError(QStringLiteral("Wrong number of values for [%1]").arg(FSQL.left(200)));
    // The values are bound without a copy, so the caller's bytes must stay in place until Run has
    // stepped the statement.
    for (size_t i = 0; i < values.size(); ++i)
      sqlite3_bind_text(FStmt, static_cast<int>(i) + 1, values[i].data(), static_cast<int>(values[i].size()), SQLITE_STATIC);
    Run();
  }

 private:
  void Run() {
    const int rc = sqlite3_step(FStmt);
    // The statement is stepped once; if it returns a row, that counts as success and the row is
    // dropped.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
      const EStorageError error = SqliteError(FDb, FFile, FSQL);
      sqlite3_reset(FStmt);
      throw error;
    }
    sqlite3_reset(FStmt);
    // Lets go of the pointers ExecuteText bound, which may not outlive its caller.
    sqlite3_clear_bindings(FStmt);
  }
  sqlite3 *FDb;
  QString FFile;
  QString FSQL;
  sqlite3_stmt *FStmt = nullptr;
};

// ---- MySQL ------------------------------------------------------------------

// When this thread's current call to a MySQL server began (each connection
// is used by one thread at a time): a connection lost after waiting as long
// as the read timeout is a server that did not answer.
thread_local QElapsedTimer RemoteCallClock;
// Call this just before a request that waits for the server: a start left over from an older call
// would make a quick loss look like a timeout.
void BeginRemoteCall() { RemoteCallClock.start(); }

// A server's failure in words that name the server and the cause. A lost
// connection carries no cause of its own (the client library's text is
// generic, or empty for a statement's fetch): it is named here.
QString ServerFailure(MYSQL *db, unsigned code, const QString &text, const QString &sql) {
  const bool lost = code == CR_SERVER_LOST || code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST_EXTENDED;
  // Other errors that come with a text keep the server's words and skip both the log and the
  // timeout test.
  if (!lost && !text.isEmpty()) return text + QStringLiteral(" [%1]").arg(sql.left(200));
  qCWarning(StorageLog).noquote() << "MySQL" << code << text << "[" + sql.left(200) + "]";
  const QString host = QString::fromUtf8(db && db->host ? db->host : "the server");
  unsigned int timeout = 0;
  if (db) mysql_get_optionv(db, MYSQL_OPT_READ_TIMEOUT, &timeout);
  // The 100 ms of slack allow for a clock that reads slightly short: with a timeout of 120 s, a
  // wait of 119900 ms or more counts as no answer.
  if (timeout > 0 && RemoteCallClock.isValid() && RemoteCallClock.elapsed() >= qint64(timeout) * 1000 - 100)
    return QStringLiteral("no answer from %1 within %2 s").arg(host).arg(timeout);
  // A failed call that left neither code nor text is reported as a lost connection as well.
  if (lost || code == 0) return QStringLiteral("the connection to %1 was lost").arg(host);
  return QStringLiteral("%1 reported error %2 without a reason").arg(host).arg(code);
}

QString MysqlError(MYSQL *db, const QString &sql = {}) {
  return ServerFailure(db, mysql_errno(db), QString::fromUtf8(mysql_error(db)), sql);
}

QString StmtError(MYSQL_STMT *stmt, const QString &sql) {
  // A failed fetch may leave the statement's own error empty and the connection's set.
  if (mysql_stmt_errno(stmt) == 0 && stmt->mysql) return MysqlError(stmt->mysql, sql);
  // stmt->mysql can be null here; ServerFailure then writes "the server" and skips the timeout
  // test.
  return ServerFailure(stmt->mysql, mysql_stmt_errno(stmt), QString::fromUtf8(mysql_stmt_error(stmt)), sql);
}

// Holds the buffers bound as statement parameters until the statement has run.
struct TMysqlBinds {
  std::vector<MYSQL_BIND> binds;
  std::vector<QByteArray> texts;
  std::vector<long long> ints;
  std::vector<double> doubles;
  std::vector<my_bool> nulls;

  void Fill(const TParams &params) {
    const size_t n = params.size();
    // Every vector gets its full size before the loop takes addresses of its elements, because
    // growing later would leave the binds pointing at freed memory.
    binds.assign(n, MYSQL_BIND{});
    texts.assign(n, {});
    ints.assign(n, 0);
    doubles.assign(n, 0);
    nulls.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
      const QVariant &v = params[static_cast<int>(i)];
      MYSQL_BIND &b = binds[i];
      switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
          ints[i] = v.toLongLong();
          b.buffer_type = MYSQL_TYPE_LONGLONG;
          b.buffer = &ints[i];
          break;
        case QMetaType::Double:
          doubles[i] = v.toDouble();
          b.buffer_type = MYSQL_TYPE_DOUBLE;
          b.buffer = &doubles[i];
          break;
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
          nulls[i] = 1;
          b.buffer_type = MYSQL_TYPE_NULL;
          b.is_null = &nulls[i];
          break;
        default:
          // As in BindSqlite, a null QString travels as empty text; an empty or nullptr variant
          // becomes NULL.
          texts[i] = v.toString().toUtf8();
          b.buffer_type = MYSQL_TYPE_STRING;
          b.buffer = texts[i].data();
          b.buffer_length = static_cast<unsigned long>(texts[i].size());
      }
    }
  }
  // Points at the caller's bytes without copying, so the views must stay valid until the statement
  // has run. Every value is sent as a string, which the server converts to the column's type.
  void FillText(const std::vector<std::string_view> &values) {
    const size_t n = values.size();
    binds.assign(n, MYSQL_BIND{});
    for (size_t i = 0; i < n; ++i) {
      binds[i].buffer_type = MYSQL_TYPE_STRING;
      binds[i].buffer = const_cast<char *>(values[i].data());
      binds[i].buffer_length = static_cast<unsigned long>(values[i].size());
    }
  }
};

// The caller owns the returned statement and must close it.
MYSQL_STMT *PrepareMysql(MYSQL *db, const QString &sql) {
  MYSQL_STMT *stmt = mysql_stmt_init(db);
  if (!stmt) throw EDatabaseError(MysqlError(db, sql));
  const QByteArray utf8 = sql.toUtf8();
  if (mysql_stmt_prepare(stmt, utf8.constData(), utf8.size()) != 0) {
    // The message is copied before the close, which frees the statement that holds it.
    const QString msg = StmtError(stmt, sql);
    mysql_stmt_close(stmt);
    throw EDatabaseError(msg);
  }
  return stmt;
}

void ExecuteMysqlStmt(MYSQL_STMT *stmt, TMysqlBinds &binds, const QString &sql) {
  // mysql_stmt_bind_param reads as many binds as the statement has parameters, so a shorter array
  // would be read past its end.
  if (mysql_stmt_param_count(stmt) != binds.binds.size())
    throw EDatabaseError(QStringLiteral("%1 values bound to a statement with %2 parameters [%3]")
                             .arg(binds.binds.size()).arg(mysql_stmt_param_count(stmt)).arg(sql.left(200)));
  if (!binds.binds.empty() && mysql_stmt_bind_param(stmt, binds.binds.data()) != 0)
    throw EDatabaseError(StmtError(stmt, sql));
  BeginRemoteCall();
  if (mysql_stmt_execute(stmt) != 0) throw EDatabaseError(StmtError(stmt, sql));
}

// A fully fetched MySQL result (fetch-all): the rows are copied into one arena.
class TMysqlQuery final : public TQuery {
 public:
  TMysqlQuery(MYSQL *db, QString sql) : TQuery(std::move(sql)), FDb(db) {}

  void Open() override {
    Close();
    // Without values the SQL is sent as plain text; with values it is prepared, run and closed
    // again on each Open.
    if (FParams.isEmpty()) OpenText();
    else OpenPrepared();
    FRow = 0;
  }
  bool Eof() const override { return FRow >= RowCount(); }
  void Next() override {
    if (!Eof()) ++FRow;
  }
  void Close() override {
    FNames.clear();
    FArena.clear();
    FCells.clear();
    FRow = 0;
  }
  int FieldCount() const override { return FNames.size(); }
  QString FieldName(int index) const override { return FNames.value(index); }
  std::string_view FieldBytes(int index) const override {
    if (Eof() || index < 0 || index >= FieldCount()) throw EDatabaseError(QStringLiteral("Field index %1 out of range").arg(index));
    // Cells lie row after row: with 3 columns, field 1 of row 2 is cell 2 * 3 + 1 = 7.
    const TCell &c = FCells[static_cast<size_t>(FRow) * FNames.size() + index];
    return c.isNull ? std::string_view() : std::string_view(FArena.data() + c.offset, c.length);
  }
  bool FieldIsNull(int index) const override {
    return Eof() || FCells[static_cast<size_t>(FRow) * FNames.size() + index].isNull;
  }

 private:
  // Keeps an offset instead of a pointer, because FArena may move its bytes while it grows.
  struct TCell {
    size_t offset;
    uint32_t length;
    bool isNull;
  };
  // No columns means no result; the test also prevents a division by zero.
  int RowCount() const { return FNames.isEmpty() ? 0 : static_cast<int>(FCells.size() / FNames.size()); }
  void AddCell(const char *data, size_t length, bool isNull) {
    FCells.push_back({FArena.size(), static_cast<uint32_t>(length), isNull});
    if (!isNull) FArena.append(data, length);
  }

  void OpenText() {
    const QByteArray utf8 = FSQL.toUtf8();
    BeginRemoteCall();
    if (mysql_real_query(FDb, utf8.constData(), utf8.size()) != 0) throw EDatabaseError(MysqlError(FDb, FSQL));
    // Takes the whole result off the connection, which is then free for other commands while the
    // rows are read.
    MYSQL_RES *res = mysql_store_result(FDb);
    if (!res) {
      // A missing result is a failure only if the statement should have produced columns; an
      // INSERT has 0 and simply ends with no rows.
      if (mysql_field_count(FDb) != 0) throw EDatabaseError(MysqlError(FDb, FSQL));
      return;  // a statement without a result
    }
    const unsigned n = mysql_num_fields(res);
    MYSQL_FIELD *fields = mysql_fetch_fields(res);
    for (unsigned i = 0; i < n; ++i) FNames << QString::fromUtf8(fields[i].name);
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
      // Values may contain zero bytes, so their lengths come from the library and not from a
      // search for the terminator.
      unsigned long *lengths = mysql_fetch_lengths(res);
      for (unsigned i = 0; i < n; ++i) AddCell(row[i], row[i] ? lengths[i] : 0, row[i] == nullptr);
    }
    mysql_free_result(res);
  }

  void OpenPrepared() {
    MYSQL_STMT *stmt = PrepareMysql(FDb, FSQL);
    // Closes the statement on every way out of this method, including the throws below.
    struct Closer {
      MYSQL_STMT *s;
      ~Closer() { mysql_stmt_close(s); }
    } closer{stmt};
    TMysqlBinds binds;
    binds.Fill(FParams);
    ExecuteMysqlStmt(stmt, binds, FSQL);
    MYSQL_RES *meta = mysql_stmt_result_metadata(stmt);
    if (!meta) return;
    const unsigned n = mysql_num_fields(meta);
    MYSQL_FIELD *fields = mysql_fetch_fields(meta);
    for (unsigned i = 0; i < n; ++i) FNames << QString::fromUtf8(fields[i].name);
    mysql_free_result(meta);
    BeginRemoteCall();
    // Brings the complete result to the client, so the fetches below read from local memory.
    if (mysql_stmt_store_result(stmt) != 0) throw EDatabaseError(StmtError(stmt, FSQL));

    // Each column gets a 256-byte buffer. A value of 300 bytes still reports its full length, so
    // 300 > 256 marks it as cut and it is fetched again whole.
    constexpr unsigned long Chunk = 256;
    std::vector<MYSQL_BIND> out(n);
    std::vector<std::vector<char>> buffers(n, std::vector<char>(Chunk));
    std::vector<unsigned long> lengths(n);
    std::vector<my_bool> nulls(n), errors(n);
    for (unsigned i = 0; i < n; ++i) {
      out[i] = MYSQL_BIND{};
      out[i].buffer_type = MYSQL_TYPE_STRING;
      out[i].buffer = buffers[i].data();
      out[i].buffer_length = Chunk;
      out[i].length = &lengths[i];
      out[i].is_null = &nulls[i];
      out[i].error = &errors[i];
    }
    if (mysql_stmt_bind_result(stmt, out.data()) != 0) throw EDatabaseError(StmtError(stmt, FSQL));
    for (;;) {
      const int rc = mysql_stmt_fetch(stmt);
      if (rc == MYSQL_NO_DATA) break;
      // Truncation has a return code of its own, which passes this test and is handled column by
      // column.
      if (rc == 1) throw EDatabaseError(StmtError(stmt, FSQL));
      for (unsigned i = 0; i < n; ++i) {
        if (nulls[i]) {
          AddCell(nullptr, 0, true);
        } else if (lengths[i] > Chunk) {  // truncated: read the whole value
          std::vector<char> whole(lengths[i]);
          MYSQL_BIND b{};
          b.buffer_type = MYSQL_TYPE_STRING;
          b.buffer = whole.data();
          b.buffer_length = lengths[i];
          unsigned long len = 0;
          b.length = &len;
          if (mysql_stmt_fetch_column(stmt, &b, i, 0) != 0) throw EDatabaseError(StmtError(stmt, FSQL));
          AddCell(whole.data(), len, false);
        } else {
          AddCell(buffers[i].data(), lengths[i], false);
        }
      }
    }
  }

  MYSQL *FDb;
  QStringList FNames;
  std::string FArena;
  std::vector<TCell> FCells;
  int FRow = 0;
};

// A MySQL result read row by row as the server sends it (unbuffered): one row
// is held at a time, no copy of the whole result is made. The connection
// serves nothing else until the result is read to its end or closed.
class TMysqlStreamQuery final : public TQuery {
 public:
  TMysqlStreamQuery(MYSQL *db, QString sql) : TQuery(std::move(sql)), FDb(db) {}
  ~TMysqlStreamQuery() override { Close(); }

  void Open() override {
    // A result still being sent would keep the connection busy, so it is closed before the new
    // statement is prepared.
    Close();
    FStmt = PrepareMysql(FDb, FSQL);
    TMysqlBinds binds;
    binds.Fill(FParams);
    ExecuteMysqlStmt(FStmt, binds, FSQL);
    MYSQL_RES *meta = mysql_stmt_result_metadata(FStmt);
    if (!meta) return;  // a statement without a result: Eof at once
    const unsigned n = mysql_num_fields(meta);
    MYSQL_FIELD *fields = mysql_fetch_fields(meta);
    for (unsigned i = 0; i < n; ++i) FNames << QString::fromUtf8(fields[i].name);
    mysql_free_result(meta);
    // The library keeps these addresses and writes to them on each Fetch, so the buffers are
    // members and are not resized before the next Open.
    FOut.assign(n, MYSQL_BIND{});
    FBuffers.assign(n, std::string(Chunk, '\0'));
    FWhole.assign(n, {});
    FLengths.assign(n, 0);
    FNulls.assign(n, 0);
    FErrors.assign(n, 0);
    for (unsigned i = 0; i < n; ++i) {
      FOut[i].buffer_type = MYSQL_TYPE_STRING;
      FOut[i].buffer = FBuffers[i].data();
      FOut[i].buffer_length = Chunk;
      FOut[i].length = &FLengths[i];
      FOut[i].is_null = &FNulls[i];
      FOut[i].error = &FErrors[i];
    }
    if (mysql_stmt_bind_result(FStmt, FOut.data()) != 0) throw EDatabaseError(StmtError(FStmt, FSQL));
    FEof = false;
    Fetch();
  }
  bool Eof() const override { return FEof; }
  void Next() override {
    if (!FEof) Fetch();
  }
  void Close() override {
    // Closing reads and drops the rows the server has not sent yet.
    if (FStmt) mysql_stmt_close(FStmt);
    FStmt = nullptr;
    FNames.clear();
    FEof = true;
  }
  int FieldCount() const override { return FNames.size(); }
  QString FieldName(int index) const override { return FNames.value(index); }
  // The view points into the current row's buffers, which the next Fetch overwrites; copy whatever
  // has to last longer.
  std::string_view FieldBytes(int index) const override {
    if (FEof || index < 0 || index >= FieldCount()) throw EDatabaseError(QStringLiteral("Field index %1 out of range").arg(index));
    const size_t i = static_cast<size_t>(index);
    if (FNulls[i]) return {};
    // FWhole may still hold a long value from an earlier row, so the current length decides which
    // buffer is read.
    if (FLengths[i] > Chunk) return FWhole[i];
    return {FBuffers[i].data(), FLengths[i]};
  }
  bool FieldIsNull(int index) const override { return FEof || FNulls[static_cast<size_t>(index)]; }

 private:
  static constexpr unsigned long Chunk = 256;

  void Fetch() {
    // The clock restarts for each row, so time the caller spends between rows is not taken for a
    // silent server.
    BeginRemoteCall();
    const int rc = mysql_stmt_fetch(FStmt);
    if (rc == MYSQL_NO_DATA) {
      FEof = true;
      return;
    }
    if (rc == 1) throw EDatabaseError(StmtError(FStmt, FSQL));
    // MYSQL_DATA_TRUNCATED: a value longer than its buffer is read whole.
    for (size_t i = 0; i < FOut.size(); ++i) {
      if (FNulls[i] || FLengths[i] <= Chunk) continue;
      // Long values go to a separate string, since enlarging FBuffers[i] could move memory the
      // statement is still bound to.
      FWhole[i].assign(FLengths[i], '\0');
      MYSQL_BIND b{};
      b.buffer_type = MYSQL_TYPE_STRING;
      b.buffer = FWhole[i].data();
      b.buffer_length = FLengths[i];
      unsigned long length = 0;
      b.length = &length;
      if (mysql_stmt_fetch_column(FStmt, &b, static_cast<unsigned>(i), 0) != 0)
        throw EDatabaseError(StmtError(FStmt, FSQL));
    }
  }

  MYSQL *FDb;
  MYSQL_STMT *FStmt = nullptr;
  QStringList FNames;
  std::vector<MYSQL_BIND> FOut;
  std::vector<std::string> FBuffers, FWhole;
  std::vector<unsigned long> FLengths;
  std::vector<my_bool> FNulls, FErrors;
  bool FEof = true;
};

// Prepared once on the server and executed with new values on each call; the parameter buffers
// live only as long as that call.
class TMysqlStatement final : public TPreparedStatement {
 public:
  TMysqlStatement(MYSQL *db, const QString &sql) : FSQL(sql), FStmt(PrepareMysql(db, sql)) {}
  ~TMysqlStatement() override { mysql_stmt_close(FStmt); }
  void Execute(const TParams &params) override {
    TMysqlBinds binds;
    binds.Fill(params);
    ExecuteMysqlStmt(FStmt, binds, FSQL);
    // Drops any rows the statement produced, which would otherwise stop the connection from taking
    // its next command.
    mysql_stmt_free_result(FStmt);
  }
  void ExecuteText(const std::vector<std::string_view> &values) override {
    TMysqlBinds binds;
    binds.FillText(values);
    ExecuteMysqlStmt(FStmt, binds, FSQL);
    mysql_stmt_free_result(FStmt);
  }

 private:
  QString FSQL;
  MYSQL_STMT *FStmt;
};

}  // namespace

// ---- TQuery -----------------------------------------------------------------

QString TQuery::Field(int index) const {
  // NULL and empty text both come back as an empty string; FieldIsNull tells them apart.
  const std::string_view bytes = FieldBytes(index);
  return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

int TQuery::FieldIndex(const QString &name) const {
  // Case is ignored, and the first match wins when two columns share a name.
  for (int i = 0; i < FieldCount(); ++i)
    if (FieldName(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

QString TQuery::FieldByName(const QString &name) const {
  // The name is searched for on each call; a long loop can find the index once with FieldIndex and
  // then use Field.
  const int index = FieldIndex(name);
  if (index < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(name));
  return Field(index);
}

// ---- TConnection --------------------------------------------------------------

namespace {
// The constructor's initialisers need host and port as separate expressions, so HostPart and
// PortPart split the same text and each return one half.
QString HostPart(const QString &host, int port) {
  QString h;
  int p;
  SplitHostPort(host, port, h, p);
  return h;
}
int PortPart(const QString &host, int port) {
  QString h;
  int p;
  SplitHostPort(host, port, h, p);
  return p;
}
}  // namespace

// Only stores the settings; Connect or the first call that needs the database opens it. A port
// written in cHost wins over cPort.
TConnection::TConnection(const QString &cHost, int cPort, const QString &cDatabase, const QString &cUser,
                         const QString &cPassword, TConnectionProtocol cProtocol)
    : AHost(HostPart(cHost, cPort)),
      ADatabase(cDatabase),
      AUser(cUser),
      APassword(cPassword),
      APort(PortPart(cHost, cPort)),
      AProtocol(cProtocol) {}

TConnection::~TConnection() {
  try {
    Connect(false);
  } catch (...) {
  }
}

// The path travels as the database name and nothing is opened yet, so a bad path shows only at
// first use.
std::unique_ptr<TConnection> TConnection::Sqlite(const QString &path) {
  return std::make_unique<TConnection>(QString(), 0, path, QString(), QString(), TConnectionProtocol::cpSqlite);
}

std::unique_ptr<TConnection> TConnection::SqliteReader(const QString &path) {
  auto db = Sqlite(path);
  // Set before the file is opened, because OpenSqlite reads the flag to choose how to open it.
  db->FExistingOnly = true;
  return db;
}

// Connecting an open connection or disconnecting a closed one does nothing, so either call may be
// repeated.
void TConnection::Connect(bool AConnect) {
  if (AConnect) {
    if (IsConnected()) return;
    switch (AProtocol) {
      case TConnectionProtocol::cpSqlite:
        OpenSqlite();
        break;
      case TConnectionProtocol::cpMysql:
        OpenMysql();
        break;
      default:
        throw EDatabaseError(QStringLiteral("No provider for this kind of database"));
    }
    return;
  }
  if (FSqlite) {
    // This close tolerates statements not yet finalized and frees the connection after the last of
    // them, so a TSqliteQuery may be destroyed later than its connection.
    sqlite3_close_v2(FSqlite);
    FSqlite = nullptr;
  }
  if (FMysql) {
    mysql_close(FMysql);
    FMysql = nullptr;
  }
}

bool TConnection::IsConnected() const { return FSqlite != nullptr || FMysql != nullptr; }

void TConnection::OpenSqlite() {
  sqlite3 *db = nullptr;
  QByteArray path = ADatabase.toUtf8();
  // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use one
  // TConnection at the same time.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (FExistingOnly) {
    const QFileInfo file(ADatabase);
    // Even a reader may have to create a -shm file or roll back a journal in the folder, so a
    // normal open is chosen only where that can be written. Leaving out CREATE makes a missing
    // file an error instead of a new empty database.
    if (access(QFile::encodeName(file.absolutePath()).constData(), W_OK) == 0) {
      flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
    } else {
      // Nothing can change the file while its folder cannot be written.
      path = "file:" + QUrl::toPercentEncoding(file.absoluteFilePath(), "/") + "?immutable=1";
      // Without the URI flag "file:" and "immutable=1" would be read as part of a file name. The
      // path is percent-encoded because a "?" or "#" in it would end the path part of the URI.
      flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    }
  }
  const int rc = sqlite3_open_v2(path.constData(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite hands back a handle even for a failed open, unless memory ran out; that handle
    // carries the error and still has to be closed.
    if (!db) throw EDatabaseError(QStringLiteral("%1: out of memory").arg(ADatabase));
    const EStorageError error = SqliteError(db, ADatabase);
    sqlite3_close_v2(db);
    throw error;
  }
  // A locked file is retried for up to 500 ms before the call fails as busy. Callers can set
  // another wait through SqliteHandle, as TConfigDatabase does.
  sqlite3_busy_timeout(db, 500);
  sqlite3_extended_result_codes(db, 0);
  // Stored only after success, here and in OpenMysql, so a failed open leaves IsConnected false
  // and the next use tries again.
  FSqlite = db;
}

void TConnection::OpenMysql() {
  MYSQL *db = mysql_init(nullptr);
  if (!db) throw EDatabaseError(QString::fromLatin1(NoConnectionMessage));
  const unsigned int connectTimeout = 15;
  const unsigned int ioTimeout = 120;
  const unsigned int readTimeout = static_cast<unsigned>(FReadTimeout);
  // The timeouts and character set must be in place before mysql_real_connect. The read timeout is
  // also the limit ServerFailure compares the waiting time with.
  mysql_optionsv(db, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
  mysql_optionsv(db, MYSQL_OPT_READ_TIMEOUT, &readTimeout);
  mysql_optionsv(db, MYSQL_OPT_WRITE_TIMEOUT, &ioTimeout);
  // Text crosses the connection as UTF-8, which the toUtf8 and fromUtf8 conversions here depend
  // on.
  mysql_optionsv(db, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  const QByteArray host = AHost.toUtf8(), user = AUser.toUtf8(), pass = APassword.toUtf8(), database = ADatabase.toUtf8();
  if (!mysql_real_connect(db, host.constData(), user.constData(), pass.constData(),
                          database.isEmpty() ? nullptr : database.constData(), static_cast<unsigned>(APort), nullptr, 0)) {
    mysql_close(db);
    throw EDatabaseError(QString::fromLatin1(NoConnectionMessage));
  }
  FMysql = db;
}

void TConnection::EnsureOpen() {
  if (!IsConnected()) Connect(true);
}

// Returns null on a MySQL connection, as MysqlHandle does on an SQLite one. The connection keeps
// ownership of the handle.
sqlite3 *TConnection::SqliteHandle() {
  EnsureOpen();
  return FSqlite;
}

st_mysql *TConnection::MysqlHandle() {
  EnsureOpen();
  return FMysql;
}

std::unique_ptr<TQuery> TConnection::StreamQuery(const QString &AQuery, const TParams &params) {
  EnsureOpen();
  // SQLite results are read row by row already.
  if (FSqlite) return SetupQuery(AQuery, params);
  std::unique_ptr<TQuery> q = std::make_unique<TMysqlStreamQuery>(FMysql, AQuery);
  q->SetParams(params);
  return q;
}

// The query comes back unopened; nothing is sent or read until the caller runs Open.
std::unique_ptr<TQuery> TConnection::SetupQuery(const QString &AQuery, const TParams &params) {
  EnsureOpen();
  std::unique_ptr<TQuery> q;
  if (FSqlite) q = std::make_unique<TSqliteQuery>(FSqlite, ADatabase, AQuery);
  else q = std::make_unique<TMysqlQuery>(FMysql, AQuery);
  q->SetParams(params);
  return q;
}

// Returns the first ParmCount fields of the first row, or an empty list when there is no row, so
// check the size before indexing. Asking for more fields than the query selects makes FieldBytes
// throw.
QStringList TConnection::ReadDataArray(const QString &AQuery, int ParmCount, const TParams &params) {
  auto q = SetupQuery(AQuery, params);
  q->Open();
  QStringList result;
  if (q->Eof()) return result;
  result.reserve(ParmCount);
  for (int i = 0; i < ParmCount; ++i) result << q->Field(i);
  return result;
}

std::vector<QStringList> TConnection::ReadAll(const QString &AQuery, const TParams &params) {
  auto q = SetupQuery(AQuery, params);
  q->Open();
  std::vector<QStringList> rows;
  // Taken after Open, because the column count is not known before the statement is prepared.
  const int n = q->FieldCount();
  for (; !q->Eof(); q->Next()) {
    QStringList row;
    row.reserve(n);
    for (int i = 0; i < n; ++i) row << q->Field(i);
    rows.push_back(std::move(row));
  }
  return rows;
}

void TConnection::InsertData(const QString &ACommand, const TParams &params) {
  EnsureOpen();
  if (FMysql) {
    if (params.isEmpty()) {
      const QByteArray utf8 = ACommand.toUtf8();
      BeginRemoteCall();
      if (mysql_real_query(FMysql, utf8.constData(), utf8.size()) != 0) throw EDatabaseError(MysqlError(FMysql, ACommand));
      // A result has to be collected and freed even if nobody wants it, or the next command would
      // be refused as out of sync.
      if (MYSQL_RES *res = mysql_store_result(FMysql)) mysql_free_result(res);
    } else {
      TMysqlStatement(FMysql, ACommand).Execute(params);
    }
    return;
  }
  // SQLite: every statement of the text runs; values bind to the first one.
  const QByteArray utf8 = ACommand.toUtf8();
  const char *sql = utf8.constData();
  const char *end = sql + utf8.size();
  bool first = true;
  // Each statement is prepared only after the one before it has run, so it can use a table that
  // one created. A failure ends the loop, and earlier statements keep their effect unless a
  // surrounding transaction is rolled back.
  while (sql < end) {
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(FSqlite, sql, static_cast<int>(end - sql), &stmt, &tail) != SQLITE_OK)
      throw SqliteError(FSqlite, ADatabase, ACommand);
    if (!stmt) break;  // only white space or comments left
    struct Finalizer {
      sqlite3_stmt *s;
      ~Finalizer() { sqlite3_finalize(s); }
    } finalizer{stmt};
    // The first statement must take exactly the values given; parameters in later ones stay
    // unbound and read as NULL.
    if (first) BindSqlite(FSqlite, ADatabase, stmt, params, ACommand);
    first = false;
    int rc;
    // Rows are stepped over and dropped so that the statement runs to its end.
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throw SqliteError(FSqlite, ADatabase, ACommand);
    sql = tail;
  }
}

std::unique_ptr<TPreparedStatement> TConnection::Prepare(const QString &ACommand) {
  EnsureOpen();
  if (FSqlite) return std::make_unique<TSqliteStatement>(FSqlite, ADatabase, ACommand);
  return std::make_unique<TMysqlStatement>(FMysql, ACommand);
}

// Ask right after the change in question, as DeleteAccount in TConfigDatabase does: the count
// belongs to the connection's latest change, not to a particular query. A closed connection gives
// 0.
int64_t TConnection::RowsAffected() const {
  if (FSqlite) return sqlite3_changes64(FSqlite);
  if (FMysql) return static_cast<int64_t>(mysql_affected_rows(FMysql));
  return 0;
}

}  // namespace vantrel
