#pragma once
// Shared test helpers: temporary folders and the private MariaDB that ./test starts.
#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "storage/TConnection.h"

namespace vantrel::test {

struct TMysqlServer {
  QString host;
  int port = 0;
  QString user;
  QString password;
  QString HostWithPort() const { return host + ":" + QString::number(port); }
  // A connection to database (empty = none) with the test user.
  std::unique_ptr<TConnection> Connect(const QString &database = {}) const;
};

// The server from the VANTREL_TEST_MYSQL_* variables, or null.
const TMysqlServer *MysqlServer();

// A fresh database on the test server, dropped by the destructor.
class TScratchDatabase {
 public:
  explicit TScratchDatabase(const QString &prefix = "t");
  ~TScratchDatabase();
  const QString &Name() const { return FName; }
  std::unique_ptr<TConnection> Connect() const;

 private:
  QString FName;
};

}  // namespace vantrel::test

// Skips the test when no MariaDB is configured; fails instead under ./test.
#define REQUIRE_MYSQL()                                                                  \
  do {                                                                                   \
    if (!::vantrel::test::MysqlServer()) {                                               \
      if (qEnvironmentVariableIsSet("VANTREL_TEST_REQUIRE_MYSQL"))                       \
        FAIL() << "VANTREL_TEST_MYSQL_* not set";                                        \
      GTEST_SKIP() << "no MariaDB configured (run ./test)";                              \
    }                                                                                    \
  } while (0)
