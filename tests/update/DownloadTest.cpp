// The update check and the verified package download against the simulated
// update server over real HTTP on loopback.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

#include "SimHttp.h"
#include "support/PackageFiles.h"
#include "update/TInstallHandOff.h"
#include "update/TPackageDownload.h"
#include "update/TUpdateCheck.h"

namespace vantrel {
namespace {

using sim::TInstallerFault;
using test::BuildPackage;
using test::RunUntil;
using test::Sha256Of;
using test::TPackageFields;

// Qt's networking and RunUntil() need an application object. It is created once and kept for the
// whole test program, and the arguments are static because QCoreApplication refers to them as long
// as it lives.
void App() {
  static int argc = 1;
  static char name[] = "test_update";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// Each test works in its own temporary folder, with served packages and downloads kept apart so
// that LeftInDownloads() sees only what a transfer left behind. The usual order is Serve(), which
// sets up the server, then Check() or Download(), which read its port through Base().
class UpdateAgainstSim : public testing::Test {
 protected:
  void SetUp() override {
    App();
    ASSERT_TRUE(work.isValid());
    ASSERT_TRUE(QDir().mkpath(Downloads()));
    ASSERT_TRUE(QDir().mkpath(Served()));
  }
  QString Served() const { return work.filePath("served"); }
  QString Downloads() const { return work.filePath("downloads"); }
  QString GoodFileName() const { return "vantrel_1.2.3.4_" + PackageArchitecture() + ".deb"; }

  // An empty installer is enough for tests that only ask for the version. A second call replaces
  // the server, so an address taken from Base() earlier may no longer lead anywhere.
  void Serve(const QString &installer, TInstallerFault fault = TInstallerFault::None,
             const QString &version = "1.2.3.4") {
    sim::TServeOptions o;
    o.updatePath = "upd";
    o.updateVersion = version;
    o.installerPath = installer;
    o.fault = fault;
    server = std::make_unique<sim::TSimHttpServer>(o);
    server->Start();
  }
  // Has no slash at the end, so tests can append a path to it. It reads the running server's port
  // and therefore needs Serve() first.
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1/upd").arg(server->Port()); }

  // Runs one check to its end and returns its result. The second Start() has to be refused while
  // the first check is still pending.
  TUpdateCheckResult Check(const QString &installed = "1.0.0.0") {
    TUpdateCheck check;
    // Empty until Finished arrives, which tells "no answer yet" from a result that reports a
    // failure.
    std::optional<TUpdateCheckResult> result;
    QObject::connect(&check, &TUpdateCheck::Finished, [&](const TUpdateCheckResult &r) { result = r; });
    EXPECT_TRUE(check.Start(Base(), installed));
    EXPECT_FALSE(check.Start(Base(), installed)) << "one check at a time";
    EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
    // After a timeout there is no result; a default one lets the caller's expectations fail
    // instead of reading an empty optional.
    return result.value_or(TUpdateCheckResult{});
  }

  struct TOutcome {
    bool finished = false, ok = false;
    QString path, error;
    int started = 0;
  };
  // Runs one transfer to its end and returns what its signals reported. onProgress gets the
  // running transfer, so a test can act on it midway, for example cancel it. The download object
  // is gone when this returns, so a package that is still there afterwards has outlived it.
  TOutcome Download(const TVersion &version, const std::function<void(TPackageDownload &)> &onProgress = {}) {
    TPackageDownload d;
    TOutcome o;
    QObject::connect(&d, &TPackageDownload::Started, [&] { ++o.started; });
    QObject::connect(&d, &TPackageDownload::Progress, [&] {
      if (onProgress) onProgress(d);
    });
    QObject::connect(&d, &TPackageDownload::Finished, [&](bool ok, const QString &path, const QString &error) {
      // The whole outcome is replaced here, so the count of Started signals seen so far is carried
      // over.
      o = {true, ok, path, error, o.started};
    });
    EXPECT_TRUE(d.Start(Base(), version, Downloads()));
    EXPECT_FALSE(d.Start(Base(), version, Downloads())) << "one transfer at a time";
    EXPECT_TRUE(RunUntil([&] { return o.finished; }));
    return o;
  }
  QStringList LeftInDownloads() const { return QDir(Downloads()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

  QTemporaryDir work;
  std::unique_ptr<sim::TSimHttpServer> server;
};

TEST_F(UpdateAgainstSim, CheckCleansTheServedVersionText) {
  struct TCase {
    QString served, installed;
    bool ok, newer;
    const char *version, *error;
  } cases[] = {
      {"1.2.3.4", "1.0.0.0", true, true, "1.2.3.4", ""},
      {QChar(0xFEFF) + QString("1.2.3.4\r\n"), "1.2.3.4", true, false, "1.2.3.4", ""},
      {"10.0.0.0", "9.9.9.9", true, true, "10.0.0.0", ""},
      {"2.1", "1.0.0.0", false, false, "", "no valid version"},
      {"<html><body>Moved</body></html>", "1.0.0.0", false, false, "", "no valid version"},
      {"", "1.0.0.0", false, false, "", "no valid version"},
      {"1.2.3.4", "", false, false, "", "installed version"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.served.toStdString());
    Serve({}, TInstallerFault::None, c.served);
    const TUpdateCheckResult r = Check(c.installed);
    EXPECT_EQ(r.ok, c.ok) << r.error.toStdString();
    EXPECT_EQ(r.newer, c.newer);
    // A failed check promises no server version, so the text is compared for successes only.
    if (c.ok) {
      EXPECT_EQ(r.server.Text().toStdString(), c.version);
    }
    EXPECT_TRUE(r.error.contains(c.error)) << r.error.toStdString();
  }
}

// Each failure has to end in a Finished signal with a reason, including addresses that cannot be
// requested at all.
TEST_F(UpdateAgainstSim, CheckFailsWithAReason) {
  Serve({});
  const QString good = Base();
  struct TCase {
    QString base;
    const char *error;
  } cases[] = {
      {good + "/elsewhere", "status 404"},
      {"", "no update address"},
      {"ftp://127.0.0.1/upd", "not an http"},
  };
  for (const TCase &c : cases) {
    TUpdateCheck check;
    std::optional<TUpdateCheckResult> r;
    // Connected before Start(), so the result is caught even if an unusable address is reported at
    // once.
    QObject::connect(&check, &TUpdateCheck::Finished, [&](const TUpdateCheckResult &x) { r = x; });
    check.Start(c.base, "1.0.0.0");
    ASSERT_TRUE(RunUntil([&] { return r.has_value(); }));
    EXPECT_FALSE(r->ok);
    EXPECT_TRUE(r->error.contains(c.error)) << r->error.toStdString();
  }
  // A server that accepts and never answers: the check gives up.
  QTcpServer silent;
  // Listening is enough for the system to complete the connection. Nobody reads the request, so
  // the check's own timeout has to end the wait.
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  TUpdateCheck check;
  // Short, so that the check gives up well before the test would have to.
  check.SetTimeout(300);
  std::optional<TUpdateCheckResult> r;
  QObject::connect(&check, &TUpdateCheck::Finished, [&](const TUpdateCheckResult &x) { r = x; });
  check.Start(QStringLiteral("http://127.0.0.1:%1/upd").arg(silent.serverPort()), "1.0.0.0");
  ASSERT_TRUE(RunUntil([&] { return r.has_value(); }));
  EXPECT_TRUE(r->error.contains("did not answer")) << r->error.toStdString();
}

// The whole way: check, download, verify, hand to a recording install command.
TEST_F(UpdateAgainstSim, GoodPackageReachesTheInstallCommand) {
  const QString package = BuildPackage(Served(), {}, GoodFileName());
  // The mark and the line break must not reach the later steps: the cleaned version from the check
  // selects the package to download.
  Serve(package, TInstallerFault::None, QChar(0xFEFF) + QString("1.2.3.4\n"));
  const TUpdateCheckResult check = Check();
  ASSERT_TRUE(check.ok) << check.error.toStdString();
  ASSERT_TRUE(check.newer);
  const TOutcome o = Download(check.server);
  ASSERT_TRUE(o.ok) << o.error.toStdString();
  EXPECT_EQ(o.started, 1);
  EXPECT_EQ(QFileInfo(o.path).fileName(), GoodFileName());
  EXPECT_EQ(Sha256Of(o.path), Sha256Of(package));

  const QString recorded = work.filePath("recorded.deb");
  QString why;
  // The recording command copies the package to a known place, so its arrival can be observed
  // without installing anything.
  ASSERT_TRUE(HandOverPackage(test::RecordingInstallCommand(work.path(), recorded), o.path, &why)) << why.toStdString();
  // The command runs as a separate process, so success of the hand-over does not yet mean that the
  // copy exists.
  ASSERT_TRUE(RunUntil([&] { return QFileInfo::exists(recorded); }));
  // Asks the server object directly for the digest file. A SHA-256 digest in hex is 64 characters,
  // so left(64) drops whatever follows it.
  const QByteArray served = server->Answer("/upd/1.2.3.4/64/" + GoodFileName().toUtf8() + ".sha256", 0).body.left(64);
  EXPECT_EQ(Sha256Of(recorded), served);
  // The package stays for the installer until the system is done with it.
  EXPECT_TRUE(QFileInfo::exists(o.path));
  QDir(QFileInfo(o.path).absolutePath()).removeRecursively();
}

// The cases follow the transfer from the server's answer through length and digest to the
// package's own fields. In the last three the digest matches the file, so only the comparison of
// name, version and architecture can refuse it.
TEST_F(UpdateAgainstSim, NothingUnverifiedIsHandedOn) {
  struct TCase {
    const char *what;
    TInstallerFault fault;
    TPackageFields fields;
    const char *version;  // asked for
    const char *error;
    int contents = 0;  // 1: an empty file, 2: not a package
  } cases[] = {
      {"unknown version", TInstallerFault::None, {}, "1.2.3.5", "status 404"},
      {"status 500", TInstallerFault::Status500, {}, "1.2.3.4", "status 500"},
      {"truncated", TInstallerFault::Truncated, {}, "1.2.3.4", "incomplete"},
      {"wrong digest", TInstallerFault::WrongDigest, {}, "1.2.3.4", "SHA-256"},
      {"missing digest", TInstallerFault::NoDigest, {}, "1.2.3.4", "digest is missing"},
      {"no length", TInstallerFault::NoLength, {}, "1.2.3.4", "Content-Length"},
      {"empty file", TInstallerFault::None, {}, "1.2.3.4", "empty package", 1},
      {"not a package", TInstallerFault::None, {}, "1.2.3.4", "not a Debian package", 2},
      {"other package", TInstallerFault::None, {"vantrel-tools", "1.2.3.4", ""}, "1.2.3.4", "package is"},
      {"other version", TInstallerFault::None, {"vantrel", "1.2.3.3", ""}, "1.2.3.4", "version is"},
      {"other architecture", TInstallerFault::None, {"vantrel", "1.2.3.4", "s390x"}, "1.2.3.4", "architecture is"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.what);
    // The package has the same file name in each case, so each gets a folder of its own.
    const QString dir = Served() + "/" + c.what;
    QDir().mkpath(dir);
    QString package = dir + "/" + GoodFileName();
    if (c.contents == 0) {
      package = BuildPackage(dir, c.fields, GoodFileName());
    } else {
      QFile f(package);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      // Large enough not to be refused as empty and served with a matching digest, so the refusal
      // has to come from the content.
      if (c.contents == 2) f.write(QByteArray(5000, 'x'));
    }
    Serve(package, c.fault);
    const TOutcome o = Download(*ParseVersionText(QString(c.version)));
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.path.isEmpty());
    EXPECT_TRUE(o.error.contains(c.error)) << o.error.toStdString();
    // Checked after each case, so remains of one refusal can't be blamed on a later one.
    EXPECT_EQ(LeftInDownloads(), QStringList()) << "the temporary folder is gone";
  }
}

// Slow serving leaves time for a progress report before the transfer is complete; the first report
// triggers the cancel.
TEST_F(UpdateAgainstSim, CancelDuringASlowTransferLeavesNothing) {
  Serve(BuildPackage(Served(), {}, GoodFileName()), TInstallerFault::Slow);
  qint64 cancelledAt = -1;
  const TOutcome o = Download(*ParseVersionText(QString("1.2.3.4")), [&](TPackageDownload &d) {
    // Progress may be reported more than once, but Cancel() is to be called a single time.
    if (cancelledAt < 0) {
      cancelledAt = 1;
      d.Cancel();
    }
  });
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.error, "cancelled");
  EXPECT_EQ(o.started, 1);
  EXPECT_EQ(LeftInDownloads(), QStringList());
}

TEST_F(UpdateAgainstSim, DestroyingARunningTransferRemovesItsFolder) {
  Serve(BuildPackage(Served(), {}, GoodFileName()), TInstallerFault::Slow);
  {
    // The inner block ends the object's life while the transfer is still running, so its
    // destructor has to do the cleaning up.
    TPackageDownload d;
    bool started = false;
    QObject::connect(&d, &TPackageDownload::Started, [&] { started = true; });
    d.Start(Base(), *ParseVersionText(QString("1.2.3.4")), Downloads());
    ASSERT_TRUE(RunUntil([&] { return started; }));
    // Proves that a temporary folder existed, without which the empty listing below would mean
    // nothing.
    EXPECT_EQ(LeftInDownloads().size(), 1);
  }
  EXPECT_EQ(LeftInDownloads(), QStringList());
}

}  // namespace
}  // namespace vantrel
