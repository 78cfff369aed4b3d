#pragma once
// Shared pieces of the command-line commands: exit codes, option parsing and
// the program state every command starts from.
#include <QString>
#include <QStringList>
#include <optional>

#include "records/TrackerModels.h"
#include "storage/TSettingsFile.h"

namespace vantrel::cli {

// Exit codes of every command.
enum TExitCode : int { ecDone = 0, ecUsage = 1, ecRefused = 2, ecFailed = 3 };

// A failure to report with its exit code (the message goes to stderr).
struct TCliError {
  int Code;
  QString Message;
};

// The arguments of one command, consumed as they are read.
class TArgs {
 public:
  explicit TArgs(QStringList args) : FArgs(std::move(args)) {}
  bool Empty() const { return FArgs.isEmpty(); }
  bool Help() const { return FArgs.contains("--help") || FArgs.contains("-h"); }
  // Removes "--name VALUE" and returns VALUE; throws TCliError(ecUsage) when the value is missing.
  std::optional<QString> Option(const QString &name);
  // Every "--name VALUE", in order.
  QStringList Options(const QString &name);
  bool Flag(const QString &name);
  // The next positional argument, or empty.
  QString Next();
  // Throws TCliError(ecUsage) when anything is left.
  void ExpectEnd() const;

 private:
  QStringList FArgs;
};

void PrintOut(const QString &text);  // a line on stdout
void PrintErr(const QString &text);  // a line on stderr
// Flushes standard output; throws TCliError(ecFailed) naming it and the cause
// when any write to it failed or came out short (a full disk, a closed pipe).
void FlushStandardOutput();
// Message and usage on stderr; returns ecUsage.
int UsageError(const QString &message, const char *usage);
// One CSV field: quoted (inner quotes doubled) when it holds a comma, quote or line end.
QString CsvField(const QString &value);

// The texts of a language choice of settings.ini (English when it has no file).
TLangText LanguageTexts(const QString &language);

// settings.ini of the program folder; a file that cannot be read is said on
// stderr (its values then read as the defaults).
TSettingsFile ProgramSettings();

// Reads settings.ini and the central directory parameters of the program
// folder (AppSettings.AppPath) into AppSettings. Returns why the central
// directory cannot be reached (not configured, damaged), or empty.
QString LoadProgramSettings();

}  // namespace vantrel::cli
