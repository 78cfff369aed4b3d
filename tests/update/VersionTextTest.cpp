// Version texts from the update server, version comparison and the version
// strings compiled into our executables.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "update/TInstallHandOff.h"
#include "update/TTransferMeter.h"
#include "update/TVersionInfo.h"
#include "update/TVersionText.h"

namespace vantrel {
namespace {

// Surrounding white space, a byte order mark and leading zeros are cleaned away; anything but four
// plain numbers is rejected. Each part has to fit a signed 32-bit integer, so 2147483647 passes
// and 2147483648 does not. The mark stands in a literal of its own because a following digit would
// be read as part of the \xBF escape.
TEST(VersionText, CleanedAndValidated) {
  struct TCase {
    QByteArray raw;
    const char *cleaned;  // nullptr: rejected
  } cases[] = {
      {"2.1.0.1", "2.1.0.1"},
      {"2.1.0.1\n", "2.1.0.1"},
      {"2.1.0.1\r\n", "2.1.0.1"},
      {"\xEF\xBB\xBF"
       "2.1.0.1",
       "2.1.0.1"},
      {"\xEF\xBB\xBF"
       "2.1.0.1\r\n",
       "2.1.0.1"},
      {"  10.0.0.0 ", "10.0.0.0"},
      {"007.0.0.1", "7.0.0.1"},
      {"2147483647.0.0.0", "2147483647.0.0.0"},
      {"2.1", nullptr},
      {"2.1.0", nullptr},
      {"2.1.0.x", nullptr},
      {"2.1.0.1.5", nullptr},
      {"2..0.1", nullptr},
      {"2.1.0.", nullptr},
      {"", nullptr},
      {"\n", nullptr},
      {"<html>", nullptr},
      {"<html><body>2.1.0.1</body></html>", nullptr},
      {"99999999999.0.0.0", nullptr},
      {"2147483648.0.0.0", nullptr},
      {"-1.0.0.0", nullptr},
      {"+1.0.0.0", nullptr},
      {"1 .0.0.0", nullptr},
      {"2.1.0.1\n2.1.0.2", nullptr},
      {QByteArray(100, '1'), nullptr},
  };
  for (const TCase &c : cases) {
    const std::optional<TVersion> v = ParseVersionText(c.raw);
    SCOPED_TRACE(c.raw.toStdString());
    if (!c.cleaned) {
      // The message is evaluated only when the expectation fails, that is when v holds a value.
      EXPECT_FALSE(v.has_value()) << v->Text().toStdString();
    } else {
      ASSERT_TRUE(v.has_value());
      EXPECT_EQ(v->Text().toStdString(), c.cleaned);
    }
  }
}

TEST(VersionText, ComparedPartByPartAsNumbers) {
  struct TCase {
    const char *server, *installed;
    bool newer;
  } cases[] = {
      {"2.1.0.1", "2.1.0.0", true},  {"2.0.9.9", "2.1.0.0", false}, {"2.1.0.0", "2.1.0.0", false},
      {"3.0.0.0", "2.9.9.9", true},  {"10.0.0.0", "9.9.9.9", true}, {"9.9.9.9", "10.0.0.0", false},
      {"1.10.0.0", "1.9.0.0", true}, {"1.0.0.10", "1.0.0.9", true}, {"1.0.0.0", "1.0.0.1", false},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.server) + " vs " + c.installed);
    EXPECT_EQ(IsNewerVersion(*ParseVersionText(QString(c.server)), *ParseVersionText(QString(c.installed))), c.newer);
  }
}

// The file name is built from the parsed version, not from the served bytes, so neither the mark
// nor the line break gets into it.
TEST(VersionText, PackageFileNameCarriesTheCleanedVersion) {
  EXPECT_EQ(PackageFileName(*ParseVersionText(QByteArray("\xEF\xBB\xBF"
                                                         "1.2.3.4\n"))),
            "vantrel_1.2.3.4_" + PackageArchitecture() + ".deb");
}

