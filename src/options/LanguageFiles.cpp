/*
 * Turns a language file into the texts of the whole interface. A file is decoded, split into
 * sections and keys held in nested hashes, and then asked for each key of LanguageKeys(); gaps are
 * filled from the English file and after that from the design captions. SelectLanguage goes from a
 * display name to a file name and on to languageChange, which writes the global Lang and
 * AppSettings.RightToLeft.
 */
#include "options/LanguageFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <optional>

#include "storage/SharedModel.h"

namespace vantrel {

namespace {

QString DecodeFileText(const QByteArray &bytes) {
  // A byte order mark names the encoding (UTF-16 LE/BE, UTF-8); without one the
  // file is UTF-8, and a file that is not valid UTF-8 is read as Latin-1.
  const auto bom = QStringConverter::encodingForData(bytes);
  if (bom) {
    // The Default flag lets the decoder drop the mark; kept, it would sit before the first '[' and
    // hide that section header.
    QStringDecoder decoder(*bom, QStringDecoder::Flag::Default);
    return decoder.decode(bytes);
  }
  // Stateless also makes a multi-byte character cut off at the end of the data an error, so such a
  // file is read as Latin-1 too.
  QStringDecoder utf8(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (utf8.hasError()) return QString::fromLatin1(bytes);
  return text;
}

QString Unquoted(const QString &value) {
  // The size test keeps front() off an empty string and leaves a lone quote as it is: "Yes"
  // becomes Yes, while a single ' stays.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.mid(1, value.size() - 2);
  return value;
}

}  // namespace

TLanguageIni::TLanguageIni(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return;
  exists_ = true;
  const QString text = DecodeFileText(file.readAll());

  QHash<QString, QString> *current = nullptr;
  bool skipSection = false;  // a repeated section: its first occurrence already holds the values
  for (QStringView line : QStringView(text).split(u'\n')) {
    line = line.trimmed();
    if (line.isEmpty() || line.front() == u';') continue;
    if (line.front() == u'[') {
      const qsizetype end = line.indexOf(u']');
      // With "[main]" end is 5 and mid(1, 4) gives main; without a closing bracket the rest of the
      // line is the name.
      const QString name = line.mid(1, end < 0 ? -1 : end - 1).trimmed().toString().toLower();
      // Must be asked before the next line, whose operator[] creates the section and would make
      // every section look repeated.
      skipSection = sections_.contains(name);
      current = &sections_[name];
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (!current || skipSection || eq <= 0) continue;
    const QString key = line.left(eq).trimmed().toString().toLower();
    // A key's first line wins even when its value is empty; a later line with text is not used.
    if (!current->contains(key)) current->insert(key, Unquoted(line.mid(eq + 1).trimmed().toString()));
  }
}

QString TLanguageIni::Value(const QString &section, const QString &key) const {
  const auto s = sections_.constFind(section.toLower());
  if (s == sections_.constEnd()) return {};
  return s->value(key.toLower());
}

QList<TLanguageFileInfo> ListLanguageFiles(const QString &appPath) {
  QList<TLanguageFileInfo> files;
  const QDir dir(QDir(appPath).filePath("lang"));
  const QStringList names =
      dir.entryList({"*.ini"}, QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
  for (const QString &name : names)
    files.append({name, TLanguageIni(dir.filePath(name)).Value("main", "languagefile")});
  return files;
}

QString FindLanguageFile(const QList<TLanguageFileInfo> &files, const QString &displayName) {
  for (const auto &f : files)
    if (f.displayName == displayName) return f.fileName;
  return {};
}

int LoadLanguageFile(const QString &path, TAPPlanguages &lang, bool &rightToLeft) {
  const TLanguageIni ini(path);
  // A text the file lacks comes from the English file beside it, and failing
  // that from the captions the windows are designed with; the English file is
  // read only when some text is missing.
  std::optional<TLanguageIni> english;
  const bool isEnglish = QFileInfo(path).fileName() == EnglishLanguageFile;
  const TAPPlanguages design;
  int found = 0;
  for (const TLangKey &k : LanguageKeys()) {
    QString text = ini.Value(k.section, k.key);
    if (!text.isEmpty()) {
      ++found;
    } else {
      if (!english && !isEnglish) english.emplace(QFileInfo(path).dir().filePath(EnglishLanguageFile));
      if (english) text = english->Value(k.section, k.key);
      if (text.isEmpty()) text = k.text(design);
    }
    // Every field is assigned, so no text of the previous language survives.
    k.field(lang) = text;
  }
  // Read from this file alone, without the English fallback: a file that lacks it keeps the
  // direction of the language loaded before.
  const QString direction = ini.Value("main", "direction");
  if (direction == QLatin1String("ltr")) rightToLeft = false;
  if (direction == QLatin1String("rtl")) rightToLeft = true;
  return found;
}

QString LanguageFileWarning(const QString &path, int found) {
  const int total = static_cast<int>(LanguageKeys().size());
  if (found >= total) return {};
  return QStringLiteral("The language file %1 lacks %2 of its %3 texts; they are shown in English.")
      .arg(path)
      .arg(total - found)
      .arg(total);
}

int languageChange(const QString &fileName, QString *warning) {
  const QString path = QDir(AppSettings.AppPath).filePath("lang/" + fileName);
  const int found = LoadLanguageFile(path, Lang, AppSettings.RightToLeft);
  if (warning) *warning = LanguageFileWarning(path, found);
  return found;
}

bool SelectLanguage(const QString &displayName, QString *warning) {
  return SelectLanguage(ListLanguageFiles(AppSettings.AppPath), displayName, warning);
}

bool SelectLanguage(const QList<TLanguageFileInfo> &files, const QString &displayName, QString *warning) {
  const QString fileName = FindLanguageFile(files, displayName);
  // Leaves before Lang, the settings or *warning are touched.
  if (fileName.isEmpty()) return false;
  languageChange(fileName, warning);
  AppSettings.Language = fileName;
  return true;
}

}  // namespace vantrel
