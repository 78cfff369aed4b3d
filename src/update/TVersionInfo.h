#pragma once
// The version strings compiled into our executables, read back from an
// executable file: a dedicated ELF section (".vantrel_version") holding
// "Name=value" entries, each ended by a zero byte. Reading the file (not the
// running program's memory) lets the check ask any of our executables.
#include <QString>
#include <QStringList>
#include <memory>

namespace vantrel {

class TVersionInfo {
 public:
  // The singleton for the current application name, read on first use.
  static TVersionInfo &getInstance();
  // Sets the file to read and discards the singleton (empty: none).
  static void SetAppName(const QString &fileName);

  // Copies of the "Name=value" entries read (only non-empty values).
  QStringList getProperties() const { return FInfoVersao; }
  QString Value(const QString &name) const;
  QString FileVersion() const { return Value(QStringLiteral("FileVersion")); }

 private:
  explicit TVersionInfo(const QString &fileName);
  QStringList FInfoVersao;
};

// FileVersion of the running program's own executable file (empty when unreadable).
QString OwnFileVersion();

// The entries of the version section of an ELF file ("Name=value"), trimmed,
// empty values left out; empty when the file or the section is missing.
QStringList ReadVersionSection(const QString &fileName);

}  // namespace vantrel
