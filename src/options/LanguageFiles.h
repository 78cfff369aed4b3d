#pragma once
// Language files: every "*.ini" in the program folder's "lang/" folder. INI
// layout, section and key names without regard to case, stored as UTF-8 (byte
// order mark optional) or UTF-16 with a byte order mark.
#include <QHash>
#include <QList>
#include <QString>

#include "options/TAPPlanguages.h"

namespace vantrel {

// The sections and keys of one INI-layout file, names folded to lower case.
// The first occurrence of a section or key wins, as with the system profile
// readers. A value wrapped in a pair of matching quotes loses them.
class TLanguageIni {
 public:
  explicit TLanguageIni(const QString &path);
  bool Exists() const { return exists_; }
  // The key's text, empty when the section or key is absent.
  QString Value(const QString &section, const QString &key) const;

 private:
  bool exists_ = false;
  QHash<QString, QHash<QString, QString>> sections_;
};

struct TLanguageFileInfo {
  QString fileName;     // name only, inside "lang/"
  QString displayName;  // its main/languagefile text
};

// The language files of the program folder in name order (the order in which
// the language list shows them and in which a display name is looked up).
QList<TLanguageFileInfo> ListLanguageFiles(const QString &appPath);

// The file name of the first file whose display name is displayName; empty when none.
QString FindLanguageFile(const QList<TLanguageFileInfo> &files, const QString &displayName);

// The file whose texts stand in for those another language file lacks.
inline const QString EnglishLanguageFile = QStringLiteral("English.ini");

// Reads every key of the record from the file at path, replacing the previous
// texts; a key the file lacks (or leaves empty, or a missing or unreadable
// file) takes the English file's text from the same folder, or the design
// caption when that lacks it too. main/direction "ltr" or "rtl" (exactly) sets
// rightToLeft; any other value leaves it as it was. Returns how many keys the
// file itself gave a non-empty text.
int LoadLanguageFile(const QString &path, TAPPlanguages &lang, bool &rightToLeft);

// What to tell the user about the file at path that gave `found` texts: which
// file and how many texts it lacks; empty when it lacks none.
QString LanguageFileWarning(const QString &path, int found);

// Loads "lang/" + fileName of the program folder (AppSettings.AppPath) into the
// global Lang and AppSettings.RightToLeft. Windows are not touched: their
// captions change when TranslationAll runs. warning (when given) receives
// LanguageFileWarning's text.
int languageChange(const QString &fileName, QString *warning = nullptr);

// Loads the first language file whose display name is displayName and records
// its file name in AppSettings.Language. Returns false (Lang unchanged) when no
// file declares that name.
bool SelectLanguage(const QString &displayName, QString *warning = nullptr);
// The same over a list already read with ListLanguageFiles.
bool SelectLanguage(const QList<TLanguageFileInfo> &files, const QString &displayName, QString *warning = nullptr);

}  // namespace vantrel
