/*
 * The tests check TSettingsFile, which gives typed access to an INI file, and the TIniFile beneath
 * it. A getter falls back to a default when its value is missing or unreadable, while a setter
 * writes to disk at once, so a second object on the same path sees the change. The proxy password
 * is the exception: it goes to an ISecretStore, replaced here by an in-memory store or by one that
 * always refuses. The last tests cover text encodings, where a file that cannot be decoded must
 * stay untouched byte for byte.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QStringEncoder>
#include <climits>
#include <QTemporaryDir>

#include "storage/TSettingsFile.h"

using namespace vantrel;

namespace {

// A file that cannot be opened gives an empty text, so a caller cannot tell it from an empty file.
QString ReadText(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// ASSERT_TRUE contains a plain return, so the function must be void; a failure ends only this
// helper, not the test that called it. The file is flushed and closed when f goes out of scope.
void WriteText(const QString &path, const QString &text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text.toUtf8());
}

// A store that behaves like a system without a keyring.
class TNoKeyring : public ISecretStore {
 public:
  TSecretResult Write(const QString &, const QString &) override { return {TSecretStatus::Unavailable, "no keyring"}; }
  TSecretResult Read(const QString &, QString &) override { return {TSecretStatus::Unavailable, "no keyring"}; }
  TSecretResult Remove(const QString &) override { return {TSecretStatus::Unavailable, "no keyring"}; }
};

class SettingsFile : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // Shared by every settings object of a test, so a password outlives the object that saved it, as
  // it would in a real keyring.
  TMemorySecretStore secrets;
  QString path() const { return TSettingsFile::FileNameIn(dir.path()); }
  // Makes a new object on the same path with each call, so tests can act as a restarted program.
  TSettingsFile file() { return TSettingsFile(path(), &secrets); }
};

}  // namespace

TEST_F(SettingsFile, MissingFileReadsAllDefaultsAndStaysMissing) {
  const TSettingsFile s = file();
  // This default is not a constant but the computer's own offset, so it is compared with the
  // function that supplies it.
  EXPECT_EQ(s.TimeZoneHours(), SystemTimeZoneHours());
  EXPECT_DOUBLE_EQ(s.Lkm(), 0.7);
  EXPECT_DOUBLE_EQ(s.Cost(), 1.0);
  EXPECT_EQ(s.SyncTimer(), 30);
  EXPECT_DOUBLE_EQ(s.DbSizeLimit(), 250.0);
  EXPECT_FALSE(s.RunOnStartup());
  EXPECT_FALSE(s.AutoUpdate());
  EXPECT_EQ(s.DefaultType(), 0);
  EXPECT_EQ(s.Language(), "English");
  EXPECT_FALSE(s.AutoSync());
  EXPECT_FALSE(s.UseProxyServer());
  EXPECT_EQ(s.ProxyServer(), "");
  // A column without an entry counts as shown, so a new column is visible to users with an older
  // file.
  EXPECT_EQ(s.ReadColumns(SettingsKeys::OperationColumns, 3), QVector<bool>({true, true, true}));
  EXPECT_EQ(s.CentralKeyText(), "");
  EXPECT_EQ(s.CentralParams(), "");
  EXPECT_EQ(s.TileUrl(), "");
  EXPECT_EQ(s.UpdateUrl(), "");
  // LastCheck missing: "now", so the update check finds 0 days.
  EXPECT_FALSE(s.HasLastCheck());
  EXPECT_EQ(s.WholeDaysSinceLastCheck(45000.5), 0);
  // None of the getters above may create the file as a side effect.
  EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(SettingsFile, TimeZoneRefreshReplacesMissingEmptyOrBadValues) {
  // INT_MIN can never be a real offset, so it serves as the mark for "whatever this computer has".
  struct Case {
    const char *content;  // null: no file
    int expected;         // INT_MIN: the computer's offset
  } cases[] = {{nullptr, INT_MIN}, {"[settings]\ntimezone=\n", INT_MIN}, {"[settings]\ntimezone=abc\n", INT_MIN},
               {"[SETTINGS]\nTimeZone=-5\n", -5}, {"[settings]\ntimezone=13\n", 13}};
  for (const Case &c : cases) {
    // Without this the case with no file would only hold for the first entry, and later cases
    // would start from what the refresh wrote.
    QFile::remove(path());
    if (c.content) WriteText(path(), c.content);
    TSettingsFile s = file();
    const int expected = c.expected == INT_MIN ? SystemTimeZoneHours() : c.expected;
    // The refresh keeps a valid number, such as -5, and otherwise takes the system's offset. The
    // -5 case also spells section and key differently, which must not matter.
    EXPECT_EQ(s.RefreshTimeZone(), expected) << (c.content ? c.content : "(no file)");
    // The result is also written to the file; "?" is the fallback because it can never equal a
    // number.
    EXPECT_EQ(s.Ini().ReadString("settings", "timezone", "?"), QString::number(expected));
  }
}

TEST_F(SettingsFile, TypedValuesRoundTrip) {
  // The values lie away from the defaults, for example 600 against 30 for the timer, so a write
  // that got lost would show.
  TSettingsFile s = file();
  s.SetTimeZoneHours(-12);
  s.SetLkm(0.15);
  s.SetCost(2.5);
  s.SetSyncTimer(600);
  s.SetDbSizeLimit(10000);
  s.SetRunOnStartup(true);
  s.SetAutoUpdate(true);
  s.SetDefaultType(6);
  s.SetLastCheck(EncodeDateTime(2024, 2, 29, 23, 59, 58));
  s.SetLanguage("Français");
  s.SetAutoSync(true);
  s.SetUseProxyServer(true);
  s.SetProxyServer("proxy.example");
  s.SetProxyPort("3128");
  // In an INI file a semicolon can start a comment and quotes may be stripped; both have to
  // survive inside a value.
  s.SetProxyUsername("o'brien \"x\"; y");
  // The value has an equals sign of its own, so only the first one in a line may separate key and
  // value.
  s.SetCentralKeyText("k=y;\"'");
  s.SetCentralParams("414243");
  s.SetTileUrl("https://tiles.example/{z}/{x}/{y}.png");
  s.SetGeocodeUrl("https://geo.example/");
  s.SetUpdateUrl("http://127.0.0.1:8080/vod");

  const TSettingsFile r(path(), &secrets);  // a second reader sees every write at once
  EXPECT_EQ(r.TimeZoneHours(), -12);
  EXPECT_DOUBLE_EQ(r.Lkm(), 0.15);
  EXPECT_DOUBLE_EQ(r.Cost(), 2.5);
  EXPECT_EQ(r.SyncTimer(), 600);
  EXPECT_DOUBLE_EQ(r.DbSizeLimit(), 10000);
  EXPECT_TRUE(r.RunOnStartup());
  EXPECT_TRUE(r.AutoUpdate());
  EXPECT_EQ(r.DefaultType(), 6);
  EXPECT_TRUE(r.HasLastCheck());
  // Both sides are turned into whole seconds, so tiny rounding differences in the date value do
  // not matter.
  EXPECT_EQ(DateTimeToUnixSeconds(r.LastCheck(0)), DateTimeToUnixSeconds(EncodeDateTime(2024, 2, 29, 23, 59, 58)));
  // Counts full spans of 24 hours, not calendar dates: from 29 February 23:59:58 to 16 March
  // 00:00:00 is 15 days and 2 seconds, so 15. One day more gives 16.
  EXPECT_EQ(r.WholeDaysSinceLastCheck(EncodeDateTime(2024, 3, 16, 0, 0, 0)), 15);
  EXPECT_EQ(r.WholeDaysSinceLastCheck(EncodeDateTime(2024, 3, 16, 0, 0, 0) + 1), 16);
  EXPECT_EQ(r.Language(), "Français");
  EXPECT_TRUE(r.AutoSync());
  EXPECT_TRUE(r.UseProxyServer());
  EXPECT_EQ(r.ProxyServer(), "proxy.example");
  EXPECT_EQ(r.ProxyPort(), "3128");
  EXPECT_EQ(r.ProxyUsername(), "o'brien \"x\"; y");
  EXPECT_EQ(r.CentralKeyText(), "k=y;\"'");
  EXPECT_EQ(r.CentralParams(), "414243");
  EXPECT_EQ(r.TileUrl(), "https://tiles.example/{z}/{x}/{y}.png");
  EXPECT_EQ(r.GeocodeUrl(), "https://geo.example/");
  EXPECT_EQ(r.UpdateUrl(), "http://127.0.0.1:8080/vod");
  // Portable forms in the file: "." decimals, "1"/"0" booleans.
  const QString text = ReadText(path());
  EXPECT_TRUE(text.contains("lkm=0.15\n"));
  EXPECT_TRUE(text.contains("RunOnStartup=1\n"));
}

TEST_F(SettingsFile, ValueFormsAcceptedWhenReading) {
  WriteText(path(),
            "[settings]\nlkm=0,5\ncost=1.25\ndbSizeLimit=lots\nsyncTimer=x\nAutoSync=true\nAutoUpdate=2\n"
            "RunOnStartup=0\nLastCheck=01/02/2024 01:30:00 PM\n");
  const TSettingsFile s = file();
  // A decimal comma is accepted when reading, although the setters write a point.
  EXPECT_DOUBLE_EQ(s.Lkm(), 0.5);
  EXPECT_DOUBLE_EQ(s.Cost(), 1.25);
  EXPECT_DOUBLE_EQ(s.DbSizeLimit(), 250.0);  // unreadable -> default
  EXPECT_EQ(s.SyncTimer(), 30);
  EXPECT_TRUE(s.AutoSync());
  // The stored value is 2: a number other than 0 and 1 counts as true here.
  EXPECT_TRUE(s.AutoUpdate());
  EXPECT_FALSE(s.RunOnStartup());
  // A slashed date is read day first, so 01/02/2024 is 1 February, and 01:30 PM becomes 13:30.
  EXPECT_EQ(DateTimeToUnixSeconds(s.LastCheck(0)), DateTimeToUnixSeconds(EncodeDateTime(2024, 2, 1, 13, 30, 0)));
}

TEST_F(SettingsFile, IniKeepsOtherContentAndLooksUpCaseInsensitively) {
  // The file has Windows line ends, a comment and blank lines, to show what a rewrite keeps and
  // what it changes.
  WriteText(path(), "; kept comment\r\n[Other]\r\nA=1\r\n\r\n[settings]\r\nLKM=3\r\n\r\n[Last]\r\nz=9\r\n");
  TIniFile ini(path());
  EXPECT_TRUE(ini.SectionExists("SETTINGS"));
  EXPECT_TRUE(ini.ValueExists("settings", "lkm"));
  EXPECT_FALSE(ini.ValueExists("settings", "cost"));
  EXPECT_FALSE(ini.ValueExists("nothere", "lkm"));
  ini.WriteFloat("Settings", "lkm", 4.5);  // replaces in place, keeps the key's spelling
  // A new key goes after the last key of its section and before the blank line, not at the end of
  // the file.
  ini.WriteString("settings", "new", "v");
  ini.WriteString("Fresh", "k", "x");
  // The whole file is rewritten with plain line feeds, while the comment, blank lines and spelling
  // stay. The new section is appended at the end.
  EXPECT_EQ(ReadText(path()),
            "; kept comment\n[Other]\nA=1\n\n[settings]\nLKM=4.5\nnew=v\n\n[Last]\nz=9\n[Fresh]\nk=x\n");
  EXPECT_EQ(ini.ReadSections(), QStringList({"Other", "settings", "Last", "Fresh"}));
  EXPECT_EQ(ini.ReadSection("SETTINGS"), QStringList({"LKM", "new"}));
  // Takes the header, its keys and the blank line after them, but leaves the comment that stood
  // above the section.
  ini.EraseSection("other");
  // Removing the only key leaves the empty [Last] header in place.
  ini.DeleteKey("last", "Z");
  EXPECT_FALSE(ini.SectionExists("Other"));
  EXPECT_EQ(ReadText(path()), "; kept comment\n[settings]\nLKM=4.5\nnew=v\n\n[Last]\n[Fresh]\nk=x\n");
  // Written out, this would be the line "a=b=v", which reads back as key a, so the name is
  // refused.
  EXPECT_THROW(ini.WriteString("s", "a=b", "v"), EIniFileError);
  // Missing folders are not created; the write fails with an exception instead of being lost
  // silently.
  EXPECT_THROW(TIniFile(dir.path() + "/no/such/folder/x.ini").WriteString("s", "k", "v"), EIniFileError);
}

TEST_F(SettingsFile, ColumnSectionsEraseAndRewrite) {
  TSettingsFile s = file();
  // Types count from 0 and section names from 1, so type 6 uses columns7.
  EXPECT_EQ(TSettingsFile::HistoricalColumnsSection(0), "columns1");
  EXPECT_EQ(TSettingsFile::HistoricalColumnsSection(6), "columns7");
  const QString section = TSettingsFile::HistoricalColumnsSection(2);
  s.WriteColumns(section, {true, false, true, false, true}, true);
  s.WriteColumns(section, {false, true}, true);  // erased first: col2..col4 are gone, read as shown
  // The first write set col3 to false. Had the second one not erased the section, that false would
  // still be there; erased, it falls back to true.
  EXPECT_EQ(s.ReadColumns(section, 5), QVector<bool>({false, true, true, true, true}));
  s.WriteColumns(SettingsKeys::LiveTrackingColumns, {false, false, false}, false);
  s.WriteColumns(SettingsKeys::LiveTrackingColumns, {true}, false);  // not erased: others stay
  // The second write touches only the first column, so the other two keep the false from the write
  // before.
  EXPECT_EQ(s.ReadColumns(SettingsKeys::LiveTrackingColumns, 3), QVector<bool>({true, false, false}));
  EXPECT_FALSE(s.ColumnShown(section, 0));
}

TEST_F(SettingsFile, ProxyPasswordGoesToTheSecretStoreNeverTheFile) {
  // The file starts with a password in clear text, to show that saving a new one also removes that
  // key.
  WriteText(path(), "[ProxyServer]\nProxyPassword=old-clear\n");  // an older file
  TSettingsFile s = file();
  s.SetProxyUsername("me");
  const TSecretResult w = s.SetProxyPassword("s3cr'et\"");
  EXPECT_TRUE(w.Ok());
  QString back;
  // Read through a new object, so the password must come from the store and not from a copy kept
  // in s.
  EXPECT_TRUE(TSettingsFile(path(), &secrets).ReadProxyPassword(back).Ok());
  EXPECT_EQ(back, "s3cr'et\"");
  EXPECT_FALSE(ReadText(path()).contains("ProxyPassword"));
  EXPECT_FALSE(ReadText(path()).contains("s3cr"));
  // A second settings file (another program folder) has its own entry.
  EXPECT_EQ(TSettingsFile(dir.path() + "/other.ini", &secrets).ReadProxyPassword(back).Status, TSecretStatus::NotFound);
  // Setting an empty password removes the entry, so the next read reports NotFound rather than an
  // empty secret.
  EXPECT_TRUE(s.SetProxyPassword("").Ok());
  EXPECT_EQ(s.ReadProxyPassword(back).Status, TSecretStatus::NotFound);
  // The output is empty after a failed read, so the caller is not left with the earlier password.
  EXPECT_EQ(back, "");
}

TEST_F(SettingsFile, ProxyPasswordWithoutKeyringIsRefusedClearly) {
  TNoKeyring none;
  TSettingsFile s(path(), &none);
  // The refusal comes back as a result, not as an exception, and the password must not end up in
  // the file as a fallback.
  const TSecretResult r = s.SetProxyPassword("topsecret");
  EXPECT_EQ(r.Status, TSecretStatus::Unavailable);
  EXPECT_TRUE(r.Message.contains("not saved")) << r.Message.toStdString();
  EXPECT_FALSE(ReadText(path()).contains("topsecret"));
  // The real keyring store outside an application (no event loop) is unavailable, not a hang.
  TKeychainSecretStore keyring;
  EXPECT_EQ(keyring.Write("k", "v").Status, TSecretStatus::Unavailable);
}

namespace {

// Raw bytes are needed here, since decoding the text would hide the encoding and the byte-order
// mark under test.
QByteArray ReadBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Builds the expected bytes for one encoding. The mark is written only on request, because Qt's
// default flag leaves it out.
QByteArray Encoded(QStringConverter::Encoding encoding, bool mark, const QString &text) {
  QStringEncoder encoder(encoding, mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
  return encoder.encode(text);
}

}  // namespace

TEST_F(SettingsFile, UnicodeFilesAreReadAndWrittenBackInTheirOwnEncoding) {
  // German and Arabic letters together fit no common single-byte code page, so a wrong guess at
  // the encoding would damage at least one of them.
  const QString content = QStringLiteral("[central]\r\nkeytext=Schlüssel\r\n[settings]\r\nLanguage=العربية\r\n");
  struct TCase {
    const char *what;
    QStringConverter::Encoding encoding;
    bool mark;
  } cases[] = {{"UTF-8", QStringConverter::Utf8, false},
               {"UTF-8 with a mark", QStringConverter::Utf8, true},
               {"UTF-16 little-endian with a mark", QStringConverter::Utf16LE, true},
               {"UTF-16 big-endian with a mark", QStringConverter::Utf16BE, true}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path(), Encoded(c.encoding, c.mark, content));
    TSettingsFile s = file();
    // An empty problem text means that the file was decoded and may be written.
    EXPECT_EQ(s.Ini().Problem(), "");
    EXPECT_EQ(s.CentralKeyText(), QStringLiteral("Schlüssel"));
    EXPECT_EQ(s.Language(), QStringLiteral("العربية"));
    // Changing one value rewrites the whole file, which is where the encoding or the mark could
    // get lost.
    s.SetLastCheck(EncodeDateTime(2026, 1, 2, 3, 4, 5));
    // Compares every byte: the encoding and mark are those of the original, the line ends become
    // plain line feeds, and the new key joins [settings].
    EXPECT_EQ(ReadBytes(path()),
              Encoded(c.encoding, c.mark,
                      QStringLiteral("[central]\nkeytext=Schlüssel\n[settings]\nLanguage=العربية\n"
                                     "LastCheck=2026-01-02 03:04:05\n")));
  }
}

TEST_F(SettingsFile, AFileThatCannotBeReadIsNeverWrittenAndSaysWhy) {
  const QString content = QStringLiteral("[central]\nkeytext=k\n[settings]\ntimezone=3\n");
  // Each input fails for its own reason: no mark to identify UTF-16, a byte that is not valid
  // UTF-8 where it stands, an odd number of bytes, and plain junk. The junk is given with its
  // length because its first byte is zero and would otherwise end the string.
  struct TCase {
    const char *what;
    QByteArray bytes;
  } cases[] = {{"UTF-16 without a mark", Encoded(QStringConverter::Utf16LE, false, content)},
               {"another code page", QByteArray("[central]\nkeytext=cl\xe9\n")},
               {"UTF-16 cut in half a character", Encoded(QStringConverter::Utf16LE, true, content).chopped(1)},
               {"binary junk", QByteArray("\x00\x01\x02\xff\xfe\x80garbage", 13)}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path(), c.bytes);
    TSettingsFile s = file();
    EXPECT_EQ(s.Ini().Problem(), path() + " cannot be read: it is neither UTF-8 text nor UTF-16 text with a "
                                           "byte-order mark");
    EXPECT_EQ(s.CentralKeyText(), "");  // nothing is guessed from it
    // The refresh still returns a usable offset and does not throw, even though it cannot store
    // it.
    EXPECT_EQ(s.RefreshTimeZone(), SystemTimeZoneHours());
    // Caught by hand rather than with EXPECT_THROW, because the message has to repeat the problem
    // and say that the file was left alone.
    try {
      s.SetLastCheck(EncodeDateTime(2026, 1, 2, 3, 4, 5));
      ADD_FAILURE() << "written";
    } catch (const EIniFileError &e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), s.Ini().Problem() + "; it was left as it was");
    }
    EXPECT_THROW(s.WriteColumns(SettingsKeys::OperationColumns, {true}, true), EIniFileError);
    // Saving a password also edits the file to drop a clear-text key, so it is refused here even
    // though the secret store works.
    EXPECT_THROW(s.SetProxyPassword("p"), EIniFileError);
    // Checked after all the attempts above, so none of them may have changed or shortened the
    // file.
    EXPECT_EQ(ReadBytes(path()), c.bytes);
  }
}
