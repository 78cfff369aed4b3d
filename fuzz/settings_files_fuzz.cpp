// settings.ini and language files of any content: every reader, a value
// written back reads as written, and a file that cannot be read is never written.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "FuzzInput.h"
#include "options/LanguageFiles.h"
#include "storage/TIniFile.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("settings.ini"));
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(reinterpret_cast<const char *>(data), qint64(size));
  }
  TIniFile ini(path);
  // Every call reads the file again: a few sections and keys are enough.
  for (const QString &section : ini.ReadSections().mid(0, 4))
    for (const QString &key : ini.ReadSection(section).mid(0, 8)) {
      ini.ReadString(section, key, {});
      ini.ReadInteger(section, key, 0);
      ini.ReadFloat(section, key, 0);
      ini.ReadBool(section, key, false);
      ini.ReadDateTime(section, key, 0);
    }
  const QString value = QStringLiteral("a value = with [brackets] ;and; \"quotes\"");
  if (ini.Problem().isEmpty()) {
    ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), value);
    if (ini.ReadString(QStringLiteral("Fuzz"), QStringLiteral("Key"), {}) != value) __builtin_trap();
  } else {
    // A file that could not be read is refused, and stays as it was.
    bool refused = false;
    try {
      ini.WriteString(QStringLiteral("Fuzz"), QStringLiteral("Key"), value);
    } catch (const EIniFileError &) {
      refused = true;
    }
    QFile f(path);
    if (!refused || !f.open(QIODevice::ReadOnly) ||
        f.readAll() != QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)))
      __builtin_trap();
  }

  QFile::remove(path);
  {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write(reinterpret_cast<const char *>(data), qint64(size));
  }
  TLanguageIni lang(path);
  lang.Value(QStringLiteral("main"), QStringLiteral("languagefile"));
  lang.Value(QStringLiteral("common_labels"), QStringLiteral("_on"));
  TAPPlanguages texts;
  bool rightToLeft = false;
  LoadLanguageFile(path, texts, rightToLeft);
  return 0;
}
