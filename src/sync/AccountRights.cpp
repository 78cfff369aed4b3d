/*
 * Decides whether a stored account may act. CheckStoredAccount goes from the local login to the
 * central directory and on to the company database, copying what it finds into user, and
 * ValidateAccount then judges the filled structure without any further access. Each connection
 * lives in its own block, so it is released before the next one is opened.
 */
#include "sync/AccountRights.h"

#include "sync/SyncDatabases.h"

namespace vantrel {

TAccountCheck ValidateAccount(const TActiveUser &user, const QString &loginName, const QString &loginDigest,
                              const QDateTime &now) {
  // The first failing test gives the reason, so an expired user with a wrong password is reported
  // as "wrong password".
  if (user.name != loginName) return {false, QStringLiteral("unknown user")};
  if (user.pass != loginDigest) return {false, QStringLiteral("wrong password")};
  // Compared as text: an empty field or "01" counts as inactive.
  if (user.active != QLatin1String("1")) return {false, QStringLiteral("inactive user")};
  if (user.cmpactive != QLatin1String("1")) return {false, QStringLiteral("inactive company")};
  if (IsDateExpired(user.expiredate, now)) return {false, QStringLiteral("expired user")};
  if (IsDateExpired(user.cmpexpiredate, now)) return {false, QStringLiteral("expired company")};
  return {true, {}};
}

TAccountCheck CheckStoredAccount(const TRightsRequest &request, TActiveUser &user, const QDateTime &now) {
  QString loginName, loginDigest, company;
  {
    auto config = OpenWorkerSqlite(request.ConfigPath);
    const QStringList login = config->ReadDataArray(
        QStringLiteral("Select username,password,company from Login_tbl where username=?; "), 3, {request.AccountName});
    if (!login.isEmpty()) {
      loginName = login[0];
      loginDigest = login[1];
      company = login[2];
    }
  }
  // Catches a missing login row as well as a row with an empty name.
  if (loginName.isEmpty()) return {false, QStringLiteral("not stored")};

  std::optional<TCompanyRow> cmp;
  std::optional<TDbHostRow> host;
  {
    auto central = ConnectCentral(request.Central);
    cmp = ReadCompany(*central, company);
    if (!cmp) return {false, QStringLiteral("unknown company")};
    host = ReadDbHost(*central, cmp->cmphost);
  }
  if (!host)
    throw EDatabaseError(QStringLiteral("The company's database host \"%1\" is not in the directory.").arg(cmp->cmphost));
  user.cmphost = cmp->cmphost;
  user.cmpdbname = cmp->cmpdbname;
  user.cmpactive = cmp->cmpactive;
  user.cmpexpiredate = cmp->cmpexpiredate;
  user.HostIP = host->dbhostip;
  user.HostUser = host->dbhostuser;
  user.HostPass = host->dbhostpassword;
  std::optional<QStringList> row;
  {
    // A dbhosts row carries no port, so the central directory's port is used for the company's
    // host too.
    auto companyDb = ConnectCompany(*host, request.Central.Port, cmp->cmpdbname);
    row = ReadUserRow(*companyDb, cmp->cmpdbname, loginName);
  }
  if (!row) return {false, QStringLiteral("unknown user")};
  const QStringList &r = *row;
  user.id = r[0];
  user.name = r[1];
  user.pass = r[2];
  user.email = r[3];
  user.main = r[4];
  user.priv = r[5];
  user.TimeZone = r[6];
  user.createdate = r[7];
  user.expiredate = r[8];
  user.active = r[9];
  user.DB = r[10];
  // The name test cannot fail on this path, because ReadUserRow returns only a row whose name
  // equals loginName.
  return ValidateAccount(user, loginName, loginDigest, now);
}

}  // namespace vantrel
