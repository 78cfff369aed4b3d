#pragma once
// Small real Debian packages for the update tests, and helpers around them.
#include <QByteArray>
#include <QString>
#include <functional>

namespace vantrel::test {

struct TPackageFields {
  QString name = "vantrel", version = "1.2.3.4", arch;  // arch empty: this build's
};

// Builds a package with dpkg-deb into dir/fileName and returns its path. Its
// content does not compress, so a slow transfer takes many pieces.
QString BuildPackage(const QString &dir, const TPackageFields &fields, const QString &fileName);

QByteArray Sha256Of(const QString &path);

// An InstallCommand that records the package it is given: a copy appears at
// recorded once complete. The script is written into dir.
QString RecordingInstallCommand(const QString &dir, const QString &recorded);

// Runs the event loop until done() holds or limitMs pass; a hung transfer
// fails its test instead of blocking it. Returns done().
bool RunUntil(const std::function<bool()> &done, int limitMs = 30000);

}  // namespace vantrel::test