TEST(VersionInfo, ReadsTheVersionCompiledIntoAnExecutable) {
  // This test program links the version block like every program does.
  const QStringList entries = ReadVersionSection(QStringLiteral("/proc/self/exe"));
  EXPECT_TRUE(entries.contains(QStringLiteral("FileVersion=" VANTREL_VERSION))) << entries.join(' ').toStdString();
  // SetAppName() selects the executable that getInstance() reports on. Changing it has to replace
  // what was read before, as the next two files show.
  TVersionInfo::SetAppName(QStringLiteral("/proc/self/exe"));
  EXPECT_EQ(TVersionInfo::getInstance().FileVersion(), VANTREL_VERSION);
  EXPECT_TRUE(ParseVersionText(TVersionInfo::getInstance().FileVersion()).has_value());
  TVersionInfo::SetAppName(QStringLiteral("/bin/sh"));  // an ELF file without the block
  EXPECT_TRUE(TVersionInfo::getInstance().FileVersion().isEmpty());
  TVersionInfo::SetAppName(QStringLiteral("/nonexistent/file"));
  EXPECT_TRUE(TVersionInfo::getInstance().getProperties().isEmpty());
  // The selected name is shared by the whole process, so it is reset for tests that run later.
  TVersionInfo::SetAppName({});
}

// The command is split into words first and {file} is replaced afterwards, within its word. So
// "/tmp/a b/p.deb" stays one argument despite the blank, and --pkg={file} becomes --pkg=/t/p.deb.
TEST(InstallHandOff, FileGoesIntoArgumentsNeverRunItself) {
  QString why;
  TInstallCommandLine line = InstallCommandLine("xdg-open {file}", "/tmp/a b/p.deb", &why);
  EXPECT_EQ(line.program, "xdg-open");
  EXPECT_EQ(line.arguments, QStringList{"/tmp/a b/p.deb"});
  line = InstallCommandLine("sh -c \"cp $1 /x\" sh --pkg={file}", "/t/p.deb", &why);
  EXPECT_EQ(line.program, "sh");
  EXPECT_EQ(line.arguments, (QStringList{"-c", "cp $1 /x", "sh", "--pkg=/t/p.deb"}));
  // A package path with shell characters stays one argument: there is no shell.
  line = InstallCommandLine("xdg-open {file}", "/t/$(reboot);.deb", &why);
  EXPECT_EQ(line.arguments, QStringList{"/t/$(reboot);.deb"});
  // Refused are commands without a program and those whose program would be the package itself,
  // quoted or not.
  for (const char *refused : {"{file}", "\"{file}\" --install", "", "   "}) {
    // Emptied so that a reason from an earlier round can't satisfy the check below.
    why.clear();
    EXPECT_TRUE(InstallCommandLine(refused, "/t/p.deb", &why).program.isEmpty()) << refused;
    EXPECT_FALSE(why.isEmpty()) << refused;
  }
}

TEST(TransferMeter, PercentAndSpeed) {
  struct TCase {
    int64_t total, count;
    uint64_t atMs;
    int percent;
    int64_t speed;
  } cases[] = {
      {1000, 500, 500, 50, 1000},  // 500 bytes in 0.5 s
      {1000, 500, 0, 50, 500000},  // no time passed: taken as 1 ms
      {0, 500, 1000, 0, 500},      // total unknown: 0 percent, no division by zero
      {-1, 500, 1000, 0, 500},
      {1000, 1000, 2000, 100, 500},
      {int64_t(6) << 30, int64_t(3) << 30, 1000, 50, int64_t(3) << 30},  // beyond 32 bits
  };
  for (const TCase &c : cases) {
    TTransferMeter m;
    // Starts at tick 10 instead of 0, so a meter that used the tick itself as elapsed time would
    // give wrong speeds.
    m.Begin(c.total, 10);
    const TTransferMeter::TReading r = m.Work(c.count, 10 + c.atMs);
    EXPECT_EQ(r.percent, c.percent) << c.total << " " << c.count;
    EXPECT_EQ(r.bytesPerSecond, c.speed) << c.total << " " << c.count;
  }
  // The speed is the one since the previous event, across a tick-counter wrap.
  TTransferMeter m;
  // UINT64_MAX - 99 lies 100 ticks before the counter returns to 0. Unsigned subtraction from
  // there to tick 100 still gives 200.
  m.Begin(4000, UINT64_MAX - 99);
  // Sets the previous event to 1000 bytes, so the next reading counts 3000 - 1000 bytes.
  m.Work(1000, UINT64_MAX - 99);
  EXPECT_EQ(m.Work(3000, 100).bytesPerSecond, 10000);  // 2000 bytes in 200 ms
}

}  // namespace
}  // namespace vantrel
