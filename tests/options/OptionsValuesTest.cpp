/*
 * Checks how the options are loaded from and applied to a settings file, when an update check is
 * due, and how the autostart entry is written. The fixture keeps the settings in a temporary
 * folder and the proxy password in a secret store in memory, which is shared by the TSettingsFile
 * objects a test makes unless it passes another store. Loading also changes the process-wide
 * AppSettings and may write to the file, so the tests look at the values returned, at AppSettings
 * and at the text on disk. The startup tests need no fixture; the one that writes files redirects
 * the configuration folder through the environment.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "options/TOptionsValues.h"
#include "options/TStartupEntry.h"
#include "storage/SharedModel.h"

using namespace vantrel;

namespace {

QString ReadText(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Stands for a desktop without a keyring: writing, reading and removing all answer Unavailable.
class TNoKeyring : public ISecretStore {
 public:
  TSecretResult Write(const QString &, const QString &) override { return {TSecretStatus::Unavailable, "no keyring"}; }
  TSecretResult Read(const QString &, QString &) override { return {TSecretStatus::Unavailable, "no keyring"}; }
  TSecretResult Remove(const QString &) override { return {TSecretStatus::Unavailable, "no keyring"}; }
};

class OptionsValues : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  TMemorySecretStore secrets;
  QString path() const { return TSettingsFile::FileNameIn(dir.path()); }
  // Each call makes a new object on the same path, so a second one sees what the first has stored
  // and not what it still holds in memory.
  TSettingsFile file(ISecretStore *store = nullptr) { return TSettingsFile(path(), store ? store : &secrets); }
  const TDateTime now = EncodeDateTime(2026, 12, 13, 10, 0, 0);
};

}  // namespace

TEST_F(OptionsValues, MissingFileLoadsDefaultsAndWritesTheTimeZoneAtOnce) {
  // AppSettings outlives a single test. The value -1 is no whole number of hours, so the later
  // check shows that loading has set it.
  AppSettings.TimeZone = -1;
  TSettingsFile s = file();
  const TOptionsValues v = LoadOptions(s, 7);
  TOptionsValues expected;
  // The system's offset is limited to -12 to 13 hours, the same range that applies to a value from
  // the file.
  expected.TimeZone = std::clamp(SystemTimeZoneHours(), -12, 13);
  expected.Language = "English";
  EXPECT_EQ(v, expected);
  // Hours in the options and the file, seconds in AppSettings: -5 hours is stored there as -18000.
  EXPECT_EQ(AppSettings.TimeZone, expected.TimeZone * 3600);
  // Only the time zone is written by loading.
  EXPECT_EQ(ReadText(path()).trimmed(), QStringLiteral("[settings]\ntimezone=%1").arg(expected.TimeZone));
}

TEST_F(OptionsValues, ApplyThenLoadGivesTheSameValues) {
  TOptionsValues v;
  v.TimeZone = -5;
  v.Lkm = 0.25;
  v.Cost = 3.5;
  v.SyncTimer = 45;
  v.DbSizeLimit = 1200;
  v.RunOnStartup = true;
  v.AutoUpdate = true;
  v.DefaultType = 6;
  v.Language = "Arabic";
  v.UseProxyServer = true;
  v.ProxyServer = "proxy.example";
  v.ProxyPort = "3128";
  v.ProxyUsername = "fleet";
  // Contains "=" and ";", which have a meaning in an INI file, so a careless write would cut or
  // split it.
  v.ProxyPassword = "s3cret=;x";
  TSettingsFile s = file();
  EXPECT_TRUE(ApplyOptions(s, v, now, QString()).Ok());
  // Loads through a second object, so the values must have travelled through the file and the
  // secret store.
  TSettingsFile again = file();
  EXPECT_EQ(LoadOptions(again, 7), v);
  EXPECT_EQ(AppSettings.TimeZone, -5 * 3600);
  const QString text = ReadText(path());
  // The password goes to the secret store; no part of it may appear in the settings file.
  EXPECT_FALSE(text.contains("s3cret")) << text.toStdString();
  EXPECT_TRUE(text.contains("syncTimer=45")) << text.toStdString();
  EXPECT_TRUE(text.contains("Language=Arabic")) << text.toStdString();
}

TEST_F(OptionsValues, LoadKeepsValuesInTheControlsRanges) {
  QFile f(path());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Each value lies outside its range and is pulled to the nearest end: 20 becomes 13, 0 becomes
  // 0.01, 250 becomes 100, 5 becomes 15 and 99999 becomes 10000. DefaultType differs: with 7
  // passed to LoadOptions, 6 is still accepted and 7 falls back to 0.
  f.write("[settings]\ntimezone=20\nlkm=0\ncost=250\nsyncTimer=5\ndbSizeLimit=99999\nDefaultType=7\n");
  // Closing writes out the buffered text before the settings object reads the file.
  f.close();
  TSettingsFile s = file();
  const TOptionsValues v = LoadOptions(s, 7);
  EXPECT_EQ(v.TimeZone, 13);
  EXPECT_DOUBLE_EQ(v.Lkm, 0.01);
  EXPECT_DOUBLE_EQ(v.Cost, 100);
  EXPECT_EQ(v.SyncTimer, 15);
  EXPECT_DOUBLE_EQ(v.DbSizeLimit, 10000);
  EXPECT_EQ(v.DefaultType, 0);
  EXPECT_EQ(s.TimeZoneHours(), 13);  // what the edit shows is what the file keeps
}

TEST_F(OptionsValues, ApplyWritesEnglishForNoLanguageAndLastCheckOnlyWhenMissing) {
  TSettingsFile s = file();
  TOptionsValues v;
  ApplyOptions(s, v, now, QString());
  EXPECT_EQ(s.Language(), "English");
  EXPECT_DOUBLE_EQ(s.LastCheck(0), now);
  // Twenty days later the first date must still stand; moving it on each apply would keep
  // postponing the update check.
  ApplyOptions(s, v, now + 20, QString());
  EXPECT_DOUBLE_EQ(s.LastCheck(0), now);
}

// Parts of a day are dropped before comparing: 15.9 days count as 15, which is not more than 15,
// and 16 is the first that is due. Without a stored date, or with automatic updates off, no check
// is due.
TEST_F(OptionsValues, UpdateCheckRunsAfterMoreThanFifteenWholeDays) {
  struct Case {
    bool autoUpdate;
    double daysAgo;  // < 0: no LastCheck key
    bool due;
  } cases[] = {{true, 16, true}, {true, 15, false}, {true, 15.9, false}, {false, 40, false}, {true, -1, false}};
  for (const Case &c : cases) {
    // Otherwise a case without LastCheck would find the date written by an earlier one.
    QFile::remove(path());
    TSettingsFile s = file();
    s.SetAutoUpdate(c.autoUpdate);
    if (c.daysAgo >= 0) s.SetLastCheck(now - c.daysAgo);
    EXPECT_EQ(UpdateCheckDue(s, now), c.due) << c.autoUpdate << " " << c.daysAgo;
  }
}

TEST_F(OptionsValues, ProxyPasswordWithoutKeyringIsNotKeptAndSaysSo) {
  TNoKeyring none;
  TSettingsFile s = file(&none);
  TOptionsValues v;
  v.ProxyPassword = "typed";
  // The rest of the options are applied as usual; the result reports only what became of the
  // password.
  const TSecretResult r = ApplyOptions(s, v, now, QString());
  EXPECT_EQ(r.Status, TSecretStatus::Unavailable);
  EXPECT_TRUE(r.Message.contains("not saved")) << r.Message.toStdString();
  EXPECT_FALSE(ReadText(path()).contains("typed"));
  // Unchanged password (the keyring could not be read): nothing is attempted.
  v.ProxyPassword.clear();
  EXPECT_TRUE(ApplyOptions(s, v, now, QString()).Ok());
}

TEST_F(OptionsValues, FirstUseHandOffOnlyWithoutAccountAndFolders) {
  EXPECT_TRUE(FirstUseHandOffDue("", 0));
  EXPECT_FALSE(FirstUseHandOffDue("fleet", 0));
  EXPECT_FALSE(FirstUseHandOffDue("", 1));
}

TEST(StartupEntry, CheckedWritesTheEntryAndUncheckedRemovesIt) {
  QTemporaryDir config;
  // The variable is pointed at a temporary folder, so the user's own autostart entry is not
  // touched. It is put back at the end.
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  const QString entry = config.filePath("autostart/VOD.desktop");
  EXPECT_EQ(StartupEntryPath(), entry);

  ASSERT_TRUE(ApplyStartupEntry(true, "/opt/vantrel/bin/vantrel"));
  const QString text = ReadText(entry);
  EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nExec=/opt/vantrel/bin/vantrel\n")) << text.toStdString();
  // Checking again writes the current path.
  ASSERT_TRUE(ApplyStartupEntry(true, "/home/me/My Apps/vantrel"));
  EXPECT_TRUE(ReadText(entry).contains("\nExec=\"/home/me/My Apps/vantrel\"\n"));
  // Removing needs no program path, so an empty one will do.
  ASSERT_TRUE(ApplyStartupEntry(false, QString()));
  EXPECT_FALSE(QFile::exists(entry));
  EXPECT_TRUE(ApplyStartupEntry(false, QString()));  // nothing to remove

  // A null array means that the variable was not set, which differs from being set to an empty
  // text, so it is removed again rather than set.
  if (saved.isNull()) qunsetenv("XDG_CONFIG_HOME");
  else qputenv("XDG_CONFIG_HOME", saved);
}

// Quoting and escaping come in two layers. A "$" makes the path quoted and gets a backslash, and
// that backslash is doubled for the entry file, so /a$b/v is written as "/a\\$b/v". A "%" would
// start a field code and is doubled, but needs no quotes.
TEST(StartupEntry, ExecValueQuotesAndEscapesSpecialCharacters) {
  struct Case {
    const char *path, *exec;
  } cases[] = {
      {"/usr/bin/vantrel", "/usr/bin/vantrel"},
      {"/a b/vantrel", "\"/a b/vantrel\""},
      {"/a$b/v", "\"/a\\\\$b/v\""},
      {"/100%/v", "/100%%/v"},
      {"/a\"b/v", "\"/a\\\\\"b/v\""},
  };
  for (const Case &c : cases) EXPECT_EQ(DesktopExecValue(c.path), c.exec) << c.path;
}
