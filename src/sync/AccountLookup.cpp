/*
 * Follows a company account from the central directory to its own database. ReadCompany finds the
 * company, CheckStoredAccount passes the cmphost it returns to ReadDbHost, and that host row
 * together with cmpdbname lets ConnectCompany open the database in which ReadUserRow looks. Both
 * connect functions return an open connection that the caller owns. A row that is not found comes
 * back as nullopt, whereas an unset central login or a too narrow user table throws
 * EDatabaseError.
 */
#include "sync/AccountLookup.h"

#include <QCryptographicHash>

#include "Units/FunctionsUnit.h"
#include "storage/Schemas.h"
#include "storage/SharedModel.h"

namespace vantrel {

TCentralLogin TCentralLogin::FromAppSettings() {
  TCentralLogin login;
  login.Server = AppSettings.Server;
  login.Port = AppSettings.Port;
  login.Database = AppSettings.Database;
  login.UserName = AppSettings.UserName;
  login.Password = AppSettings.Password;
  return login;
}

std::unique_ptr<TConnection> ConnectCentral(const TCentralLogin &login) {
  if (!login.IsConfigured())
    throw EDatabaseError(QStringLiteral(
        "The central directory is not configured (a \"key\" file or [central] params in settings.ini)."));
  auto central = std::make_unique<TConnection>(login.Server, login.Port, login.Database, login.UserName,
                                               login.Password, TConnectionProtocol::cpMysql);
  central->Connect(true);
  return central;
}

std::optional<TCompanyRow> ReadCompany(TConnection &central, const QString &company) {
  const QStringList row = central.ReadDataArray(
      QStringLiteral("select `cmphost`,`cmpdbname`,`cmpactive`,`cmpexpiredate` from `cmps` where `cmpname`=?;"), 4,
      {company});
  if (row.isEmpty()) return std::nullopt;
  return TCompanyRow{row[0], row[1], row[2], row[3]};
}

std::optional<TDbHostRow> ReadDbHost(TConnection &central, const QString &dbhostid) {
  const QStringList row = central.ReadDataArray(
      QStringLiteral("SELECT `dbhostip`,`dbhostuser`,`dbhostpassword` FROM dbhosts where dbhostid=?;"), 3, {dbhostid});
  if (row.isEmpty()) return std::nullopt;
  return TDbHostRow{row[0], row[1], row[2]};
}

std::unique_ptr<TConnection> ConnectCompany(const TDbHostRow &host, int port, const QString &cmpdbname) {
  auto company = std::make_unique<TConnection>(host.dbhostip, port, Schemas::CompanyDatabase(cmpdbname),
                                               host.dbhostuser, host.dbhostpassword, TConnectionProtocol::cpMysql);
  company->Connect(true);
  return company;
}

std::optional<QStringList> ReadUserRow(TConnection &company, const QString &cmpdbname, const QString &userName) {
  auto q = company.SetupQuery(
      QStringLiteral("SELECT * FROM  %1.usrs WHERE uname = ?;").arg(Schemas::CompanyDatabase(cmpdbname)), {userName});
  q->Open();
  // Checked only once a row was found, so an empty result ends as nullopt whatever the table's
  // width. Fields are read by position up to index 10 below, which needs at least eleven columns;
  // extra ones are ignored.
  if (!q->Eof() && q->FieldCount() < 11)
    throw EDatabaseError(QStringLiteral("The company's user table has %1 columns, 11 expected.").arg(q->FieldCount()));
  for (; !q->Eof(); q->Next()) {
    if (q->Field(1) != userName) continue;
    QStringList row;
    for (int i = 0; i < 11; ++i) row << q->Field(i);
    return row;
  }
  return std::nullopt;
}

QString PasswordDigest(const QString &password) {
  return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool IsDateExpired(const QString &dayMonthYear, const QDateTime &now) {
  if (dayMonthYear.trimmed().isEmpty()) return false;
  int day = 0, month = 0, year = 0;
  if (!ParseDayMonthYear(dayMonthYear, day, month, year)) return true;
  // The named day itself already counts as expired: for 5/3/2024, 00:00:00 local time on 5 March
  // still passes and one second later does not.
  return now > QDateTime(QDate(year, month, day), QTime(0, 0));
}

}  // namespace vantrel
