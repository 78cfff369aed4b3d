/*
 * Runs the account, folder and config command groups. An entry function wraps its arguments in a
 * TArgs, takes the subcommand word, checks that nothing is left over and then works on a
 * TConfigDatabase found through AppSettings.AppPath, which must therefore be set beforehand.
 * Adding or updating an account waits in a local event loop for the verdict of a TCheckThread.
 * Adding, updating or choosing an account and changing the folder list end in SetupConnections,
 * which points AppSettings.Path at the account folder. Failures leave as a TCliError carrying the
 * exit code, or as the return value of UsageError.
 */
#include "cli/AccountCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "cli/CliCommon.h"
#include "storage/SharedModel.h"
#include "sync/TCheckThread.h"
#include "storage/TConfigDatabase.h"
#include "sync/RecordFileCheck.h"

namespace vantrel::cli {

namespace {

const char *const AccountUsage =
    "usage: vantrel-cli [--home DIR] account add    --company C --user U (--password P | --password-file F | --password -)\n"
    "       vantrel-cli [--home DIR] account update --company C --user U (--password P | --password-file F | --password -)\n"
    "       vantrel-cli [--home DIR] account list\n"
    "       vantrel-cli [--home DIR] account use U\n"
    "       vantrel-cli [--home DIR] account remove U\n";

const char *const FolderUsage =
    "usage: vantrel-cli [--home DIR] folder add PATH\n"
    "       vantrel-cli [--home DIR] folder edit OLD NEW\n"
    "       vantrel-cli [--home DIR] folder remove PATH\n"
    "       vantrel-cli [--home DIR] folder list\n";

const char *const ConfigUsage =
    "usage: vantrel-cli [--home DIR] config set-aside\n"
    "set-aside: renames a configuration file that cannot be used (not a database, damaged) to\n"
    "config.damaged-<time stamp>, never deleting it; the next command starts a fresh one, to which\n"
    "the accounts and data folders are added again. A working configuration file is left alone.\n";

TConfigDatabase OpenConfig() { return TConfigDatabase(TConfigDatabase::FileNameIn(AppSettings.AppPath)); }

// The first line of a file or of standard input, without its line end.
QString ReadPassword(const QString &source) {
  QFile file;
  if (source == "-") {
    if (!file.open(stdin, QIODevice::ReadOnly)) throw TCliError{ecFailed, "cannot read standard input"};
  } else {
    file.setFileName(source);
    if (!file.open(QIODevice::ReadOnly)) throw TCliError{ecFailed, "cannot read " + source};
  }
  // Spaces are kept and the loop below strips the line end only, so "abc\r\n" gives "abc". An
  // empty source gives an empty string, which CheckAccount refuses.
  QString line = QString::fromUtf8(file.readLine());
  while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
  return line;
}

// The account folder and its information database, when a folder and an active account exist.
void SetupConnections(TConfigDatabase &config) {
  const QStringList folders = config.FolderPaths();
  const auto active = config.ActiveAccount();
  // Accounts and folders may be set up in either order: the first command stops here with
  // AppSettings.Path untouched, and the one that supplies the second half completes the setup.
  if (folders.isEmpty() || !active) return;
  const QString path = AccountFolderOf(folders, active->db);
  AppSettings.Path = path;
  SetupAccountFolder(path, active->db);
}

// Shared by add and update, which differ in the flag handed to TCheckThread and in the wording.
// Options are pulled out by name, so their order does not matter.
int CheckAccount(TArgs &a, bool update) {
  const auto company = a.Option("--company");
  const auto user = a.Option("--user");
  const auto password = a.Option("--password");
  const auto passwordFile = a.Option("--password-file");
  a.ExpectEnd();
  // Exactly one password source must be given; both together are refused just as none is.
  if (!company || !user || (!password && !passwordFile) || (password && passwordFile))
    return UsageError("account " + QString(update ? "update" : "add") + " needs --company, --user and one password source",
                      AccountUsage);
  // Standard input is reached by "--password -" and by "--password-file -" alike, because
  // ReadPassword treats "-" as that source. It is read after the option check, so a wrong command
  // line does not wait for typing.
  const QString pass = passwordFile ? ReadPassword(*passwordFile) : (*password == "-" ? ReadPassword("-") : *password);
  if (company->isEmpty() || user->isEmpty() || pass.isEmpty())
    return UsageError("company, user and password must not be empty", AccountUsage);
  // Must come before the check starts: it loads the central directory parameters into AppSettings,
  // and a non-empty result is the reason that directory cannot be reached.
  if (const QString why = LoadProgramSettings(); !why.isEmpty()) throw TCliError{ecFailed, why};

  TConfigDatabase config = OpenConfig();
  const auto shown = config.ActiveAccount();
  TCheckThread check(*user, pass, *company, update, shown ? shown->username : QString());
  TCheckResult result;
  QEventLoop loop;
  // Connected before Start() so that a quick verdict is not missed. With the loop as context
  // object the lambda runs in this thread even when the signal comes from another, so result needs
  // no lock.
  QObject::connect(&check, &TCheckThread::CheckDone, &loop, [&](int verdict, const QString &message) {
    result = {verdict, message};
    loop.quit();
  });
  check.Start();
  loop.exec();
  // A refusal exits with 2, while any other verdict that is not an acceptance counts as a failure
  // and exits with 3.
  if (result.Verdict == cvRefused) throw TCliError{ecRefused, result.Message};
  if (result.Verdict != cvAccepted) throw TCliError{ecFailed, result.Message};
  // As the dialog leaves it: the first active account in row order stays active.
  if (const auto active = config.ActiveAccount()) config.SetActive(active->username);
  SetupConnections(config);
  PrintOut(update ? "account updated: " + *user : "account added: " + *user);
  return ecDone;
}

}  // namespace

int AccountCommand(const QStringList &args) {
  TArgs a(args);
  // Help may stand anywhere among the arguments and goes to stdout with code 0. A bare command
  // passes an empty message, so UsageError prints just the usage on stderr and returns 1.
  if (a.Help() || a.Empty()) return a.Help() ? (std::fputs(AccountUsage, stdout), ecDone) : UsageError({}, AccountUsage);
  const QString sub = a.Next();
  if (sub == "add" || sub == "update") return CheckAccount(a, sub == "update");
  if (sub == "list") {
    a.ExpectEnd();
    TConfigDatabase config = OpenConfig();
    // The star is a third tab-separated field present on the active account's line alone, so a
    // reader of the list must accept lines of two or three fields.
    const auto active = config.ActiveAccount();
    for (const TStoredAccount &acc : config.Accounts())
      PrintOut(acc.username + '\t' + acc.company + (active && active->id == acc.id ? "\t*" : ""));
    return ecDone;
  }
  if (sub == "use" || sub == "remove") {
    const QString name = a.Next();
    a.ExpectEnd();
    if (name.isEmpty()) return UsageError("account " + sub + " needs a user name", AccountUsage);
    TConfigDatabase config = OpenConfig();
    // Ruling out an unknown name here lets a false result of DeleteAccount below be reported as
    // the listed data folders standing in the way.
    if (!config.Account(name)) throw TCliError{ecRefused, "no such account: " + name};
    if (sub == "use") {
      config.SetActive(name);
      SetupConnections(config);
      return ecDone;
    }
    if (!config.DeleteAccount(name))
      throw TCliError{ecRefused, "an account can be removed only while no data folder is listed"};
    return ecDone;
  }
  return UsageError("unknown account command: " + sub, AccountUsage);
}

int FolderCommand(const QStringList &args) {
  TArgs a(args);
  if (a.Help() || a.Empty()) return a.Help() ? (std::fputs(FolderUsage, stdout), ecDone) : UsageError({}, FolderUsage);
  const QString sub = a.Next();
  TConfigDatabase config = OpenConfig();
  // Relative paths resolve against the current directory: run from /data, "trips" becomes
  // "/data/trips". The path need not exist.
  auto absolute = [](const QString &p) { return QFileInfo(p).absoluteFilePath(); };
  // A listed path as given, else its absolute form.
  auto listed = [&](const QString &p) {
    // The text as typed is tried first, so an entry whose stored form absoluteFilePath would
    // rewrite can still be named.
    const QStringList paths = config.FolderPaths();
    return paths.contains(p) ? p : absolute(p);
  };
  if (sub == "list") {
    a.ExpectEnd();
    for (const TDataFolder &f : config.Folders()) PrintOut(f.path + (f.active ? "\t*" : ""));
    return ecDone;
  }
  if (sub == "add") {
    const QString path = a.Next();
    a.ExpectEnd();
    if (path.isEmpty()) return UsageError("folder add needs a path", FolderUsage);
    // The window only offers existing folders; a script may name a new one.
    if (!QDir().mkpath(absolute(path))) throw TCliError{ecFailed, "cannot create " + absolute(path)};
    // Adding a folder twice is not an error: the note goes to stderr, the connections are set up
    // again and the exit code stays 0.
    if (!config.AddFolder(absolute(path))) PrintErr("already listed: " + absolute(path));
    SetupConnections(config);
    return ecDone;
  }
  if (sub == "edit") {
    // The declarators are evaluated left to right, so OLD is taken before NEW. A missing argument
    // comes back empty and is caught below.
    const QString from = a.Next(), to = a.Next();
    a.ExpectEnd();
    if (from.isEmpty() || to.isEmpty()) return UsageError("folder edit needs OLD and NEW", FolderUsage);
    if (!QDir().mkpath(absolute(to))) throw TCliError{ecFailed, "cannot create " + absolute(to)};
    if (!config.EditFolder(listed(from), absolute(to))) throw TCliError{ecRefused, "not listed: " + from};
    SetupConnections(config);
    return ecDone;
  }
  if (sub == "remove") {
    const QString path = a.Next();
    a.ExpectEnd();
    if (path.isEmpty()) return UsageError("folder remove needs a path", FolderUsage);
    if (!config.RemoveFolder(listed(path))) throw TCliError{ecRefused, "not listed: " + path};
    SetupConnections(config);
    return ecDone;
  }
  return UsageError("unknown folder command: " + sub, FolderUsage);
}

int ConfigCommand(const QStringList &args) {
  TArgs a(args);
  if (a.Help() || a.Empty()) return a.Help() ? (std::fputs(ConfigUsage, stdout), ecDone) : UsageError({}, ConfigUsage);
  const QString sub = a.Next();
  a.ExpectEnd();
  if (sub != "set-aside") return UsageError("unknown config command: " + sub, ConfigUsage);
  const QString file = TConfigDatabase::FileNameIn(AppSettings.AppPath);
  if (!QFileInfo::exists(file)) throw TCliError{ecRefused, "there is no configuration file " + file};
  // The test is inverted: opening without trouble is the refusal. The TCliError thrown inside the
  // try is no EConfigUnusable, so it passes the handler, and control reaches the rename just when
  // the file proved unusable.
  try {
    OpenConfig();
    throw TCliError{ecRefused, "the configuration file " + file + " works; nothing was changed"};
  } catch (const EConfigUnusable &) {
  }
  try {
    PrintOut("set aside as " + SetDamagedFileAside(file));
  } catch (const EDatabaseError &e) {
    throw TCliError{ecFailed, e.Message()};
  }
  return ecDone;
}

}  // namespace vantrel::cli
