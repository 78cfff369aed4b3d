/*
 * Turns the stored hexadecimal text of the central connection into its four values, and back.
 * Loading picks one source text, deciphers it with the key text from the settings, splits the
 * result at "&" and takes the values by position. Both directions convert the key text through the
 * same helper, so they use the same key bytes and refuse an empty key alike. Problems found here
 * are thrown as ECentralParams, which the configuration step turns into a message. Nothing is kept
 * between calls.
 */
#include "storage/CentralParams.h"

#include <QByteArrayView>
#include <QFile>
#include <QStringList>

#include "storage/TSettingsFile.h"

namespace vantrel {

namespace {

// The empty check also guards both cipher loops, which take a position modulo the key size and
// would divide by zero without it.
QByteArray KeyBytes(const QString &keyText) {
  if (keyText.isEmpty())
    throw ECentralParams(QStringLiteral("The central directory is not configured: settings.ini has no [central] keytext."));
  return keyText.toUtf8();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

QString FromBytes(const QByteArray &bytes) {
  // Older texts may hold single-byte characters that are not UTF-8.
  return QByteArrayView(bytes).isValidUtf8() ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

}  // namespace

QString DecipherText(const QString &hexText, const QString &keyText) {
  const QByteArray key = KeyBytes(keyText);
  const QByteArray hex = hexText.trimmed().toLatin1();
  // An even length is what lets the loop read hex[i + 1] without a bounds check. Empty text passes
  // here and gives an empty result.
  if (hex.size() % 2 != 0)
    throw ECentralParams(QStringLiteral("The central directory parameters are damaged (odd number of digits)."));
  QByteArray plain;
  plain.reserve(hex.size() / 2);
  for (qsizetype i = 0; i < hex.size(); i += 2) {
    const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0)
      throw ECentralParams(QStringLiteral("The central directory parameters are damaged (not hexadecimal)."));
    const int code = hi * 16 + lo;
    // Two digits make one byte, so i / 2 is the byte position. With a three-byte key, the byte at
    // position 3 uses key[0] again.
    const auto k = static_cast<unsigned char>(key[(i / 2) % key.size()]);
    // The mask wraps a negative difference: code 5 with key byte 65 gives -60, stored as 196.
    // Enciphering reverses it, as 196 + 65 = 261 wraps to 5.
    plain.append(static_cast<char>((code - k) & 0xFF));
  }
  return FromBytes(plain);
}

QString EncipherText(const QString &plainText, const QString &keyText) {
  const QByteArray key = KeyBytes(keyText);
  const QByteArray plain = plainText.toUtf8();
  QByteArray out;
  for (qsizetype i = 0; i < plain.size(); ++i) {
    const auto k = static_cast<unsigned char>(key[i % key.size()]);
    out.append(static_cast<char>((static_cast<unsigned char>(plain[i]) + k) & 0xFF));
  }
  return QString::fromLatin1(out.toHex().toUpper());
}

TCentralParams DecipherCentralParams(const QString &hexText, const QString &keyText) {
  const QStringList entries = DecipherText(hexText, keyText).split('&');
  if (entries.size() < 4)
    throw ECentralParams(QStringLiteral("The central directory parameters are damaged (four entries expected)."));
  // Values by position; the names before "=" are not used.
  auto value = [&entries](int i) {
    // Only the first "=" separates, so "password=a=b" yields "a=b". An entry without "=" yields an
    // empty value instead of an error.
    const qsizetype eq = entries[i].indexOf('=');
    return eq < 0 ? QString() : entries[i].mid(eq + 1);
  };
  return {value(0), value(1), value(2), value(3)};
}

QString EncipherCentralParams(const TCentralParams &params, const QString &keyText) {
  for (const QString *v : {&params.Host, &params.Database, &params.User, &params.Password})
    if (v->contains('&'))
      throw ECentralParams(QStringLiteral("A central directory parameter may not contain \"&\"."));
  return EncipherText(QStringLiteral("host=") + params.Host + QStringLiteral("&database=") + params.Database +
                          QStringLiteral("&user=") + params.User + QStringLiteral("&password=") + params.Password,
                      keyText);
}

QString CentralKeyFileName(const QString &programFolder) {
  QString folder = programFolder;
  // An empty folder stays empty, giving the relative name "key" rather than "/key" in the root.
  if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
  return folder + QStringLiteral("key");
}

TCentralParams LoadCentralParams(const QString &programFolder, const TSettingsFile &settings) {
  // The key text lives in settings.ini: a file that cannot be read is the cause, not a missing key.
  if (const QString problem = settings.Ini().Problem(); !problem.isEmpty()) throw ECentralParams(problem + '.');
  QString text;
  QFile keyFile(CentralKeyFileName(programFolder));
  // The file's existence alone decides the source. A key file with a blank first line does not
  // fall back to the settings; it ends in the "not configured" error below.
  if (keyFile.exists()) {
    if (!keyFile.open(QIODevice::ReadOnly))
      throw ECentralParams(QStringLiteral("The central directory parameters cannot be read from %1.").arg(keyFile.fileName()));
    text = QString::fromLatin1(keyFile.readLine()).trimmed();
  } else {
    text = settings.CentralParams().trimmed();
  }
  if (text.isEmpty())
    throw ECentralParams(QStringLiteral(
        "The central directory is not configured: there is no \"key\" file and settings.ini has no [central] params."));
  return DecipherCentralParams(text, settings.CentralKeyText());
}

}  // namespace vantrel
