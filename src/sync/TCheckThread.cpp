/*
 * Signs a user in by walking from the central directory to the company's database and then to the
 * local configuration file. Start runs Execute on a worker thread, and Execute wraps Check so that
 * a standard exception also becomes a result. Check returns at the first failed step, so Login_tbl
 * is written only after the password digest has matched.
 */
#include "sync/TCheckThread.h"

#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "sync/SyncDatabases.h"

namespace vantrel {

namespace {
const QString WrongCredentials = QStringLiteral("Wrong credentials");
}

TCheckThread::TCheckThread(const QString &Vuname, const QString &Vupass, const QString &Vucmp, bool Vupdate,
                           const QString &shownAccount, QObject *parent)
    : QObject(parent),
      Tuname(Vuname),
      Tupass(Vupass),
      Tucmp(Vucmp),
      Tupdate(Vupdate),
      FShownAccount(shownAccount),
      FCentral(TCentralLogin::FromAppSettings()),
      FPort(AppSettings.Port),
      FConfigPath(AppSettings.AppPath + Schemas::ConfigFileName) {}

TCheckThread::~TCheckThread() {
  // The thread's lambda uses this object's members, so they must outlive it.
  if (FThread) FThread->wait();
}

void TCheckThread::Start() {
  // FThread is never cleared, so one object runs one check and a repeated call does nothing.
  if (FThread) return;
  FThread.reset(QThread::create([this] {
    const TCheckResult result = Execute();
    emit CheckDone(result.Verdict, result.Message);
  }));
  FThread->start();
}

TCheckResult TCheckThread::Execute() {
  try {
    return Check();
  } catch (const std::exception &e) {
    return {cvError, QString::fromUtf8(e.what())};
  }
}

TCheckResult TCheckThread::Check() {
  const TCheckResult refused{cvRefused, WrongCredentials};
  std::optional<TCompanyRow> company;
  std::optional<TDbHostRow> host;
  {
    auto central = ConnectCentral(FCentral);
    company = ReadCompany(*central, Tucmp);
    if (!company) return refused;
    host = ReadDbHost(*central, company->cmphost);
  }
  // A missing host row is a directory problem rather than a bad login, so it is reported as an
  // error.
  if (!host)
    return {cvError, QStringLiteral("The company's database host \"%1\" is not in the directory.").arg(company->cmphost)};

  std::optional<QStringList> user;
  {
    auto db = ConnectCompany(*host, FPort, company->cmpdbname);
    user = ReadUserRow(*db, company->cmpdbname, Tuname);
  }
  // Unknown user, a name differing in letter case and a wrong password all
  // give the same answer.
  if (!user) return refused;
  const QString digest = PasswordDigest(Tupass);
  if (digest != user->at(2)) return refused;
  // Columns are picked by position, so the row needs at least 11 of them.
  const QString &umain = user->at(4), &upriv = user->at(5), &udbs = user->at(10);

  auto config = OpenWorkerSqlite(FConfigPath);
  config->InsertData(Schemas::CreateLoginTbl);
  if (!Tupdate) {
    config->InsertData(
        QStringLiteral("Insert into Login_tbl (id, username, password,company,main,priv,db,active)values "
                       "(null,?,?,?,?,?,?,'1') "),
        {Tuname, digest, Tucmp, umain, upriv, udbs});
    return {cvAccepted, {}};
  }
  if (FShownAccount.isEmpty()) return refused;
  // The row is found by its old name: with "ann" shown and "bob" entered, ann's row becomes bob's,
  // keeping its id and active mark.
  config->InsertData(QStringLiteral("update Login_tbl SET username =?, password =?, company =?, main =?, priv =?, "
                                    "db =? where username =?"),
                     {Tuname, digest, Tucmp, umain, upriv, udbs, FShownAccount});
  return {cvAccepted, {}};
}

}  // namespace vantrel
