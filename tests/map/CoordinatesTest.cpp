// Positions read for the page (C locale, finite, in range, or refused) and the
// location panel's conversions between its three notations, which must come
// back to the value they started from in the C and German number formats.
#include <gtest/gtest.h>

#include <cmath>

#include "map/TMapCoordinates.h"

namespace vantrel {
namespace {

// Checks strict parsing of single positions and map centres, then conversion between decimal
// degrees, degrees-minutes-seconds and degrees-minutes. The parsers answer bad text with no value,
// while ConvertCoordinates throws. The notation passed to it names the fields to read, and the
// other notations are filled from them, so a test can blank one notation and rebuild it from
// another.
TEST(Coordinates, ReadInTheCLocaleOrRefused) {
  struct TCase {
    const char *text;
    // Empty braces mean refused. The limits are inclusive and differ, 90 for latitude and 180 for
    // longitude, so 90.0001 is refused as one and accepted as the other.
    std::optional<double> lat, lng;
  } const cases[] = {
      {"25.3", 25.3, 25.3},
      {" -51.49 ", -51.49, -51.49},
      {"25,3", {}, {}},
      {"", {}, {}},
      {"abc", {}, {}},
      {"nan", {}, {}},
      {"inf", {}, {}},
      {"1e400", {}, {}},
      {"90", 90, 90},
      {"90.0001", {}, 90.0001},
      {"-180", {}, -180},
      {"180.5", {}, {}},
      {"25.3'); alert(1); ('", {}, {}},
  };
  for (const TCase &c : cases) {
    EXPECT_EQ(ParseLatitude(c.text), c.lat) << c.text;
    EXPECT_EQ(ParseLongitude(c.text), c.lng) << c.text;
  }
}

// The text is latitude, longitude and zoom, all three required. One part out of range, such as
// latitude 95 or zoom 25, refuses the whole text.
TEST(Coordinates, MapCenterFromSettings) {
  const auto center = ParseMapCenter("25.2854, 51.531,12");
  ASSERT_TRUE(center);
  EXPECT_DOUBLE_EQ(center->lat, 25.2854);
  EXPECT_DOUBLE_EQ(center->lng, 51.531);
  EXPECT_EQ(center->zoom, 12);
  for (const char *bad : {"", "25.3,51.4", "25.3,51.4,x", "95,51.4,10", "25.3,51.4,25", "25,3;51,4;10"})
    EXPECT_FALSE(ParseMapCenter(bad)) << bad;
}

class CoordinateRoundTrip : public testing::TestWithParam<const char *> {
 protected:
  QLocale locale{QString::fromLatin1(GetParam())};
  // Reads with the locale that wrote the text: 25,3 is a number in German and not in the C locale.
  double Read(const QString &text) const {
    bool ok = false;
    const double v = locale.toDouble(text, &ok);
    EXPECT_TRUE(ok) << text.toStdString();
    return v;
  }
};

TEST_P(CoordinateRoundTrip, EveryNotationComesBackToTheValue) {
  // For -0.25 the whole degrees are 0, so the sign survives only if another field carries it.
  const double values[][2] = {{25.3, 51.49}, {-25.3, -51.49}, {0.5, -0.25}, {-33.86785, 151.20732}, {89.99999, 179.5}};
  for (const auto &v : values) {
    TCoordinateTexts start;
    start.Latitude = locale.toString(v[0], 'f', 5);
    start.Longitude = locale.toString(v[1], 'f', 5);
    const TCoordinateTexts converted = ConvertCoordinates(start, TNotation::Decimal, locale);
    // The two hemisphere numbers run opposite ways: 1 is south for latitude, but 0 is west for
    // longitude.
    EXPECT_EQ(converted.LatHemisphere, v[0] < 0 ? 1 : 0);
    EXPECT_EQ(converted.LongHemisphere, v[1] < 0 ? 0 : 1);
    for (TNotation back : {TNotation::DegreesMinutesSeconds, TNotation::DegreesMinutes}) {
      TCoordinateTexts from = converted;
      // With the decimal fields set to 0, the right value can only come from the fields of the
      // notation being read.
      from.Latitude = from.Longitude = "0";
      const TCoordinateTexts again = ConvertCoordinates(from, back, locale);
      EXPECT_NEAR(Read(again.Latitude), v[0], 1e-5) << GetParam() << " notation " << int(back);
      EXPECT_NEAR(Read(again.Longitude), v[1], 1e-5) << GetParam() << " notation " << int(back);
    }
  }
}

// 0.3 degrees is 18 minutes; 0.49 degrees is 29.4 minutes, so 29 minutes and 24 seconds. In
// degrees-minutes-seconds only the degrees carry the minus, while in degrees-minutes both DLat and
// MLat do.
TEST_P(CoordinateRoundTrip, NegativeDecimalGivesSignedDegreesAndSouth) {
  TCoordinateTexts t;
  t.Latitude = locale.toString(-25.3);
  t.Longitude = locale.toString(51.49);
  t = ConvertCoordinates(t, TNotation::Decimal, locale);
  EXPECT_EQ(Read(t.latD), -25);
  EXPECT_EQ(Read(t.latM), 18);
  EXPECT_NEAR(Read(t.latS), 0, 1e-5);
  EXPECT_EQ(t.LatHemisphere, 1);
  EXPECT_EQ(Read(t.DLat), -25);
  EXPECT_NEAR(Read(t.MLat), -18, 1e-5);
  EXPECT_EQ(Read(t.longD), 51);
  EXPECT_EQ(Read(t.longM), 29);
  EXPECT_NEAR(Read(t.longS), 24, 1e-5);
}

// 25 degrees 18 minutes is 25.3, and south makes it negative. A minus on the degrees together with
// south does not cancel out, as the round trip of -25.3 shows.
TEST_P(CoordinateRoundTrip, HemisphereAloneMakesTheValueNegative) {
  TCoordinateTexts t;
  t.latD = "25";
  t.latM = "18";
  t.latS = "0";
  t.LatHemisphere = 1;  // S
  t.longD = "51";
  t.longM = "30";
  t.longS = "0";
  t.LongHemisphere = 0;  // W
  t = ConvertCoordinates(t, TNotation::DegreesMinutesSeconds, locale);
  EXPECT_NEAR(Read(t.Latitude), -25.3, 1e-9);
  EXPECT_NEAR(Read(t.Longitude), -51.5, 1e-9);
}

TEST_P(CoordinateRoundTrip, TextThatIsNotANumberIsRefused) {
  TCoordinateTexts t;
  t.Latitude = "25.3.1";
  t.Longitude = "x";
  EXPECT_THROW(ConvertCoordinates(t, TNotation::Decimal, locale), std::invalid_argument);
}

// Every TEST_P above runs once per locale; the German one uses a comma as decimal mark.
INSTANTIATE_TEST_SUITE_P(Locales, CoordinateRoundTrip, testing::Values("C", "de_DE"));

}  // namespace
}  // namespace vantrel
