// The update window and the download window, driven through their controls
// against the simulated update server.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "SimHttp.h"
#include "options/TOptionsHooks.h"
#include "storage/SharedModel.h"
#include "storage/TSettingsFile.h"
#include "support/PackageFiles.h"
#include "update/TVersionText.h"
#include "update/forms/TDownloaderForm.h"
#include "update/forms/TUpdaterForm.h"

namespace vantrel {
namespace {

using sim::TInstallerFault;
using test::RunUntil;

// The fixture runs both windows against a server inside the test, with settings and packages in
// temporary folders. The windows' signals fill handedOver and checks, and the tests wait on these
// while events keep running. Serve must come before a check or a download, because it writes the
// server's address to the settings.
class UpdateForms : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home.isValid() && served.isValid());
    // Settings() opens the file in this same folder, so what a test writes there is what the
    // windows work with.
    AppSettings.AppPath = home.path() + "/";
    package = test::BuildPackage(served.path(), {}, "vantrel_1.2.3.4_" + PackageArchitecture() + ".deb");
    recorded = home.filePath("recorded.deb");
    // Takes the place of a real installation: the command leaves the package it was given at
    // recorded, where the tests compare digests.
    Settings().SetInstallCommand(test::RecordingInstallCommand(home.path(), recorded));
    downloader = std::make_unique<TDownloaderForm>();
    updater = std::make_unique<TUpdaterForm>(downloader.get());
    QObject::connect(downloader.get(), &TDownloaderForm::PackageHandedOver,
                     [this](const QString &p) { handedOver = p; });
    QObject::connect(updater.get(), &TUpdaterForm::CheckDone, [this] { ++checks; });
  }
  void TearDown() override {
    // The updater was given a pointer to the downloader, so it has to go first.
    updater.reset();
    downloader.reset();
    AppSettings.AppPath.clear();
  }
  // Each call makes a new object, so a test does not look at values it read before the windows
  // changed them.
  TSettingsFile Settings() const { return TSettingsFile(TSettingsFile::FileNameIn(home.path() + "/")); }
  void Serve(TInstallerFault fault = TInstallerFault::None, const QString &version = "1.2.3.4",
             const QString &path = "upd") {
    sim::TServeOptions o;
    // The server's path is fixed, while the address in the settings ends in the path argument.
    // With "elsewhere" the check therefore asks for something the server does not offer and gets a
    // 404.
    o.updatePath = "upd";
    o.updateVersion = version;
    o.installerPath = package;
    o.fault = fault;
    // A second call replaces the running server. The port is read after Start, and the settings
    // are written again to match it.
    server = std::make_unique<sim::TSimHttpServer>(o);
    server->Start();
    Settings().SetUpdateUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(server->Port()).arg(path));
  }
  // checks keeps adding up during a test, so a later wait needs a higher count: after one finished
  // check, WaitForCheck(2) waits for the next.
  bool WaitForCheck(int count = 1) {
    return RunUntil([&] { return checks >= count; });
  }
  // Under Xvfb with VANTREL_SCREENSHOTS set, the windows are also saved as pictures to look at.
  void Picture(QWidget *w, const char *name) {
    const QString dir = qEnvironmentVariable("VANTREL_SCREENSHOTS");
    if (!dir.isEmpty()) w->grab().save(dir + "/" + name + ".png");
  }

  QTemporaryDir home, served;
  QString package, recorded, handedOver;
  int checks = 0;
  std::unique_ptr<sim::TSimHttpServer> server;
  std::unique_ptr<TDownloaderForm> downloader;
  std::unique_ptr<TUpdaterForm> updater;
};

