#pragma once
// Reads of the tracking service's directory that both the sign-in check and
// the synchronisation's re-validation make: the company row, its database
// host and the user's row in the company's user table.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "storage/TConnection.h"

namespace vantrel {

// Where and as whom to reach the central company directory.
struct TCentralLogin {
  QString Server;
  int Port = 3306;
  QString Database;
  QString UserName;
  QString Password;
  static TCentralLogin FromAppSettings();
  bool IsConfigured() const { return !Server.isEmpty() && !Database.isEmpty(); }
};

// A company's row of the central "cmps" table.
struct TCompanyRow {
  QString cmphost, cmpdbname, cmpactive, cmpexpiredate;
};
// A row of the central "dbhosts" table.
struct TDbHostRow {
  QString dbhostip, dbhostuser, dbhostpassword;
};

// Opened connection to the central directory; throws EDatabaseError with a
// clear message when no parameters are configured.
std::unique_ptr<TConnection> ConnectCentral(const TCentralLogin &login);

std::optional<TCompanyRow> ReadCompany(TConnection &central, const QString &company);
std::optional<TDbHostRow> ReadDbHost(TConnection &central, const QString &dbhostid);
// The company database "cmp_" + cmpdbname on its host (the name is validated).
std::unique_ptr<TConnection> ConnectCompany(const TDbHostRow &host, int port, const QString &cmpdbname);

// The company's user row (eleven columns by position) whose user name equals
// userName exactly. The server's comparison ignores letter case, so rows of
// other users that differ only in case are passed over.
std::optional<QStringList> ReadUserRow(TConnection &company, const QString &cmpdbname, const QString &userName);

// Lower-case hexadecimal MD5 of the password's UTF-8 bytes.
QString PasswordDigest(const QString &password);

// An account date ("day/month/year", empty = never) has expired when now is
// later than 00:00 of that day. A date that cannot be read counts as expired.
bool IsDateExpired(const QString &dayMonthYear, const QDateTime &now);

}  // namespace vantrel
