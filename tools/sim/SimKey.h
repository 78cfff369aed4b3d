#pragma once
// The program folder's "key" file for a simulated central directory: one line
// of hexadecimal text, the enciphered host, database, user and password.
#include <QString>

#include "SimDatabase.h"

namespace vantrel::sim {

// Writes programFolder + "key" naming the prefix's central database on server.
// The cipher's key text is keyText when given, else [central] keytext of the
// folder's settings.ini, else a new random one; settings.ini is given the key
// text used when it has none. Returns the key file's path.
QString WriteKeyFile(const QString &programFolder, const TServer &server, const QString &centralDatabase,
                     QString keyText = {});

}  // namespace vantrel::sim