TEST_F(UpdateForms, ManualCheckDownloadsAndHandsOver) {
  Serve();
  // Showing the window is what starts the manual check; no button is pressed.
  updater->show();
  ASSERT_TRUE(WaitForCheck());
  EXPECT_EQ(updater->lblCurrentVersion->text(), "Current version: " VANTREL_VERSION ".");
  EXPECT_EQ(updater->lblVersao->text(), "A new version is available: 1.2.3.4.");
  ASSERT_TRUE(updater->DownloadBtn->isVisible());
  EXPECT_TRUE(Settings().HasLastCheck());
  Picture(updater.get(), "update-window");

  updater->DownloadBtn->click();
  EXPECT_FALSE(updater->isVisible());
  EXPECT_TRUE(downloader->isVisible());
  ASSERT_TRUE(RunUntil([&] { return !handedOver.isEmpty(); }));
  EXPECT_EQ(downloader->DownloadProgressBar->value(), 100);
  EXPECT_FALSE(downloader->isVisible());
  // The handover signal can arrive before the install command has done its work, so its file is
  // awaited separately.
  ASSERT_TRUE(RunUntil([&] { return QFileInfo::exists(recorded); }));
  EXPECT_EQ(test::Sha256Of(recorded), test::Sha256Of(package));
  // A package that was handed over keeps its folder, unlike a cancelled download, so the test
  // removes it.
  QDir(QFileInfo(handedOver).absolutePath()).removeRecursively();
}

// The demo's update as ./run offers it: the build's own package, packed as
// the version the simulator offers by default, reaches the install command.
TEST_F(UpdateForms, TheDemosPackageIsOfferedAsTheNextVersionAndHandedOver) {
  package = QStringLiteral(VANTREL_DEMO_UPDATE);
  ASSERT_TRUE(QFileInfo::exists(package)) << "the demo_update target makes it";
  // Serve takes package as it stands at the call, so the demo's package had to be set first.
  Serve(TInstallerFault::None, sim::NextVersion());
  updater->show();
  ASSERT_TRUE(WaitForCheck());
  EXPECT_EQ(updater->lblVersao->text(), "A new version is available: " + sim::NextVersion() + ".");
  ASSERT_TRUE(updater->DownloadBtn->isVisible());
  updater->DownloadBtn->click();
  ASSERT_TRUE(RunUntil([&] { return !handedOver.isEmpty(); }));
  ASSERT_TRUE(RunUntil([&] { return QFileInfo::exists(recorded); }));
  EXPECT_EQ(test::Sha256Of(recorded), test::Sha256Of(package));
  // The install command sees the package under the name it was served with, not a temporary one.
  EXPECT_EQ(QFileInfo(handedOver).fileName(), QFileInfo(package).fileName());
  QDir(QFileInfo(handedOver).absolutePath()).removeRecursively();
}

TEST_F(UpdateForms, ManualCheckSaysWhyItFailed) {
  Serve(TInstallerFault::None, "1.2.3.4", "elsewhere");
  updater->show();
  ASSERT_TRUE(WaitForCheck());
  EXPECT_TRUE(updater->lblVersao->text().startsWith("Could not check for updates: "))
      << updater->lblVersao->text().toStdString();
  EXPECT_TRUE(updater->lblVersao->text().contains("404"));
  EXPECT_FALSE(updater->DownloadBtn->isVisible());
}

