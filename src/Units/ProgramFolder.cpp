/*
 * Chooses the folder the program works in and fills it from the shipped files.
 * ResolveProgramFolder takes the first choice that applies, creates the folder and passes it to
 * SeedProgramFolder, which asks SharedFilesFolder where to copy from. Seeding runs on every
 * resolve, so files already there must be left alone.
 */
#include "Units/ProgramFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>

namespace vantrel {

QString SharedFilesFolder(const QString &executableDir) {
  const QString env = qEnvironmentVariable("VANTREL_SHARE");
  if (!env.isEmpty() && QDir(env).exists()) return QDir(env).absolutePath();
  for (const QString &candidate : {executableDir + "/share/vantrel", executableDir + "/../share/vantrel"})
    if (QDir(candidate).exists()) return QDir(candidate).absolutePath();
  return {};
}

void SeedProgramFolder(const QString &folder, const QString &executableDir) {
  const QString source = SharedFilesFolder(executableDir);
  // With no shipped folder, or when the folder is its own source, there is nothing to copy.
  if (source.isEmpty() || QDir(source) == QDir(folder)) return;
  QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString relative = QDir(source).relativeFilePath(file);
    const QString target = QDir(folder).filePath(relative);
    if (QFileInfo::exists(target)) continue;
    // QFile::copy creates no directories, so the sub-folder has to exist first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::copy(file, target);
  }
}

QString ResolveProgramFolder(QStringList &args, const QString &executableDir) {
  QString folder;
  const int at = args.indexOf("--home");
  // A trailing "--home" without a value is ignored and stays in args.
  if (at >= 0 && at + 1 < args.size()) {
    folder = args[at + 1];
    args.remove(at, 2);
  } else if (!qEnvironmentVariable("VANTREL_HOME").isEmpty()) {
    folder = qEnvironmentVariable("VANTREL_HOME");
  } else if (QDir(executableDir + "/lang").exists() && QFileInfo(executableDir).isWritable()) {
    folder = executableDir;
  } else {
    folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/vantrel";
  }
  QDir().mkpath(folder);
  folder = QDir(folder).absolutePath();
  SeedProgramFolder(folder, executableDir);
  return folder.endsWith('/') ? folder : folder + "/";
}

}  // namespace vantrel
