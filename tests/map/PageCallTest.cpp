// The one page-call function and its queue: only page function names and
// checked arguments become statements, the arguments read back exactly as
// given, and calls made before the page is ready reach it in order.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <limits>

#include "map/TMapPageFile.h"
#include "map/TMapPageHost.h"
#include "support/PackageFiles.h"

namespace vantrel {
namespace {

// The arguments a statement carries, read back as the page's script engine reads JSON.
QJsonArray ArgumentsOf(const QString &script, const QString &function) {
  // A statement has one fixed form, this head, a JSON array and a closing bracket with semicolon,
  // so the arguments can be cut out by length.
  const QString head = "VantrelPage.call(\"" + function + "\",";
  EXPECT_TRUE(script.startsWith(head)) << script.toStdString();
  EXPECT_TRUE(script.endsWith(");"));
  // The 2 is the length of the closing bracket and semicolon.
  const QString json = script.mid(head.size(), script.size() - head.size() - 2);
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
  return doc.array();
}

// Each text would upset a statement pasted together by hand: quotes, a backslash, a closing script
// tag, line breaks. "%1 %2" is there because chained QString::arg calls would take it for places
// to fill.
TEST(PageCall, TextArgumentsReadBackExactly) {
  const QString texts[] = {"O'Hara's Van 7",
                           "say \"hi\"",
                           "back\\slash",
                           "</script><script>window.x=1</script>",
                           "<img src=x onerror=\"window.pwned=1\">",
                           QString("line") + QChar(0x2028) + "sep",
                           "two\nlines",
                           QString::fromUtf8("شاحنة الدوحة ٧"),
                           "%1 %2"};
  for (const QString &text : texts) {
    const QString script = PageCallScript("codeLatLng", {25.3, 51.5, text});
    // U+2028 is allowed raw in JSON, but older JavaScript engines end the line there inside a
    // string, so it has to be escaped.
    EXPECT_FALSE(script.contains(QChar(0x2028))) << "raw line separator in the statement";
    EXPECT_FALSE(script.contains('\n'));
    EXPECT_EQ(ArgumentsOf(script, "codeLatLng"), (QJsonArray{25.3, 51.5, text})) << text.toStdString();
  }
}

TEST(PageCall, NumbersAreWrittenInTheCLocale) {
  // German writes 25.125 with a comma, which inside a call would read as two arguments.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QString script = PageCallScript("RealTimeSetCenter", {25.125, -51.5});
  // The default locale belongs to the whole process, so it is set back before any check and later
  // tests are not affected.
  QLocale::setDefault(QLocale::c());
  EXPECT_TRUE(script.contains("25.125")) << script.toStdString();
  EXPECT_EQ(ArgumentsOf(script, "RealTimeSetCenter"), (QJsonArray{25.125, -51.5}));
}

// A name is one identifier or two joined by a dot, so MarkerPOI.setPOI passes and a.b.c does not.
// Null and objects are refused, and so are NaN and infinity, which JSON cannot write; the last
// case shows that arrays are searched inside too.
TEST(PageCall, RefusesWhatIsNotAPageCall) {
  struct TCase {
    const char *name;
    QJsonArray args;
  } const refused[] = {
      {"alert(1);x", {}},
      {"a.b.c", {}},
      {"", {}},
      {"1abc", {}},
      {"codeLatLng", {std::numeric_limits<double>::quiet_NaN()}},
      {"codeLatLng", {std::numeric_limits<double>::infinity()}},
      {"codeLatLng", {QJsonValue()}},
      {"codeLatLng", {QJsonObject{{"a", 1}}}},
      {"get_realtimeTrackers", {QJsonValue(QJsonArray{"u", std::nan("")})}},
  };
  for (const TCase &c : refused) EXPECT_THROW(PageCallScript(c.name, c.args), std::invalid_argument) << c.name;
  EXPECT_NO_THROW(PageCallScript("MarkerPOI.setPOI", {"3", "Depot"}));
  // The QJsonValue wrapper makes the array one argument; bare braces could be taken as a copy of
  // the array, spreading its items over four arguments.
  EXPECT_NO_THROW(PageCallScript("get_realtimeTrackers", {QJsonValue(QJsonArray{"u1", 25.0, 51.0, true})}));
}

// Calls wait in the host until pageReady, which sends them in the order made; after that each one
// goes out at once. PageLoading brings the waiting back and forgets the field values reported by
// the old page.
TEST(PageHost, QueuesUntilReadyAndAgainAfterAReload) {
  TMapPageHost host;
  QStringList sent;
  host.RunScript = [&sent](const QString &script) { sent << script; };
  host.RunPageCall("DisableClick");
  host.RunPageCall("RealTimeZoomTo", {16});
  EXPECT_TRUE(sent.isEmpty());
  EXPECT_EQ(host.PendingCalls(), 2);
  host.pageReady();
  ASSERT_EQ(sent.size(), 2);
  EXPECT_TRUE(sent[0].contains("DisableClick"));
  EXPECT_TRUE(sent[1].contains("RealTimeZoomTo"));
  host.RunPageCall("toggle");
  EXPECT_EQ(sent.size(), 3);

  host.fieldChanged("Area", "1.25");
  EXPECT_EQ(host.ReadPageValue("Area"), "1.25");
  // A field the page has not reported reads as empty text, not as an error.
  EXPECT_EQ(host.ReadPageValue("nosuchfield"), "");
  host.PageLoading();
  EXPECT_EQ(host.ReadPageValue("Area"), "") << "a reload starts the page afresh";
  host.RunPageCall("toggle");
  EXPECT_EQ(sent.size(), 3);
  host.pageReady();
  EXPECT_EQ(sent.size(), 4);
}

TEST(PageHost, LongReplayPathGoesInPartsAheadOfLaterCalls) {
  // The parts go out over several passes of the event loop, so an application object must exist
  // before sending starts.
  static int argc = 1;
  static char name[] = "test_map";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  TMapPageHost host;
  QStringList sent;
  host.RunScript = [&sent](const QString &script) { sent << script; };
  host.pageReady();
  QJsonArray points, speeds;
  // points is a flat list of latitude and longitude in turn, so twelve points make 24 numbers
  // beside 12 speeds.
  for (int i = 0; i < 12; ++i) {
    points << 25 + i / 100.0 << 51.5 + i / 100.0;
    speeds << i * 10;
  }
  // At most 5 points a part means at least three parts for twelve points; with the call after them
  // that makes the four statements asserted below.
  host.SendTrackingReplay(points, speeds, "#00FF00", 5);
  // Made while parts may still be waiting: it must not overtake them, or the page would show an
  // unfinished path.
  host.RunPageCall("showTrackingReplay", {0});
  ASSERT_TRUE(test::RunUntil([&] { return !sent.isEmpty() && sent.last().contains("showTrackingReplay"); }, 5000));
  // Parts are sized by the time each pass has left, so their count depends on
  // the machine: what holds is their order, their bound and what they add up to.
  ASSERT_GE(sent.size(), 4) << "twelve points at most five a part";
  QJsonArray gotPoints, gotSpeeds;
  // The loop stops one short, since the last statement is the show call and not a part.
  for (int i = 0; i + 1 < sent.size(); ++i) {
    const bool first = i == 0;
    const QJsonArray args = ArgumentsOf(sent[i], first ? "addTrackingReplayArray" : "appendTrackingReplayArray");
    // The first part carries points, speeds, colour and the end flag. Later parts leave out the
    // colour, so the flag is read as the last argument in both.
    ASSERT_EQ(args.size(), first ? 4 : 3);
    const QJsonArray partPoints = args[0].toArray(), partSpeeds = args[1].toArray();
    EXPECT_GE(partSpeeds.size(), 1);
    EXPECT_LE(partSpeeds.size(), 5);
    EXPECT_EQ(partPoints.size(), 2 * partSpeeds.size());
    if (first) EXPECT_EQ(args[2], QJsonValue("#00FF00"));
    EXPECT_EQ(args.last().toBool(), i + 2 == sent.size()) << "only the last part ends the path";
    for (const QJsonValue &v : partPoints) gotPoints << v;
    for (const QJsonValue &v : partSpeeds) gotSpeeds << v;
  }
  // Numbers stay numbers: "25.01" in any locale, never text to split.
  EXPECT_EQ(gotPoints, points);
  EXPECT_EQ(gotSpeeds, speeds);
}

// The cases are an odd number of coordinates, two speeds for one point, a coordinate given as text
// and a speed that is NaN. All values are checked before anything is sent, so a refused path
// leaves no part of itself on the page.
TEST(PageHost, ReplayPathsOfBadNumbersOrLengthsAreRefusedWhole) {
  TMapPageHost host;
  QStringList sent;
  host.RunScript = [&sent](const QString &script) { sent << script; };
  host.pageReady();
  const struct {
    QJsonArray points, speeds;
  } bad[] = {{{25.1, 51.1, 25.2}, {1, 2}},
             {{25.1, 51.1}, {1, 2}},
             {{25.1, "51.1"}, {1}},
             {{25.1, 51.1}, {QJsonValue(qQNaN())}}};
  for (const auto &b : bad) EXPECT_THROW(host.SendTrackingReplay(b.points, b.speeds, "#000000"), std::invalid_argument);
  EXPECT_TRUE(sent.isEmpty());
  host.SendTrackingReplay({}, {}, "#000000");  // no record: an empty path still takes its index
  // The empty path is a single statement with its end flag already true.
  EXPECT_EQ(ArgumentsOf(sent.value(0), "addTrackingReplayArray"),
            (QJsonArray{QJsonArray(), QJsonArray(), "#000000", true}));
}

// The first argument marks an error; the plain message is neither counted nor kept.
TEST(PageHost, CountsAndKeepsConsoleErrorsOnly) {
  TMapPageHost host;
  host.ConsoleMessage(false, "info", 1, "map.js");
  host.ConsoleMessage(true, "boom", 2, "map.js");
  EXPECT_EQ(host.ConsoleErrors(), 1);
  EXPECT_EQ(host.ConsoleErrorTexts(), QStringList{"boom"});
}

TEST(PageFile, PlaceholdersAreFilledWhateverTheirCase) {
  // Backslashes in the folder become slashes, and the one at its end is not doubled before images.
  // The space, # and quote stay as they are, without percent codes.
  EXPECT_EQ(FillPageTemplate("<html lang=\"{HTML_LANG}\">{html_path}images/{Html_Path}", "C:\\a b\\#'\\"),
            "<html lang=\"en\">C:/a b/#'/images/C:/a b/#'/");
  const QString page = PageTemplate();
  EXPECT_TRUE(page.contains("{html_lang}"));
  EXPECT_TRUE(page.contains("id=\"InfoForm\""));
  // VantrelPage is the object that the statements from PageCallScript call, so the page's script
  // has to contain it.
  EXPECT_TRUE(PageScript().contains("VantrelPage"));
}

}  // namespace
}  // namespace vantrel
