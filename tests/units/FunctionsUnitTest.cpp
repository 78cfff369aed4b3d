/*
 * Checks the conversions between dates, Unix seconds and the program's texts, and the wording of
 * file sizes. Most values sit on an edge, such as midnight, the last second of a day or one byte
 * below the next unit, and several conversions are run both ways to show that nothing is lost.
 */
#include <gtest/gtest.h>

#include "Units/FunctionsUnit.h"

using namespace vantrel;

TEST(TimeHelpers, UnixSecondsAndDays) {
  EXPECT_EQ(DateTimeToUnixSeconds(EncodeDateTime(1970, 1, 2)), 86400);
  EXPECT_EQ(DateTimeToUnixSeconds(EncodeDateTime(2026, 3, 5, 13, 4, 59)), 1772715899);
  EXPECT_EQ(DateTimeToUnixSeconds(UnixSecondsToDateTime(1772715899)), 1772715899);
  // The time of day is dropped: 1772715899 less its 47099 seconds since midnight is 1772668800.
  EXPECT_EQ(DateToUnixMidnight(EncodeDateTime(2026, 3, 5, 23, 59, 59)), 1772668800);
  EXPECT_EQ(DateToUnixMidnight(UnixSecondsToDateTime(1772668800)), 1772668800);  // exact midnight stays
  EXPECT_EQ(SecondsOfDay(EncodeDateTime(2026, 3, 5, 13, 4, 59)), 13 * 3600 + 4 * 60 + 59);
}

TEST(TimeHelpers, HMSRoundTrips) {
  EXPECT_EQ(SecondsToHMS(3725), "1 H 2 M 5 S");
  EXPECT_EQ(SecondsToHMS(0), "0 H 0 M 0 S");
  EXPECT_EQ(SecondsToHMS(86400), "24 H 0 M 0 S");
  // A split of s / 3600 in floating point gives "23 H 59 M 58 S" here.
  EXPECT_EQ(SecondsToHMS(86399), "23 H 59 M 59 S");
  EXPECT_EQ(SecondsToHMS(7199), "1 H 59 M 59 S");
  // Hours are not wrapped into days, so 900000 seconds becomes 250 H and still converts back.
  for (int s : {0, 1, 59, 3600, 3725, 86399, 86400, 900000}) EXPECT_EQ(HMSToSeconds(SecondsToHMS(s)), s) << s;
}

TEST(TimeHelpers, ProgramDateTimeText) {
  const TDateTime t = EncodeDateTime(2026, 3, 5, 0, 7, 9);
  EXPECT_EQ(DateTimeToText(t), "05/03/2026 12:07:09 AM");
  EXPECT_EQ(DateTimeToText(EncodeDateTime(2026, 12, 31, 23, 0, 0)), "31/12/2026 11:00:00 PM");
  TDateTime back = 0;
  ASSERT_TRUE(TextToDateTime("05/03/2026 12:07:09 AM", back));
  EXPECT_EQ(DateTimeToUnixSeconds(back), DateTimeToUnixSeconds(t));
  EXPECT_FALSE(TextToDateTime("31/02/2026 10:00:00 AM", back));
  int d, m, y;
  ASSERT_TRUE(ParseDayMonthYear("5/3/2026", d, m, y));
  EXPECT_EQ(d, 5);
  EXPECT_EQ(m, 3);
}

TEST(FormatSize, Units) {
  EXPECT_EQ(FormatSize(-1), "");
  EXPECT_EQ(FormatSize(0), "0 bytes");
  EXPECT_EQ(FormatSize(1023), "1,023 bytes");
  EXPECT_EQ(FormatSize(1024), "1.0 KB");
  // The unit is chosen before rounding: one byte short of a megabyte stays in KB and rounds up to
  // 1,024.0.
  EXPECT_EQ(FormatSize(1048575), "1,024.0 KB");
  EXPECT_EQ(FormatSize(1048576), "1.0 MB");
  EXPECT_EQ(FormatSize(1073741823), "1,024.0 MB");
  EXPECT_EQ(FormatSize(1073741824), "1.0 GB");
  EXPECT_EQ(FormatSizeMB(5 * 1048576 + 524288), "5.5");
  EXPECT_EQ(FormatSizeMB(2000LL * 1048576), "2000.0");
}
