// What both programs answer before they start anything (--version, --help,
// "help COMMAND") and the bash completion of vantrel-cli, which reads the
// command line's own help. Run as a user would: the built programs, a bash.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// What a finished program left behind; code stays -1 when it did not exit normally, for example
// after a crash.
struct TRun {
  int code = -1;
  QString out, err;
};

// Starts from the test binary's own location, not the working directory: a test in /b/tests finds
// the program as /b/tests/../vantrel-cli.
QString BuiltProgram(const QString &name) { return QFileInfo("/proc/self/exe").canonicalPath() + "/../" + name; }

// A user with an empty home: nothing may be made there by an information request.
class Conventions : public testing::Test {
 protected:
  // The home is asserted first because every later path is built on it. A program that was not
  // built skips the test instead of failing it.
  void SetUp() override {
    ASSERT_TRUE(home.isValid());
    for (const char *name : {"vantrel", "vantrel-cli"})
      if (!QFileInfo::exists(BuiltProgram(name))) GTEST_SKIP() << name << " not built";
  }
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The test process may carry these from its caller or from its own start-up settings. They are
    // taken out so the programs must answer without a display or a preset folder.
    for (const char *name : {"VANTREL_HOME", "VANTREL_SHARE", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(name);
    env.insert("HOME", home.path());
    // The XDG folders are redirected along with HOME, since values inherited from the caller would
    // otherwise take precedence over it.
    env.insert("XDG_DATA_HOME", home.path() + "/data");
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    // The build folder comes first, so a script that calls vantrel-cli gets the built program and
    // not an installed one.
    env.insert("PATH", QFileInfo(BuiltProgram("vantrel-cli")).absolutePath() + ':' + env.value("PATH"));
    return env;
  }
  TRun Run(const QString &program, const QStringList &args) const {
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(program, args);
    // Also fails when the program could not be started. The check does not stop the test, so the
    // caller still gets a result to report.
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
  }
  QStringList MadeInHome() const { return QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }
  // The commands the general help lists (its "Commands:" section).
  QStringList ListedCommands() const {
    const TRun r = Run(BuiltProgram("vantrel-cli"), {"--help"});
    // Takes the text from the heading to the next blank line; the first word of each line is the
    // command. Without the heading the list is empty.
    const QString section = r.out.section("\nCommands:\n", 1).section("\n\n", 0, 0);
    QStringList names;
    for (const QString &line : section.split('\n', Qt::SkipEmptyParts)) names << line.trimmed().section(' ', 0, 0);
    return names;
  }

  QTemporaryDir home;
};

TEST_F(Conventions, VersionNamesTheBuildQtAndSQLiteWithoutDisplayOrProgramFolder) {
  // The versions are escaped because their dots would match any character: 6.5 becomes 6\.5. The
  // "running on" parts come from the libraries loaded by this test, so the programs must load the
  // same ones.
  const QRegularExpression builtLine(
      QStringLiteral("^Built \\d{4}-\\d{2}-\\d{2} with Qt %1 \\(running on Qt %2\\) and SQLite %3 \\(running on SQLite %4\\)\\.$")
          .arg(QRegularExpression::escape(QT_VERSION_STR), QRegularExpression::escape(qVersion()),
               QRegularExpression::escape(SQLITE_VERSION), QRegularExpression::escape(sqlite3_libversion())));
  for (const QString name : {"vantrel", "vantrel-cli"})
    for (const QStringList &args : {QStringList{"--version"}, QStringList{"--home", home.path() + "/elsewhere", "--version"}}) {
      SCOPED_TRACE((name + ' ' + args.join(' ')).toStdString());
      const TRun r = Run(BuiltProgram(name), args);
      EXPECT_EQ(r.code, 0) << r.err.toStdString();
      const QStringList lines = r.out.split('\n');
      // Two lines, each ended by a line break, split into three parts, the last one empty. This is
      // an assertion because the parts are indexed below.
      ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
      EXPECT_EQ(lines[0], name + ' ' + VANTREL_VERSION);
      EXPECT_TRUE(builtLine.match(lines[1]).hasMatch()) << lines[1].toStdString();
      EXPECT_EQ(MadeInHome(), QStringList()) << "an information request made a program folder";
    }
}

TEST_F(Conventions, HelpOfBothProgramsNeedsNoDisplayOrProgramFolder) {
  for (const QString name : {"vantrel", "vantrel-cli"})
    for (const QString option : {"--help", "-h"}) {
      SCOPED_TRACE((name + ' ' + option).toStdString());
      const TRun r = Run(BuiltProgram(name), {option});
      EXPECT_EQ(r.code, 0) << r.err.toStdString();
      EXPECT_TRUE(r.out.startsWith("Usage: " + name + " [--home DIR]")) << r.out.toStdString();
      for (const char *documented : {"--home DIR", "--help", "--version"}) EXPECT_TRUE(r.out.contains(documented)) << documented;
      // All runs of this test share one home, so a folder left by an earlier run would show up
      // here too.
      EXPECT_EQ(MadeInHome(), QStringList());
    }
}

TEST_F(Conventions, HelpCommandIsTheCommandsOwnHelp) {
  const QStringList commands = ListedCommands();
  // Guards the loop below, which would pass without checking anything if the list came out empty.
  for (const char *expected : {"account", "sync", "report", "update", "help"}) EXPECT_TRUE(commands.contains(expected)) << expected;
  for (const QString &command : commands) {
    if (command == "help") continue;
    SCOPED_TRACE(command.toStdString());
    const TRun viaHelp = Run(BuiltProgram("vantrel-cli"), {"help", command});
    // This run gets its own program folder, which the last check of this test expects to find as
    // the only entry in the home.
    const TRun own = Run(BuiltProgram("vantrel-cli"), {"--home", home.path() + "/folder", command, "--help"});
    EXPECT_EQ(viaHelp.code, 0) << viaHelp.err.toStdString();
    EXPECT_TRUE(viaHelp.out.startsWith("usage: vantrel-cli [--home DIR] " + command)) << viaHelp.out.toStdString();
    EXPECT_EQ(viaHelp.out, own.out);
  }
  // "reports" differs from a real command by one letter, so near matches must be refused too. A
  // word after the command is also an error.
  struct TCase {
    QStringList args;
    const char *message;
  } refused[] = {
      {{"help"}, "help needs one command"},
      {{"help", "reports"}, "unknown command: reports"},
      {{"help", "report", "running"}, "help needs one command"},
  };
  for (const TCase &c : refused) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const TRun r = Run(BuiltProgram("vantrel-cli"), c.args);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    // A refusal goes to the error stream alone, leaving standard output empty.
    EXPECT_TRUE(r.out.isEmpty());
  }
  EXPECT_EQ(MadeInHome(), QStringList({"folder"})) << "only the command that ran made a folder";
}

