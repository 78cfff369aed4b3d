// The sign-in check against the fake service: verdicts, the stored row, and
// the error verdict that keeps a caller from waiting forever.
#include <QEventLoop>

#include "storage/TConfigDatabase.h"
#include "sync/SyncTestBase.h"
#include "sync/TCheckThread.h"

namespace vantrel::test {
namespace {

// Each test starts from the base's fake service and program home, so accounts stored by one check
// are there for the next one in the same test.
class AccountCheckTest : public TSyncTestBase {
 protected:
  // Runs the check on its own thread and waits for its signal.
  TCheckResult Check(const QString &user, const QString &password, const QString &company, bool update = false,
                     const QString &shown = {}) {
    TCheckThread check(user, password, company, update, shown);
    TCheckResult result;
    QEventLoop loop;
    // With the loop as context the handler runs on the test's thread. The signal is queued there,
    // so a verdict given before exec is entered is not lost; connecting after Start could miss it.
    QObject::connect(&check, &TCheckThread::CheckDone, &loop, [&](int v, const QString &m) {
      result = {v, m};
      loop.quit();
    });
    check.Start();
    loop.exec();
    return result;
  }
  // Opens the configuration database anew for each question, so the answer is what the check has
  // written to disk.
  std::optional<TStoredAccount> Stored(const QString &name) {
    return TConfigDatabase(TConfigDatabase::FileNameIn(Home->Path())).Account(name);
  }
};

TEST_F(AccountCheckTest, VerdictsForAddMode) {
  struct Case {
    const char *what;
    QString user, password, company;
    int verdict;
  };
  const Case cases[] = {
      {"right credentials", "user3", "pw3", Service->CompanyName(), cvAccepted},
      {"wrong password", "user2", "pw3", Service->CompanyName(), cvRefused},
      {"user name differing in case", "USER2", "pw2", Service->CompanyName(), cvRefused},
      {"unknown user", "nobody", "pw2", Service->CompanyName(), cvRefused},
      {"unknown company", "user2", "pw2", "No such company", cvRefused},
      {"company name with a quote typed without it", "user2", "pw2", "Fleet Ltd", cvRefused},
  };
  // Only user3 is accepted, and no refused case uses that name, so looking for a stored row after
  // each case shows that a refusal writes nothing.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const TCheckResult r = Check(c.user, c.password, c.company);
    EXPECT_EQ(r.Verdict, c.verdict) << r.Message.toStdString();
    EXPECT_EQ(Stored(c.user).has_value(), c.verdict == cvAccepted);
    if (c.verdict == cvRefused) {
      EXPECT_EQ(r.Message, "Wrong credentials");
    }
  }
  const auto row = Stored("user3");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->password, PasswordDigest("pw3"));  // the digest, never the typed text
  EXPECT_NE(row->password, "pw3");
  EXPECT_EQ(row->company, Service->CompanyName());
  // These values come from the service, not from what was typed; the row has to carry them for
  // later work on the account's database.
  EXPECT_EQ(row->main, "2");
  EXPECT_EQ(row->priv, "3");
  EXPECT_EQ(row->db, Service->Udbs("3"));
  EXPECT_TRUE(row->active);
}

TEST_F(AccountCheckTest, UpdateModeReplacesTheShownAccountOnly) {
  ASSERT_EQ(Check("user3", "pw3", Service->CompanyName()).Verdict, cvAccepted);
  // The same credentials are accepted two lines on, so this refusal comes from the missing shown
  // account alone.
  EXPECT_EQ(Check("user4", "pw4", Service->CompanyName(), true, {}).Verdict, cvRefused);  // none shown
  const TCheckResult r = Check("user4", "pw4", Service->CompanyName(), true, "user3");
  EXPECT_EQ(r.Verdict, cvAccepted);
  // The row of the shown account is gone and user4 has taken its place.
  EXPECT_FALSE(Stored("user3"));
  const auto row = Stored("user4");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->priv, "4");
  EXPECT_EQ(row->db, Service->Udbs("4"));
}

TEST_F(AccountCheckTest, FailuresInsideTheCheckGiveAnErrorVerdict) {
  // A company whose database host is not in the directory.
  Service->Central("INSERT INTO cmps VALUES ('Hostless','9',?,'1','')", {Service->CmpDbName()});
  // The credentials are never reached as a verdict: the message has to name host 9, which the
  // company's row points to.
  TCheckResult r = Check("user2", "pw2", "Hostless");
  EXPECT_EQ(r.Verdict, cvError);
  EXPECT_TRUE(r.Message.contains("9")) << r.Message.toStdString();
  // A central directory that cannot be reached.
  AppSettings.Server = "127.0.0.1:1";
  // Nothing is expected to listen on port 1, so connecting fails and the check must still signal.
  r = Check("user2", "pw2", Service->CompanyName());
  EXPECT_EQ(r.Verdict, cvError);
  EXPECT_EQ(r.Message, "May be no internet connection.");
  // Neither of the two failed checks may leave a row behind.
  EXPECT_FALSE(Stored("user2"));
}

}  // namespace
}  // namespace vantrel::test
