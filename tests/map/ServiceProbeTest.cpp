// Why a map or address service failed: the reply read as unreachable, silent
// or refusing with a status; the notice's lines; which tile addresses the
// check may ask.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>

#include "map/TServiceProbe.h"
#include "options/TAPPlanguages.h"
#include "support/FakeHttpService.h"
#include "support/PackageFiles.h"

namespace vantrel {
namespace {

// Turns the probe's callback into a return value. The result starts as a status failure reading
// "not answered", a text that the cases below do not expect, so a probe that never calls back also
// fails the caller's comparison, not just the wait here.
TServiceFailure ProbeOnce(TServiceProbe &probe, const QUrl &url) {
  TServiceFailure result{TServiceFailure::sfStatus, "not answered"};
  bool done = false;
  probe.Probe(url, [&](const TServiceFailure &f) {
    result = f;
    done = true;
  });
  EXPECT_TRUE(test::RunUntil([&] { return done; }, 20000)) << url.toString().toStdString();
  return result;
}

class ServiceProbe : public testing::Test {
 protected:
  // Qt's sockets and event loop need an application object, and the guard makes one only when none
  // exists yet. The argument count and array are static because QCoreApplication keeps referring
  // to them for as long as it lives.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test_map";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
  }
};

TEST_F(ServiceProbe, EachWayOfFailingIsToldApart) {
  test::TFakeHttpService service;
  TServiceProbe probe;
  // The last case never gets a reply, so the limit is set far below the 20000 that ProbeOnce is
  // ready to wait. The timeout must come from the probe, not from the helper.
  probe.SetTimeout(500);
  using R = test::TFakeHttpService::TReply;
  // A default TServiceFailure is what a usable 200 reply yields.
  struct Case {
    R reply;
    TServiceFailure expected;
  } const cases[] = {
      {R{200, "png"}, {}},
      {R{404, "no tile"}, {TServiceFailure::sfStatus, "404"}},
      {R{503, "busy"}, {TServiceFailure::sfStatus, "503"}},
      {R{200, "", 0, true}, {TServiceFailure::sfTimeout, {}}},
  };
  for (const Case &c : cases) {
    service.Answer = [&c](const QString &, const QUrlQuery &) { return c.reply; };
    EXPECT_EQ(ProbeOnce(probe, QUrl(service.Base() + "tiles/1/0/0.png")), c.expected) << c.reply.status;
  }

  // The system picks a free port and the server then gives it up, so nothing listens there. The
  // port has to be read before close(), since a closed server reports port 0.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const QUrl nobody(QStringLiteral("http://127.0.0.1:%1/tiles/1/0/0.png").arg(closed.serverPort()));
  closed.close();
  const TServiceFailure refused = ProbeOnce(probe, nobody);
  EXPECT_EQ(refused.kind, TServiceFailure::sfUnreachable);
  EXPECT_TRUE(refused.detail.contains("refused", Qt::CaseInsensitive)) << refused.detail.toStdString();
}

TEST_F(ServiceProbe, TheNoticeNamesWhatFailedTheAddressAndTheCause) {
  const TAPPlanguages design;
  // Looks a text up by section and key together, as the application's lookup does, and gives an
  // empty string for an unknown pair.
  const TLangText lang = [&design](QStringView section, QStringView key) {
    for (const TLangKey &k : LanguageKeys())
      if (section == QLatin1String(k.section) && key == QLatin1String(k.key)) return k.text(design);
    return QString();
  };
  const QString address = "http://maps.example:8123/tiles/{z}/{x}/{y}.png";
  struct Case {
    TServiceFailure failure;
    QString cause;
  } const cases[] = {
      {{TServiceFailure::sfUnreachable, "Connection refused"}, "Connection refused"},
      {{TServiceFailure::sfTimeout, {}}, "It did not answer in time."},
      {{TServiceFailure::sfStatus, "503"}, "It answered with status 503."},
  };
  // The notice is three lines: the sentence, the address template with its placeholders left in,
  // and the cause. An unreachable service shows the detail as it came, while "503" is set into a
  // sentence.
  for (const Case &c : cases)
    EXPECT_EQ(ServiceNotice(design.maps_labels.mapservicefailed, address, c.failure, lang),
              "The map could not be loaded from the map service.\n" + address + "\n" + c.cause);
}

TEST_F(ServiceProbe, OnlyTilesOfTheConfiguredServiceAreAsked) {
  // Host and port must both match: port 8124 is refused for a template on 8123. {s} stands for the
  // varying host label, so "b" passes while the rest of the host must stay the same. A file
  // address is refused even where it has its template's scheme, and an empty template accepts no
  // tile.
  struct Case {
    const char *tile, *tileTemplate;
    bool asked;
  } const cases[] = {
      {"http://127.0.0.1:8123/tiles/3/4/2.png", "http://127.0.0.1:8123/tiles/{z}/{x}/{y}.png", true},
      {"http://127.0.0.1:8124/tiles/3/4/2.png", "http://127.0.0.1:8123/tiles/{z}/{x}/{y}.png", false},
      {"http://evil.example/x.png", "http://127.0.0.1:8123/tiles/{z}/{x}/{y}.png", false},
      {"https://b.tile.example.org/3/4/2.png", "https://{s}.tile.example.org/{z}/{x}/{y}.png", true},
      {"https://b.tile.other.org/3/4/2.png", "https://{s}.tile.example.org/{z}/{x}/{y}.png", false},
      {"file:///etc/passwd", "file:///{z}/{x}/{y}.png", false},
      {"http://127.0.0.1:8123/tiles/3/4/2.png", "", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(IsTileOfTemplate(QUrl(c.tile), c.tileTemplate), c.asked) << c.tile << " of " << c.tileTemplate;
}

}  // namespace
}  // namespace vantrel
