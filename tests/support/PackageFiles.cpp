/*
 * Builds real packages by laying out a folder tree and handing it to dpkg-deb, and gives update
 * tests what they need around one: a digest to announce, an install command that leaves evidence,
 * and a bounded wait on the event loop.
 */
#include "support/PackageFiles.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include "update/TVersionText.h"

namespace vantrel::test {

QString BuildPackage(const QString &dir, const TPackageFields &fields, const QString &fileName) {
  const QString arch = fields.arch.isEmpty() ? PackageArchitecture() : fields.arch;
  const QString root = dir + "/root-" + fields.name + fields.version + arch;
  QDir().mkpath(root + "/DEBIAN");
  QDir().mkpath(root + "/usr/share/doc/" + fields.name);
  QFile control(root + "/DEBIAN/control");
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
  // the function goes on after a failure.
  EXPECT_TRUE(control.open(QIODevice::WriteOnly));
  control.write(QStringLiteral("Package: %1\nVersion: %2\nArchitecture: %3\nMaintainer: Tests <t@example.org>\n"
                               "Description: package for the update tests\n")
                    .arg(fields.name, fields.version, arch)
                    .toUtf8());
  control.close();
  QFile data(root + "/usr/share/doc/" + fields.name + "/noise");
  EXPECT_TRUE(data.open(QIODevice::WriteOnly));
  QByteArray noise = "seed";
  // Each block is the digest of the one before it, giving 1000 x 32 = 32000 bytes that gzip cannot
  // shrink, yet are the same in every build.
  for (int i = 0; i < 1000; ++i) data.write(noise = QCryptographicHash::hash(noise, QCryptographicHash::Sha256));
  data.close();
  const QString out = dir + "/" + fileName;
  QProcess p;
  p.start("dpkg-deb", {"--root-owner-group", "-Zgzip", "--build", root, out});
  EXPECT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0) << p.readAllStandardError().toStdString();
  QDir(root).removeRecursively();
  return out;
}

QByteArray Sha256Of(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(&f);
  return h.result().toHex();
}

QString RecordingInstallCommand(const QString &dir, const QString &recorded) {
  QFile script(dir + "/record-install.sh");
  EXPECT_TRUE(script.open(QIODevice::WriteOnly));
  // Copying under another name and renaming at the end means a test that sees the recorded file
  // sees all of it.
  script.write("cp \"$1\" \"$2.part\" && mv \"$2.part\" \"$2\"\n");
  return QStringLiteral("sh \"%1\" {file} \"%2\"").arg(script.fileName(), recorded);
}

bool RunUntil(const std::function<bool()> &done, int limitMs) {
  QEventLoop loop;
  QTimer poll, limit;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  poll.start(5);
  limit.start(limitMs);
  // The condition is checked before the loop is entered, so one that already holds returns without
  // waiting for the first poll.
  if (!done()) loop.exec();
  return done();
}

}  // namespace vantrel::test
