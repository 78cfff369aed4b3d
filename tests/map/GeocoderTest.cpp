// Address search and reverse geocoding against a small Nominatim-shaped
// server on loopback: the query reaches the service exactly (quotes, "&",
// Arabic), answers are parsed, failures and a silent service are told, and
// without a configured address the tools say so.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

#include "map/TGeocoder.h"
#include "support/FakeHttpService.h"
#include "support/PackageFiles.h"

namespace vantrel {
namespace {

// Drives TGeocoder through real requests on the event loop. App makes the application object that
// the loop needs, Wait turns the callback style into a plain return value, and the fixture's
// Answer function decides what the service replies. Tests then look at both ends: the answer that
// came back and, in service.Queries, what was actually sent. Failure tests replace Answer before
// asking.
void App() {
  // QCoreApplication keeps using argc and argv for as long as it lives, so they are static rather
  // than locals of this call.
  static int argc = 1;
  static char name[] = "test_map";
  static char *argv[] = {name, nullptr};
  // A process may have only one application object, so an existing one is kept.
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// ask receives the callback and starts the request. Events have to run while waiting, since the
// reply arrives through them, and the limit of 20 seconds keeps a lost callback from hanging the
// test.
TGeocoder::TAnswer Wait(const std::function<void(TGeocoder::TCallback)> &ask) {
  TGeocoder::TAnswer result;
  bool done = false;
  ask([&](const TGeocoder::TAnswer &a) {
    result = a;
    done = true;
  });
  EXPECT_TRUE(test::RunUntil([&] { return done; }, 20000));
  return result;
}

class Geocoder : public testing::Test {
 protected:
  static void SetUpTestSuite() { App(); }  // before the service's server is made
  void SetUp() override {
    geocoder.SetBaseUrl(service.Base());
    service.Answer = [](const QString &path, const QUrlQuery &query) -> test::TFakeHttpService::TReply {
      if (path == "/search") {
        // Full decoding is needed for an exact comparison, because the default form may leave some
        // characters percent-encoded.
        const QString q = query.queryItemValue("q", QUrl::FullyDecoded);
        QJsonArray places;
        if (q != "nowhere")
          places.append(QJsonObject{{"lat", "25.2854"}, {"lon", "51.5310"}, {"display_name", q + ", Doha"}});
        if (q == "two") places.append(QJsonObject{{"lat", "x"}, {"lon", "1"}, {"display_name", "unreadable"}});
        return {200, QJsonDocument(places).toJson()};
      }
      // Coordinates are sent with seven decimals, so 0 arrives as this text. The reply has status
      // 200 and an error field, so the status alone does not tell whether an address was found.
      if (query.queryItemValue("lat") == "0.0000000") return {200, R"({"error":"Unable to geocode"})"};
      return {200, QJsonDocument(QJsonObject{{"lat", query.queryItemValue("lat")},
                                             {"lon", query.queryItemValue("lon")},
                                             {"display_name", QString::fromUtf8("سوق واقف، الدوحة")}})
                       .toJson()};
    };
  }
  test::TFakeHttpService service;
  TGeocoder geocoder;
};

TEST_F(Geocoder, SearchSendsTheQueryExactly) {
  // The last query is made of characters with a meaning in an address: its plus must not become a
  // space, and its %20 must arrive as three characters.
  const QString queries[] = {"O'Hara's \"Depot\" & Sons", QString::fromUtf8("مستودع الوكرة"), "a+b=c#d%20e"};
  for (const QString &q : queries) {
    const auto answer = Wait([&](auto done) { geocoder.Search(q, done); });
    ASSERT_TRUE(answer.ok) << answer.error.toStdString();
    ASSERT_EQ(answer.places.size(), 1u);
    // The service puts the received query into the name, so this proves the text unchanged on the
    // way there and back.
    EXPECT_EQ(answer.places[0].name, q + ", Doha");
    EXPECT_DOUBLE_EQ(answer.places[0].lat, 25.2854);
    EXPECT_DOUBLE_EQ(answer.places[0].lng, 51.531);
    EXPECT_EQ(service.Queries.last().queryItemValue("format"), "json");
  }
}

// For "two" the service sends a second place whose latitude is x; that one is dropped and the
// readable one kept. Finding nothing is a success with an empty list, not a failure.
TEST_F(Geocoder, SearchLeavesOutPlacesWithoutAPosition) {
  EXPECT_EQ(Wait([&](auto done) { geocoder.Search("two", done); }).places.size(), 1u);
  const auto none = Wait([&](auto done) { geocoder.Search("nowhere", done); });
  EXPECT_TRUE(none.ok);
  EXPECT_TRUE(none.places.empty());
}

TEST_F(Geocoder, ReverseGivesTheDisplayNameOrNothing) {
  const auto found = Wait([&](auto done) { geocoder.Reverse(25.2867, 51.5333, done); });
  ASSERT_TRUE(found.ok);
  EXPECT_EQ(found.address, QString::fromUtf8("سوق واقف، الدوحة"));
  EXPECT_EQ(service.Queries.last().queryItemValue("lat"), "25.2867000");
  EXPECT_EQ(service.Queries.last().queryItemValue("lon"), "51.5333000");
  // A position without an address is also a success, told apart by the empty text.
  const auto unknown = Wait([&](auto done) { geocoder.Reverse(0, 0, done); });
  EXPECT_TRUE(unknown.ok);
  EXPECT_EQ(unknown.address, "");
}

TEST_F(Geocoder, FailuresAreToldNotSwallowed) {
  service.Answer = [](const QString &, const QUrlQuery &) { return test::TFakeHttpService::TReply{503, "busy"}; };
  const auto busy = Wait([&](auto done) { geocoder.Search("x", done); });
  EXPECT_FALSE(busy.ok);
  EXPECT_TRUE(busy.error.contains("503"));
  // The failure holds a kind and a detail beside the readable error, here the status number as
  // text.
  EXPECT_EQ(busy.failure, (TServiceFailure{TServiceFailure::sfStatus, "503"}));

  service.Answer = [](const QString &, const QUrlQuery &) { return test::TFakeHttpService::TReply{200, "", 0, true}; };
  // Far shorter than the 20 seconds of Wait, so the geocoder's own timeout is what ends the
  // request.
  geocoder.SetTimeout(300);
  const auto silent = Wait([&](auto done) { geocoder.Reverse(1, 2, done); });
  EXPECT_FALSE(silent.ok);
  EXPECT_FALSE(silent.error.isEmpty());
  EXPECT_EQ(silent.failure.kind, TServiceFailure::sfTimeout);

  // A geocoder without a base address still calls back, so a caller waiting for the answer is not
  // left hanging.
  TGeocoder none;
  EXPECT_FALSE(none.Configured());
  const auto unconfigured = Wait([&](auto done) { none.Search("x", done); });
  EXPECT_FALSE(unconfigured.ok);
  EXPECT_EQ(unconfigured.error, TGeocoder::NotConfiguredText());
  EXPECT_EQ(unconfigured.failure.kind, TServiceFailure::sfNone) << "no service was asked";
}

}  // namespace
}  // namespace vantrel
