#pragma once
#include <QString>
#include <QStringList>

namespace vantrel {

// The program folder (settings.ini, config, key, lang/, images/, page files):
// "--home DIR" > VANTREL_HOME > the executable's folder when it holds lang/ and
// is writable > $XDG_DATA_HOME/vantrel, seeded from the shipped share/vantrel.
// Removes "--home DIR" from args. The result ends with "/" and exists.
QString ResolveProgramFolder(QStringList &args, const QString &executableDir);

// Copies the shipped files (lang/, images/, page/) into folder where missing.
void SeedProgramFolder(const QString &folder, const QString &executableDir);

// Where the shipped read-only files are: VANTREL_SHARE, or share/vantrel beside
// or above the executable.
QString SharedFilesFolder(const QString &executableDir);

}  // namespace vantrel
