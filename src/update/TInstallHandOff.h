#pragma once
// Hands a verified package to the system through [update] InstallCommand
// ("xdg-open {file}" by default). The command is split into a program and its
// arguments (no shell); "{file}" inside any argument becomes the package
// path. The package itself is never run: a command whose program is the
// package is refused.
#include <QString>
#include <QStringList>

namespace vantrel {

struct TInstallCommandLine {
  QString program;
  QStringList arguments;
};

// The command line for a package, or an empty program (why says why).
TInstallCommandLine InstallCommandLine(const QString &commandTemplate, const QString &packagePath, QString *why);

// Starts the command detached. False (why says why) when it cannot be started.
bool HandOverPackage(const QString &commandTemplate, const QString &packagePath, QString *why);

}  // namespace vantrel
