/*
 * Holds what the commands share: TArgs, which hands out arguments by removing them from its list,
 * the output helpers, and the loading of language texts and program settings. Since reading
 * consumes, a command takes its options, flags and positional words first and calls ExpectEnd
 * last, which then reports whatever was not recognised. The settings functions depend on
 * AppSettings.AppPath being set.
 */
#include "cli/CliCommon.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "options/LanguageFiles.h"
#include "storage/ConfigSetup.h"
#include "storage/SharedModel.h"
#include "storage/TSettingsFile.h"

namespace vantrel::cli {

// Takes the first occurrence and removes name and value together. A second "--out X" therefore
// stays behind and is reported by ExpectEnd. The following argument is the value whatever it looks
// like, even another option name.
std::optional<QString> TArgs::Option(const QString &name) {
  const int at = FArgs.indexOf(name);
  if (at < 0) return std::nullopt;
  if (at + 1 >= FArgs.size()) throw TCliError{ecUsage, name + " needs a value"};
  const QString value = FArgs[at + 1];
  FArgs.remove(at, 2);
  return value;
}

QStringList TArgs::Options(const QString &name) {
  QStringList out;
  while (auto v = Option(name)) out << *v;
  return out;
}

// A flag given several times counts once, as all its copies are removed.
bool TArgs::Flag(const QString &name) { return FArgs.removeAll(name) > 0; }

QString TArgs::Next() { return FArgs.isEmpty() ? QString() : FArgs.takeFirst(); }

void TArgs::ExpectEnd() const {
  if (!FArgs.isEmpty()) throw TCliError{ecUsage, "unexpected argument: " + FArgs.first()};
}

void PrintOut(const QString &text) {
  std::fputs((text + '\n').toUtf8().constData(), stdout);
  std::fflush(stdout);
}

void PrintErr(const QString &text) {
  std::fputs((text + '\n').toUtf8().constData(), stderr);
  std::fflush(stderr);
}

void FlushStandardOutput() {
  // The error flag stays set after a failed write, so one check at the end sees
  // every earlier line too.
  errno = 0;
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return;
  // Saved before building the message can change it. It is still 0 when an earlier write set the
  // error flag and this flush succeeded, hence the fallback text.
  const int cause = errno;
  throw TCliError{ecFailed, "cannot write to standard output: " +
                                QString::fromLocal8Bit(cause ? std::strerror(cause) : "the write came out short")};
}

int UsageError(const QString &message, const char *usage) {
  if (!message.isEmpty()) PrintErr("vantrel-cli: " + message);
  std::fputs(usage, stderr);
  return ecUsage;
}

QString CsvField(const QString &value) {
  if (!value.contains(',') && !value.contains('"') && !value.contains('\n') && !value.contains('\r')) return value;
  QString q = value;
  // For example, the value 5" pipe, long becomes "5"" pipe, long" with the outer quotes added.
  q.replace('"', "\"\"");
  return '"' + q + '"';
}

TLangText LanguageTexts(const QString &language) {
  const QList<TLanguageFileInfo> files = ListLanguageFiles(AppSettings.AppPath);
  QString file = FindLanguageFile(files, language);
  if (file.isEmpty()) file = EnglishLanguageFile;
  const QString path = AppSettings.AppPath + "lang/" + file;
  TAPPlanguages lang;
  bool rightToLeft = false;
  const int found = LoadLanguageFile(path, lang, rightToLeft);
  // No language folder at all is a program folder without translations, not a fault of a file.
  if (const QString warning = LanguageFileWarning(path, found); !warning.isEmpty() && !files.isEmpty())
    PrintErr("vantrel-cli: warning: " + warning);
  return LanguageTextsOf(lang);
}

TSettingsFile ProgramSettings() {
  TSettingsFile settings(TSettingsFile::FileNameIn(AppSettings.AppPath));
  if (const QString problem = settings.Ini().Problem(); !problem.isEmpty())
    PrintErr("vantrel-cli: warning: " + problem + "; its settings are not used");
  return settings;
}

QString LoadProgramSettings() {
  const TSettingsFile settings(TSettingsFile::FileNameIn(AppSettings.AppPath));
  // Hours become seconds: 2 is stored as 7200.
  AppSettings.TimeZone = settings.TimeZoneHours() * 3600;
  return LoadCentralConnection(settings);
}

}  // namespace vantrel::cli
