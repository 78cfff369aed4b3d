/*
 * Settles the key text a program folder uses, keeps settings.ini in step with it, and writes the
 * enciphered connection line. The settings are updated before the key file, and both must rest on
 * the same text for the line to be deciphered.
 */
#include "SimKey.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <stdexcept>

#include "storage/CentralParams.h"
#include "storage/TSettingsFile.h"

namespace vantrel::sim {

QString WriteKeyFile(const QString &programFolder, const TServer &server, const QString &centralDatabase, QString keyText) {
  QDir().mkpath(programFolder);
  TSettingsFile settings(QDir(programFolder).filePath(SettingsKeys::FileName));
  if (keyText.isEmpty()) keyText = settings.CentralKeyText();
  if (keyText.isEmpty()) {
    // Seventeen printable characters, as the cipher's key text has.
    const QString alphabet = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789#$%*+-");
    // The alphabet leaves out I, O, l, 0 and 1, which are easily mistaken for one another.
    for (int i = 0; i < 17; ++i) keyText += alphabet[QRandomGenerator::system()->bounded(int(alphabet.size()))];
  }
  // A keyText given by the caller replaces a stored one that differs.
  if (settings.CentralKeyText() != keyText) settings.SetCentralKeyText(keyText);
  const QString text = EncipherCentralParams({server.HostWithPort(), centralDatabase, server.user, server.password}, keyText);
  const QString path = CentralKeyFileName(programFolder);
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
    throw std::runtime_error(("cannot write " + path + ": " + f.errorString()).toStdString());
  f.write(text.toLatin1() + '\n');
  // The file holds the password, however lightly enciphered.
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return path;
}

}  // namespace vantrel::sim
