#pragma once
// The live-data host and the update server on loopback. Live: GET "/?id=" +
// unit answers the unit's position at this moment as JSON (all members text),
// so vehicles move in real time along the same plan the stored records follow.
// Updates: GET "/<segment>/info.txt" gives the version text, GET
// "/<segment>/<version>/64/<file name>" the installer file given to serve, and
// ".../<file name>.sha256" its SHA-256 digest. Faults can be asked for, so the
// program's checks of a download can be tried against real HTTP.
// Map: GET "/tiles/<z>/<x>/<y>.png" a tile of the city, "/search?q=…" and
// "/reverse?lat=…&lon=…" Nominatim-shaped JSON (TSimMap).
#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <optional>

#include "SimDriving.h"
#include "SimMap.h"
#include "SimWorld.h"

class QTcpServer;
class QTcpSocket;
class QUrlQuery;

namespace vantrel::sim {

// What goes wrong with the installer when asked to.
enum class TInstallerFault {
  None,
  WrongDigest,    // the .sha256 names another digest
  NoDigest,       // no .sha256 (404)
  Truncated,      // Content-Length of the whole file, half of it sent, then the connection closed
  Status500,      // an error page with status 500 instead of the file
  Slow,           // the file in 1 KiB pieces, one every 50 ms
  NoLength,       // no Content-Length; the end of the body is the end of the connection
};
// "wrong-digest", "no-digest", "truncated", "status-500", "slow", "no-length"; throws on another name.
TInstallerFault InstallerFaultByName(const QString &name);

// The version the update server offers unless told otherwise: this build with
// its last part one higher, so the demo's update check finds something (the
// demo's package is packed as that version).
QString NextVersion();

// What goes wrong with one unit's live answers when asked to.
enum class TLiveFault {
  None,
  Delay,      // the answer 30 s late (a hung host)
  Status500,  // an error page with status 500
  Empty,      // "{}"
  Garbage,    // a body that is not JSON
  Stale,      // a record 25 hours old
};
// "delay", "status-500", "empty", "garbage", "stale"; throws on another name.
TLiveFault LiveFaultByName(const QString &name);

struct TServeOptions {
  TSimWorld world;
  int port = 0;  // 0 = any free port
  QString updatePath = QStringLiteral("vantrel");
  QString updateVersion = QStringLiteral("1.0.0.1");
  QString installerPath;  // empty = no installer offered
  TInstallerFault fault = TInstallerFault::None;
  std::map<QString, TLiveFault> liveFaults;  // by unit
};

struct THttpAnswer {
  int status = 200;
  QByteArray contentType = "text/plain";
  QByteArray body;
  bool sendLength = true;  // a Content-Length header
  qint64 announcedLength = -1;  // Content-Length when it is not body's size
  bool slow = false;
  int delayMs = 0;  // the whole answer held back this long
};

class TSimHttpServer : public QObject {
  Q_OBJECT
 public:
  explicit TSimHttpServer(TServeOptions options, QObject *parent = nullptr);
  ~TSimHttpServer() override;
  // Listens on 127.0.0.1; throws std::runtime_error when the port is taken.
  void Start();
  int Port() const;
  // The answer to a request target ("/?id=...", "/vantrel/info.txt", "/tiles/...", ...) at time now.
  THttpAnswer Answer(const QByteArray &target, int64_t now);
  // The live answer for a unit at time now (empty when the unit is unknown).
  QJsonObject LiveAnswer(const QString &unit, int64_t now);
  QByteArray Installer() const;
  // Live requests answered so far (read from any thread: benchmarks watch it).
  int LiveRequests() const { return FLiveRequests; }

 private:
  // Tiles and geocoding; nothing when the path is not one of theirs.
  std::optional<THttpAnswer> MapAnswer(const QString &path, const QUrlQuery &query);
  void OnConnection();
  void OnReadyRead(QTcpSocket *socket);
  void SendSlowly(QTcpSocket *socket, QByteArray rest);
  QString InstallerVersion() const;
  TServeOptions FOptions;
  QTcpServer *FServer = nullptr;
  std::map<QString, std::unique_ptr<TVehicleSim>> FVehicles;
  TSimMap FMap;  // after FOptions: it draws FOptions.world
  std::atomic<int> FLiveRequests{0};
};

}  // namespace vantrel::sim
