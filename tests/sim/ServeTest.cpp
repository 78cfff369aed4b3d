// The loopback live-data host and update server, asked over real HTTP.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>
#include <QFile>

#include "SimHttp.h"
#include "SimRecords.h"
#include "SimTestApp.h"

namespace vantrel::sim {
namespace {

// Runs the simulator's HTTP server on a loopback port and checks its answers. Get blocks in a
// local event loop until the reply ends, and returns status and body by value. Options builds a
// small world that starts three days before the present, so live requests fall after days of
// driving; one test instead calls LiveAnswer directly and compares it with a TRecordStream over
// the same world. The update tests vary the installer path and the requested URL. Tests that use
// the network call App() first, since Qt needs an application object for its event loop.
struct TReply {
  int status = 0;
  QByteArray body;
};

TReply Get(const QString &url) {
  App();
  QNetworkAccessManager net;
  QNetworkReply *reply = net.get(QNetworkRequest(QUrl(url)));
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // a hung server fails the test instead of blocking it
  loop.exec();
  // Without an HTTP status, as after the timeout, the attribute is empty and converts to 0, which
  // none of the tests accepts.
  TReply r{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
  delete reply;
  return r;
}

TServeOptions Options() {
  TSimParams p;
  p.seed = 5;
  p.trackers = 12;
  p.interval = 30;
  p.start = QDateTime::currentSecsSinceEpoch() - 3 * 86400;
  p.dateBase = p.start + 3 * 86400;
  TServeOptions o;
  o.world = TSimWorld::Build(p);
  o.updatePath = QStringLiteral("upd");
  o.updateVersion = QStringLiteral("1.2.3.4");
  return o;
}

TEST(SimServe, LiveAnswerIsTheUnitsPositionNowAsText) {
  App();
  TSimHttpServer server(Options());
  server.Start();
  // Binding a reference to a member keeps the whole temporary alive until the test ends. This
  // world is built apart from the server's, so only the unit ids are taken from it.
  const TSimWorld &w = Options().world;
  const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.Port());
  for (const TTrackerSpec &t : w.trackers) {
    const TReply r = Get(base + "?id=" + t.unit);
    ASSERT_EQ(r.status, 200) << t.unit.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.body).object();
    for (const char *member : {"gm_time", "gm_lat", "gm_lng", "gm_speed", "gm_ori", "gm_mileage", "gm_data"}) {
      ASSERT_TRUE(json.value(member).isString()) << member;
      // gm_data is status text; the other members are strings too but must parse as numbers.
      if (QLatin1String(member) != QLatin1String("gm_data")) {
        bool ok = false;
        json.value(member).toString().toDouble(&ok);
        EXPECT_TRUE(ok) << member << " " << json.value(member).toString().toStdString();
      }
    }
    EXPECT_NEAR(json["gm_time"].toString().toLongLong(), QDateTime::currentSecsSinceEpoch(), 60);  // "now", not a stored time
  }
  EXPECT_EQ(Get(base + "?id=000").status, 404);
}

// The live position at a record's time is that record's; between records the vehicle moves on.
TEST(SimServe, LiveAnswersFollowTheStoredRecords) {
  TServeOptions o = Options();
  TSimHttpServer server(o);
  int moving = 0;
  for (const TTrackerSpec &t : o.world.trackers) {
    TRecordStream stream(o.world, t);
    TRecord r;
    int checked = 0;
    while (stream.Next(o.world.params.start + 86400, r)) {
      // The speed test comes first, so the counter advances on moving records only, and the 50th,
      // the 100th and so on of those are compared.
      if (r.sample.speed == 0 || ++checked % 50) continue;
      const QJsonObject live = server.LiveAnswer(t.unit, r.time);
      EXPECT_EQ(live["gm_lat"].toString().toStdString(), r.columns[2]);
      EXPECT_EQ(live["gm_lng"].toString().toStdString(), r.columns[3]);
      EXPECT_EQ(live["gm_speed"].toString().toStdString(), r.columns[4]);
      EXPECT_EQ(live["gm_mileage"].toString().toStdString(), r.columns[6]);
      // Ten seconds lie inside the 30 second interval, so a changed position must have been worked
      // out between two records.
      const QJsonObject later = server.LiveAnswer(t.unit, r.time + 10);
      moving += later["gm_lat"] != live["gm_lat"] || later["gm_lng"] != live["gm_lng"];
    }
  }
  EXPECT_GT(moving, 0);
}

TEST(SimServe, UpdateServerOffersVersionInstallerAndDigest) {
  App();
  QTemporaryDir dir;
  QFile installer(dir.filePath("vantrel_1.2.3.4_amd64.deb"));
  ASSERT_TRUE(installer.open(QIODevice::WriteOnly));
  installer.write(QByteArray(3000, 'p'));
  // Closing flushes the file, so all 3000 bytes are in it before the server reads them.
  installer.close();
  TServeOptions o = Options();
  o.installerPath = installer.fileName();
  TSimHttpServer server(o);
  server.Start();
  const QString base = QStringLiteral("http://127.0.0.1:%1/upd/").arg(server.Port());
  const TReply version = Get(base + "info.txt");
  EXPECT_EQ(version.status, 200);
  EXPECT_EQ(version.body, "1.2.3.4");  // as given: the program cleans what it reads
  const TReply setup = Get(base + "1.2.3.4/64/vantrel_1.2.3.4_amd64.deb");
  ASSERT_EQ(setup.status, 200);
  EXPECT_EQ(setup.body, QByteArray(3000, 'p'));
  const TReply digest = Get(base + "1.2.3.4/64/vantrel_1.2.3.4_amd64.deb.sha256");
  // The layout of sha256sum: hex digest, two spaces, file name and newline.
  EXPECT_EQ(digest.body, QCryptographicHash::hash(setup.body, QCryptographicHash::Sha256).toHex() +
                             "  vantrel_1.2.3.4_amd64.deb\n");
  // Version and file name must both match the offered ones; either one wrong gives 404.
  EXPECT_EQ(Get(base + "9.9.9.9/64/vantrel_1.2.3.4_amd64.deb").status, 404);
  EXPECT_EQ(Get(base + "1.2.3.4/64/setup.exe").status, 404);
}

// Without an installer file only the version text is offered.
TEST(SimServe, UpdateServerWithoutInstallerOffersNoPackage) {
  App();
  TSimHttpServer server(Options());
  server.Start();
  const QString base = QStringLiteral("http://127.0.0.1:%1/upd/").arg(server.Port());
  EXPECT_EQ(Get(base + "info.txt").status, 200);
  EXPECT_EQ(Get(base + "1.2.3.4/64/vantrel_1.2.3.4_amd64.deb").status, 404);
}

TEST(SimServe, InstallerFaultsByName) {
  EXPECT_EQ(InstallerFaultByName("slow"), TInstallerFault::Slow);
  EXPECT_EQ(InstallerFaultByName("status-500"), TInstallerFault::Status500);
  // A misspelt name must throw, so that it cannot pass for a run without a fault.
  EXPECT_THROW(InstallerFaultByName("sloow"), std::runtime_error);
}

}  // namespace
}  // namespace vantrel::sim