// The completion file sourced into a bash without start files, asked as a Tab
// asks it: the function "complete" registered for vantrel-cli fills COMPREPLY.
TEST_F(Conventions, BashCompletionOffersWhatTheHelpSays) {
  const QString file = QStringLiteral(VANTREL_SOURCE_DIR "/resources/bash-completion/vantrel-cli");
  // The offered words must be listed in sorted order, because the result is sorted before it is
  // compared.
  struct TCase {
    QStringList words;  // the last one is the word being completed
    QStringList offered;
  } cases[] = {
      {{"rep"}, {"repair", "report"}},
      {{"--home", "/tmp/x", "up"}, {"update"}},
      {{"help", "tr"}, {"trackers"}},
      {{"help", "report", ""}, {}},
      {{"update", ""}, {"check", "download"}},
      {{"details", ""}, {"trackers", "users"}},
      {{"report", "in"}, {"input1", "input2", "input3", "input4", "input5"}},
      {{"report", "running", "--fo"}, {"--format"}},
      {{"report", "running", "--format", ""}, {"csv", "gpx", "json", "kml", "obak", "pdf", "xlsx"}},
      {{"report", "running", "--split", "d"}, {"daily"}},
      {{"sync", "--tracker", "5", "--"}, {"--quiet", "--tracker", "--wait"}},
      {{"--v"}, {"--version"}},
      {{"nosuch", ""}, {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.words.join(' ').toStdString());
    QStringList quoted{"vantrel-cli"};
    // The quotes keep an empty word as an array element of its own, which stands for Tab pressed
    // after a space. A word must not contain a single quote.
    for (const QString &w : c.words) quoted << "'" + w + "'";
    // Index 0 of COMP_WORDS is the program, so the number of words is also the index of the last
    // one: "update" and "" give COMP_CWORD=2. The function's name is read from the registration,
    // and it gets the command, the current word and the previous word, as bash passes them.
    const QString script = QStringLiteral(
                               ". \"$1\"\n"
                               "COMP_WORDS=(%1) COMP_CWORD=%2\n"
                               "function=$(complete -p vantrel-cli | sed -n 's/.*-F \\([^ ]*\\) .*/\\1/p')\n"
                               "\"$function\" vantrel-cli \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
                               "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
                               .arg(quoted.join(' '))
                               .arg(c.words.size());
    // After -c and the script, the first argument becomes $0 and the next $1, so the second "bash"
    // is only a name and file is what gets sourced.
    const TRun r = Run("bash", {"--norc", "--noprofile", "-c", script, "bash", file});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // With nothing offered, printf still prints one empty line; skipping empty parts turns it into
    // the empty list the cases expect.
    QStringList offered = r.out.split('\n', Qt::SkipEmptyParts);
    offered.sort();
    // Duplicates survive the sort, so a word offered twice fails.
    EXPECT_EQ(offered, c.offered) << r.out.toStdString() << r.err.toStdString();
  }
}

}  // namespace
