/*
 * Checks in which order the program's folder is chosen and that the chosen folder receives the
 * language file. Each case leaves the stronger choices out one by one, so the next in line has to
 * win. All folders lie under one temporary root, and environment changes are undone when their
 * scope ends.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "Units/ProgramFolder.h"

using namespace vantrel;

namespace {

// Sets or clears an environment variable for one scope.
class TEnv {
 public:
  // The old state is saved before the body changes it. FHad is needed because qgetenv returns an
  // empty value both for an unset variable and for an empty one.
  TEnv(const char *name, const QString &value) : FName(name), FOld(qgetenv(name)), FHad(qEnvironmentVariableIsSet(name)) {
    if (value.isNull()) qunsetenv(name);
    else qputenv(name, value.toUtf8());
  }
  ~TEnv() {
    if (FHad) qputenv(FName, FOld);
    else qunsetenv(FName);
  }

 private:
  const char *FName;
  QByteArray FOld;
  bool FHad;
};

TEST(ProgramFolder, ChoiceOrderAndSeeding) {
  QTemporaryDir root;
  const QString exe = root.filePath("bin"), share = root.filePath("share"), home = root.filePath("home"),
                env = root.filePath("env"), xdg = root.filePath("xdg");
  QDir().mkpath(share + "/lang");
  QFile f(share + "/lang/English.ini");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[x]\n");
  f.close();
  QDir().mkpath(exe);
  TEnv shareEnv("VANTREL_SHARE", share), xdgEnv("XDG_DATA_HOME", xdg);

  struct TCase {
    const char *what;
    QStringList args;
    QString vantrelHome;
    bool exeHoldsLang;
    QString expected;
  };
  const std::vector<TCase> cases = {
      {"--home wins", {"prog", "--home", home, "x"}, env, true, home + "/"},
      {"then VANTREL_HOME", {"prog"}, env, true, env + "/"},
      {"then the executable's folder with lang/", {"prog"}, QString(), true, exe + "/"},
      {"then XDG_DATA_HOME/vantrel", {"prog"}, QString(), false, xdg + "/vantrel/"},
  };
  for (const TCase &c : cases) {
    if (c.exeHoldsLang) QDir().mkpath(exe + "/lang");
    else QDir(exe + "/lang").removeRecursively();
    // A null QString unsets the variable for this pass only.
    TEnv homeEnv("VANTREL_HOME", c.vantrelHome);
    // Resolving takes --home out of the list, so it works on a copy.
    QStringList args = c.args;
    EXPECT_EQ(ResolveProgramFolder(args, exe), c.expected) << c.what;
    EXPECT_FALSE(args.contains("--home")) << c.what;
    EXPECT_TRUE(QFile::exists(c.expected + "lang/English.ini")) << c.what;  // seeded
  }
}

}  // namespace
