// "vantrel-cli update check" and "update download --to DIR" against the
// simulated update server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "SimHttp.h"
#include "storage/TSettingsFile.h"
#include "support/PackageFiles.h"
#include "update/TVersionText.h"

namespace vantrel {
namespace {

struct TRun {
  // Stays -1 when the command crashed or was killed, so such a run can't match an expected exit
  // code.
  int code = -1;
  QString out, err;
};

class CliUpdate : public testing::Test {
 protected:
  // Without the built command the tests are skipped, not failed. Each test gets its own home,
  // served and target folders and a freshly built package for Serve() to offer.
  void SetUp() override {
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    // The first test creates it and later ones reuse it.
    static int argc = 1;
    static char name[] = "test_update";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    // The command is expected one folder above this test program: /b/tests/test_update gives
    // /b/tests/../vantrel-cli.
    cli = QFileInfo("/proc/self/exe").canonicalPath() + "/../vantrel-cli";
    if (!QFileInfo::exists(cli)) GTEST_SKIP() << "vantrel-cli not built";
    ASSERT_TRUE(home.isValid() && served.isValid() && target.isValid());
    package = test::BuildPackage(served.path(), {}, "vantrel_1.2.3.4_" + PackageArchitecture() + ".deb");
  }
  // Replaces a running server and writes the new port into the settings under home, which Run()
  // passes to the command. Call it before Run(), and again whenever the version or the fault
  // changes.
  void Serve(sim::TInstallerFault fault, const QString &version = "1.2.3.4") {
    sim::TServeOptions o;
    o.updatePath = "upd";
    o.updateVersion = version;
    o.installerPath = package;
    o.fault = fault;
    server = std::make_unique<sim::TSimHttpServer>(o);
    server->Start();
    TSettingsFile(TSettingsFile::FileNameIn(home.path() + "/"))
        .SetUpdateUrl(QStringLiteral("http://127.0.0.1:%1/upd/").arg(server->Port()));
  }
  // The simulated server answers from this process's event loop while the command runs.
  TRun Run(const QStringList &args) {
    QProcess p;
    p.start(cli, QStringList{"--home", home.path()} + args);
    // Waits by running the event loop; QProcess::waitForFinished() would block it, and the server
    // could not answer the command.
    EXPECT_TRUE(test::RunUntil([&] { return p.state() == QProcess::NotRunning; }));
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }
  QStringList InTarget() const { return QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

  QString cli, package;
  QTemporaryDir home, served, target;
  std::unique_ptr<sim::TSimHttpServer> server;
};

TEST_F(CliUpdate, CheckSaysWhatTheServerOffers) {
  struct TCase {
    QString offered;
    int code;
    const char *out, *err;
  } cases[] = {
      {"1.2.3.4\n", 0, "new version 1.2.3.4\n", ""},
      {"0.9.0.0", 0, "up to date\n", ""},
      {"<html>", 3, "", "could not check for updates: the update server sent no valid version"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.offered.toStdString());
    Serve(sim::TInstallerFault::None, c.offered);
    const TRun r = Run({"update", "check"});
    EXPECT_EQ(r.code, c.code) << r.err.toStdString();
    EXPECT_EQ(r.out, c.out);
    EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
  }
  // The check counts even when it fails.
  EXPECT_TRUE(TSettingsFile(TSettingsFile::FileNameIn(home.path() + "/")).HasLastCheck());
}

TEST_F(CliUpdate, DownloadPlacesOnlyAVerifiedPackage) {
  Serve(sim::TInstallerFault::None);
  TRun r = Run({"update", "download", "--to", target.path()});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QString placed = QDir(target.path()).filePath(QFileInfo(package).fileName());
  EXPECT_EQ(r.out, placed + "\n");
  EXPECT_EQ(InTarget(), QStringList{QFileInfo(package).fileName()});
  EXPECT_EQ(test::Sha256Of(placed), test::Sha256Of(package));
  // Never overwritten: a second download of the same package is refused and leaves the first.
  r = Run({"update", "download", "--to", target.path()});
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(InTarget(), QStringList{QFileInfo(package).fileName()});
  // The loop below expects an empty folder after each refusal, so the accepted package has to go
  // first.
  QFile::remove(placed);

  for (auto fault : {sim::TInstallerFault::WrongDigest, sim::TInstallerFault::Truncated}) {
    Serve(fault);
    r = Run({"update", "download", "--to", target.path()});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(r.err.contains("not accepted")) << r.err.toStdString();
    EXPECT_EQ(InTarget(), QStringList()) << "nothing left in DIR";
  }
  // Code 1 marks a wrong command line, here a missing --to; a target folder that does not exist
  // counts as a failed download, code 3.
  EXPECT_EQ(Run({"update", "download"}).code, 1);
  EXPECT_EQ(Run({"update", "download", "--to", target.path() + "/missing"}).code, 3);
}

}  // namespace
}  // namespace vantrel