TEST_F(UpdateForms, AutomaticCheckShowsTheWindowOnlyForANewVersion) {
  // The four cases are a version that is not newer, which ends quietly without failing; a 404; an
  // answer that is no version; and a newer version, the only one that brings up the window.
  struct TCase {
    const char *offered, *path;
    bool shown, failed;
  } cases[] = {{"0.9.0.0", "upd", false, false},
               {"1.2.3.4", "elsewhere", false, true},
               {"<html>", "upd", false, true},
               {"1.2.3.4", "upd", true, false}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.offered + std::string(" ") + c.path);
    // The window and its text are reset so that a result left by the case before cannot pass for
    // this one's.
    updater->hide();
    updater->lblVersao->clear();
    Serve(TInstallerFault::None, c.offered, c.path);
    const int before = checks;
    // What the options window emits when the automatic check is due.
    QObject::connect(&TOptionsHooks::Instance(), &TOptionsHooks::updateCheckRequested, updater.get(),
                     &TUpdaterForm::CheckAutomatically, Qt::UniqueConnection);
    // The connection is requested again on every pass. Being unique, it stays a single one;
    // otherwise the fourth signal would start four checks.
    emit TOptionsHooks::Instance().updateCheckRequested();
    ASSERT_TRUE(WaitForCheck(before + 1));
    // Gives the shown window a chance to handle its events, so that a second check started by
    // showing it would be noticed below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(updater->CheckRunning()) << "showing the window for a new version runs no second check";
    EXPECT_EQ(checks, before + 1);
    EXPECT_EQ(updater->isVisible(), c.shown);
    if (c.failed) {
      EXPECT_TRUE(updater->lblVersao->text().isEmpty()) << "a failed automatic check is silent";
    }
  }
  // The hooks object is shared by the whole process and outlives this updater, so the test drops
  // the connection it made.
  QObject::disconnect(&TOptionsHooks::Instance(), nullptr, updater.get(), nullptr);
}

TEST_F(UpdateForms, FailedDownloadIsShownAndNothingHandedOn) {
  Serve(TInstallerFault::WrongDigest);
  // Calls the download window directly, without a check first. The parsed version is dereferenced
  // unchecked, so the text has to be a valid version.
  downloader->Download(Settings().UpdateUrl(), *ParseVersionText(QString("1.2.3.4")));
  ASSERT_TRUE(RunUntil([&] { return downloader->ErrorBox != nullptr; }));
  EXPECT_TRUE(downloader->ErrorBox->text().contains("SHA-256")) << downloader->ErrorBox->text().toStdString();
  EXPECT_TRUE(handedOver.isEmpty());
  EXPECT_FALSE(downloader->isVisible());
}

TEST_F(UpdateForms, CloseCancelsASlowDownload) {
  Serve(TInstallerFault::Slow);
  downloader->Download(Settings().UpdateUrl(), *ParseVersionText(QString("1.2.3.4")));
  // Progress above 0 means that the download is under way and has a file on disk to clean up.
  ASSERT_TRUE(RunUntil([&] { return downloader->DownloadProgressBar->value() > 0; }));
  const QString file = downloader->FileNameLabel->text();
  EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
  EXPECT_FALSE(downloader->findChild<QLabel *>("SpeedDownload")->text().isEmpty());
  Picture(downloader.get(), "download-window");
  downloader->CloseButton->click();
  EXPECT_FALSE(downloader->Downloading());
  EXPECT_FALSE(downloader->isVisible());
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath())) << "its temporary folder is gone";
  // Cancelling is not a failure, so no error box appears.
  EXPECT_EQ(downloader->ErrorBox, nullptr);
  EXPECT_TRUE(handedOver.isEmpty());
}

// Screen readers name every control of both windows (a button by its caption,
// a value field by its own accessible name).
TEST_F(UpdateForms, EveryControlHasAnAccessibleName) {
  // The element type is spelled out because the two pointers have different types, from which no
  // common list type can be deduced.
  for (QWidget *root : std::initializer_list<QWidget *>{updater.get(), downloader.get()})
    for (QWidget *w : root->findChildren<QWidget *>()) {
      // Plain containers and other helper widgets are passed over; only buttons, progress bars and
      // labels are held to the rule.
      if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QProgressBar *>(w) && !qobject_cast<QLabel *>(w))
        continue;
      QAccessibleInterface *a = QAccessible::queryAccessibleInterface(w);
      ASSERT_NE(a, nullptr);
      EXPECT_FALSE(a->text(QAccessible::Name).isEmpty())
          << root->metaObject()->className() << " " << w->objectName().toStdString() << " "
          << w->metaObject()->className();
    }
}

}  // namespace
}  // namespace vantrel
