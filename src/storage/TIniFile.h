#pragma once
// A small INI file reader/writer: "[section]" lines, "key=value" lines.
// Section and key names compare case-insensitively; everything else in the
// file (other sections, comments, blank lines, order) is kept as it was.
// The file is not held open: every call reads it, and every write goes
// straight back to disk (replaced atomically). A missing file reads as empty.
// UTF-8 (with or without a byte-order mark) and UTF-16 with a mark are read,
// and a write keeps the encoding and mark it found. A file that
// cannot be decoded reads as empty and is never written (EIniFileError).
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "Units/FunctionsUnit.h"

namespace vantrel {

class EIniFileError : public std::runtime_error {
 public:
  explicit EIniFileError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

class TIniFile {
 public:
  explicit TIniFile(QString fileName);
  const QString &FileName() const { return FFileName; }
  // Why the file cannot be read (naming it), or empty when it can (or is missing).
  QString Problem() const;

  // Values are stored on one line; line breaks inside a written value become
  // spaces, and spaces around a value are not kept.
  QString ReadString(const QString &Section, const QString &Ident, const QString &Default) const;
  void WriteString(const QString &Section, const QString &Ident, const QString &Value);

  // Decimal integer; anything else reads as Default.
  int ReadInteger(const QString &Section, const QString &Ident, int Default) const;
  void WriteInteger(const QString &Section, const QString &Ident, int Value);

  // Written with "." as decimal separator whatever the locale, so the file
  // moves between machines; both "." and "," are accepted when reading.
  double ReadFloat(const QString &Section, const QString &Ident, double Default) const;
  void WriteFloat(const QString &Section, const QString &Ident, double Value);

  // Written as "1"/"0"; any integer reads as (value != 0), "true"/"false" too.
  bool ReadBool(const QString &Section, const QString &Ident, bool Default) const;
  void WriteBool(const QString &Section, const QString &Ident, bool Value);

  // Written as "yyyy-MM-dd hh:mm:ss" (locale-independent); the program's own
  // "dd/MM/yyyy hh:nn:ss AM" text is accepted when reading.
  TDateTime ReadDateTime(const QString &Section, const QString &Ident, TDateTime Default) const;
  void WriteDateTime(const QString &Section, const QString &Ident, TDateTime Value);

  bool SectionExists(const QString &Section) const;
  bool ValueExists(const QString &Section, const QString &Ident) const;
  QStringList ReadSections() const;
  QStringList ReadSection(const QString &Section) const;  // the keys, in file order
  void EraseSection(const QString &Section);
  void DeleteKey(const QString &Section, const QString &Ident);

 private:
  QString FFileName;
};

}  // namespace vantrel
