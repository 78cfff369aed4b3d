#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "storage/CentralParams.h"
#include "storage/ConfigSetup.h"
#include "storage/SharedModel.h"
#include "storage/TSettingsFile.h"

using namespace vantrel;

namespace {

const QString Key = QStringLiteral("k3y-text-17-chars");

TEST(CentralCipher, KeyedSubtractionOnKnownText) {
  // 'A' (0x41) + 'k' (0x6B) = 0xAC; 'B' + 0x6B = 0xAD; the key repeats.
  EXPECT_EQ(EncipherText("AB", "k"), "ACAD");
  EXPECT_EQ(DecipherText("ACAD", "k"), "AB");
  EXPECT_EQ(DecipherText("acad", "k"), "AB");
  // Non-ASCII text goes as UTF-8 bytes whose sums wrap past 255 and back.
  EXPECT_EQ(DecipherText(EncipherText("p\u00e4ssw\u00f6rd", Key), Key), "p\u00e4ssw\u00f6rd");
  EXPECT_THROW(DecipherText("ABC", Key), ECentralParams);   // odd digit count
  EXPECT_THROW(DecipherText("ZZ", Key), ECentralParams);    // not hexadecimal
  EXPECT_THROW(DecipherText("AC", ""), ECentralParams);     // no key text
}

TEST(CentralCipher, ParametersRoundTripByPosition) {
  const TCentralParams in{"db.example:3307", "central", "reader", "p\"a'ss;=word"};
  const QString hex = EncipherCentralParams(in, Key);
  EXPECT_EQ(hex.size() % 2, 0);
  const TCentralParams out = DecipherCentralParams(hex, Key);
  EXPECT_EQ(out.Host, in.Host);
  EXPECT_EQ(out.Database, in.Database);
  EXPECT_EQ(out.User, in.User);
  EXPECT_EQ(out.Password, in.Password);  // "=" inside a value survives
  // Names before "=" are not used; only the positions count.
  const TCentralParams byPos = DecipherCentralParams(EncipherText("a=h&b=d&c=u&d=p", Key), Key);
  EXPECT_EQ(byPos.Host + byPos.Database + byPos.User + byPos.Password, "hdup");
  EXPECT_THROW(DecipherCentralParams(EncipherText("a=h&b=d&c=u", Key), Key), ECentralParams);
  EXPECT_THROW(EncipherCentralParams({"h", "d", "u", "p&q"}, Key), ECentralParams);
}

class CentralConnectionTest : public ::testing::Test {
 protected:
  QTemporaryDir home;
  TMemorySecretStore secrets;
  void SetUp() override {
    AppSettings.AppPath = home.path() + "/";
    AppSettings.Server = AppSettings.Database = AppSettings.UserName = AppSettings.Password = QString();
  }
  void TearDown() override { CentralConnection.reset(); }
  TSettingsFile settings() { return TSettingsFile(TSettingsFile::FileNameIn(home.path()), &secrets); }
  void WriteKeyFile(const QByteArray &text) {
    QFile f(CentralKeyFileName(AppSettings.AppPath));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
};

TEST_F(CentralConnectionTest, NothingConfiguredIsSaidClearly) {
  const QString error = LoadCentralConnection(settings());
  EXPECT_TRUE(error.contains("not configured")) << error.toStdString();
  ASSERT_NE(CentralConnection, nullptr);  // created anyway, from what AppSettings holds
  EXPECT_TRUE(CentralConnection->AHost.isEmpty());
}

TEST_F(CentralConnectionTest, SettingsTextAndKeyFileWhichWins) {
  TSettingsFile s = settings();
  s.SetCentralKeyText(Key);
  s.SetCentralParams(EncipherCentralParams({"from-settings:3400", "central", "u", "p"}, Key));
  EXPECT_EQ(LoadCentralConnection(s), "");
  EXPECT_EQ(AppSettings.Server, "from-settings:3400");
  EXPECT_EQ(AppSettings.Port, 3306);
  EXPECT_EQ(CentralConnection->AHost, "from-settings");
  EXPECT_EQ(CentralConnection->APort, 3400);
  EXPECT_EQ(CentralConnection->ADatabase, "central");

  // The first line of a "key" file takes precedence over the settings.
  WriteKeyFile(EncipherCentralParams({"from-key", "c2", "u2", "p2"}, Key).toLatin1() + "\r\nignored line\n");
  EXPECT_EQ(LoadCentralConnection(s), "");
  EXPECT_EQ(AppSettings.Server, "from-key");
  EXPECT_EQ(CentralConnection->APort, 3306);
  EXPECT_EQ(AppSettings.Password, "p2");

  // A damaged file: the reason comes back, the earlier parameters stay.
  WriteKeyFile("XYZ");
  EXPECT_FALSE(LoadCentralConnection(s).isEmpty());
  EXPECT_EQ(AppSettings.Server, "from-key");
  EXPECT_EQ(CentralConnection->AHost, "from-key");
}

}  // namespace
