/*
 * Turns the configured command into a program with arguments and starts it for a finished package.
 * HandOverPackage relies on InstallCommandLine for the splitting and the refusals, and an empty
 * program is the sign that why already holds the reason.
 */
#include "update/TInstallHandOff.h"

#include <QFileInfo>
#include <QProcess>

namespace vantrel {

TInstallCommandLine InstallCommandLine(const QString &commandTemplate, const QString &packagePath, QString *why) {
  QStringList parts = QProcess::splitCommand(commandTemplate);
  if (parts.isEmpty()) {
    if (why) *why = QStringLiteral("the install command is empty");
    return {};
  }
  TInstallCommandLine line;
  line.program = parts.takeFirst();
  // canonicalFilePath resolves symbolic links, so a link to the package is caught too. It is empty
  // for a path that does not exist, hence the isEmpty test before comparing.
  const QString program = QFileInfo(line.program).canonicalFilePath();
  const bool runsPackage = line.program.contains(QStringLiteral("{file}")) ||
                           (!program.isEmpty() && program == QFileInfo(packagePath).canonicalFilePath());
  if (runsPackage) {
    if (why) *why = QStringLiteral("the install command would run the package itself: %1").arg(commandTemplate);
    return {};
  }
  // Replaced after splitting, so a path with spaces stays one argument.
  for (QString &argument : parts) argument.replace(QStringLiteral("{file}"), packagePath);
  line.arguments = parts;
  return line;
}

bool HandOverPackage(const QString &commandTemplate, const QString &packagePath, QString *why) {
  const TInstallCommandLine line = InstallCommandLine(commandTemplate, packagePath, why);
  if (line.program.isEmpty()) return false;
  if (!QProcess::startDetached(line.program, line.arguments)) {
    if (why) *why = QStringLiteral("the install command could not be started: %1").arg(line.program);
    return false;
  }
  return true;
}

}  // namespace vantrel
