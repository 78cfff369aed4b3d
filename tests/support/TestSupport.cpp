/*
 * Finds the test MariaDB through environment variables and gives tests throwaway databases on it.
 */
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QRandomGenerator>

namespace vantrel::test {

std::unique_ptr<TConnection> TMysqlServer::Connect(const QString &database) const {
  return std::make_unique<TConnection>(host, port, database, user, password, TConnectionProtocol::cpMysql);
}

const TMysqlServer *MysqlServer() {
  // Read once and kept for the whole process, a null result included, so later changes to the
  // variables have no effect.
  static const TMysqlServer *server = []() -> const TMysqlServer * {
    const QString host = qEnvironmentVariable("VANTREL_TEST_MYSQL_HOST");
    if (host.isEmpty()) return nullptr;
    auto *s = new TMysqlServer;
    s->host = host;
    s->port = qEnvironmentVariableIntValue("VANTREL_TEST_MYSQL_PORT");
    s->user = qEnvironmentVariable("VANTREL_TEST_MYSQL_USER");
    s->password = qEnvironmentVariable("VANTREL_TEST_MYSQL_PASSWORD");
    return s;
  }();
  return server;
}

TScratchDatabase::TScratchDatabase(const QString &prefix) {
  // Process id and random number keep parallel test runs apart, as in t_4711_52.
  FName = QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->generate() % 1000000);
  // Needs a configured server, so REQUIRE_MYSQL comes before any scratch database.
  MysqlServer()->Connect()->InsertData("CREATE DATABASE `" + FName + "` CHARACTER SET utf8mb4");
}

TScratchDatabase::~TScratchDatabase() {
  // An exception leaving a destructor would end the test program, so a failed drop is ignored.
  try {
    MysqlServer()->Connect()->InsertData("DROP DATABASE IF EXISTS `" + FName + "`");
  } catch (...) {
  }
}

std::unique_ptr<TConnection> TScratchDatabase::Connect() const { return MysqlServer()->Connect(FName); }

}  // namespace vantrel::test
