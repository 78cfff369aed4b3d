#pragma once
// Parameters of the central company directory, kept enciphered: hexadecimal
// text, two digits per character, each character shifted by the code of the
// key text's character at the same position (key text repeated). The plain
// text is four "name=value" entries joined by "&": host, database, user,
// password, taken by position.
#include <QString>
#include <stdexcept>

namespace vantrel {

class TSettingsFile;

// Not configured, or the stored text cannot be read; the message is for the user.
class ECentralParams : public std::runtime_error {
 public:
  explicit ECentralParams(const QString &message) : std::runtime_error(message.toStdString()) {}
  QString Message() const { return QString::fromStdString(what()); }
};

struct TCentralParams {
  QString Host;  // may carry ":port"
  QString Database;
  QString User;
  QString Password;
};

// The keyed routine on bytes (UTF-8 of both texts): deciphering subtracts the
// key byte, enciphering adds it, both modulo 256.
QString DecipherText(const QString &hexText, const QString &keyText);
QString EncipherText(const QString &plainText, const QString &keyText);

// Throws ECentralParams for an empty key text, text that is not hexadecimal,
// or fewer than four entries.
TCentralParams DecipherCentralParams(const QString &hexText, const QString &keyText);
// Throws ECentralParams for an empty key text or a value holding "&" (the
// entries could not be told apart again).
QString EncipherCentralParams(const TCentralParams &params, const QString &keyText);

// The enciphered text in use: the first line of the "key" file in the program
// folder when that file exists, else [central] params of the settings file;
// deciphered with [central] keytext. Throws ECentralParams, saying that the
// central directory is not configured when text or key text is missing.
TCentralParams LoadCentralParams(const QString &programFolder, const TSettingsFile &settings);

// programFolder + "key".
QString CentralKeyFileName(const QString &programFolder);

}  // namespace vantrel
