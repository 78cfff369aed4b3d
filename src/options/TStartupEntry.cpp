/*
 * Keeps the log-in entry in step with the run-on-startup option by writing or deleting one desktop
 * file. All the functions get its location from StartupEntryPath, so writing and removing act on
 * the same file.
 */
#include "options/TStartupEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace vantrel {

QString StartupEntryPath() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as if it were unset.
  if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + "/.config";
  return config + "/autostart/VOD.desktop";
}

QString DesktopExecValue(const QString &executablePath) {
  // Inside a quoted Exec argument ", `, $ and \ take a backslash; "%" is
  // doubled because it starts field codes. The value itself is a desktop
  // entry string, so every backslash is then written twice.
  static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  QString exec;
  bool quote = false;
  for (const QChar c : executablePath) {
    if (reserved.contains(c)) quote = true;
    if (c == '"' || c == '`' || c == '$' || c == '\\') exec += '\\';
    if (c == '%') exec += '%';
    exec += c;
  }
  if (quote) exec = '"' + exec + '"';
  // This second escaping must follow the first and precede the control characters, whose own
  // backslashes must stay single. For /opt/a$b the loop and the quoting give "/opt/a\$b", and this
  // line turns it into "/opt/a\\$b".
  exec.replace('\\', QStringLiteral("\\\\"));
  exec.replace('\n', QStringLiteral("\\n")).replace('\t', QStringLiteral("\\t")).replace('\r', QStringLiteral("\\r"));
  return exec;
}

bool WriteStartupEntry(const QString &executablePath) {
  const QString path = StartupEntryPath();
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  // QSaveFile replaces the old entry only in commit(), which also returns false after a failed
  // write, so the result of write() needs no check of its own.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  const QString text = QStringLiteral(
                           "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Vantrel Fleet Management Reports\n"
                           "Exec=%1\n"
                           "Terminal=false\n"
                           "X-GNOME-Autostart-enabled=true\n")
                           .arg(DesktopExecValue(executablePath));
  file.write(text.toUtf8());
  return file.commit();
}

bool RemoveStartupEntry() {
  const QString path = StartupEntryPath();
  return !QFileInfo::exists(path) || QFile::remove(path);
}

bool ApplyStartupEntry(bool runOnStartup, const QString &executablePath) {
  return runOnStartup ? WriteStartupEntry(executablePath) : RemoveStartupEntry();
}

}  // namespace vantrel
