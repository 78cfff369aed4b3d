#pragma once
// The live-data host and the update server on loopback. Live: GET "/?id=" +
// unit answers the unit's position at this moment as JSON (all members text),
// so vehicles move in real time along the same plan the stored records follow.
// Updates: GET "/<segment>/info.txt" gives the version text, GET
// "/<segment>/<version>/64/setup.exe" the installer, and ".../setup.exe.sha256"
// its SHA-256 digest.
#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <map>
#include <memory>

#include "SimDriving.h"
#include "SimWorld.h"

class QTcpServer;
class QTcpSocket;

namespace vantrel::sim {

struct TServeOptions {
  TSimWorld world;
  int port = 0;  // 0 = any free port
  QString updatePath = QStringLiteral("vantrel");
  QString updateVersion = QStringLiteral("1.0.0.1");
  QString installerPath;  // empty = a generated installer
};

struct THttpAnswer {
  int status = 200;
  QByteArray contentType = "text/plain";
  QByteArray body;
};

class TSimHttpServer : public QObject {
  Q_OBJECT
 public:
  explicit TSimHttpServer(TServeOptions options, QObject *parent = nullptr);
  ~TSimHttpServer() override;
  // Listens on 127.0.0.1; throws std::runtime_error when the port is taken.
  void Start();
  int Port() const;
  // The answer to a request target ("/?id=...", "/vantrel/info.txt", ...) at time now.
  THttpAnswer Answer(const QByteArray &target, int64_t now);
  // The live answer for a unit at time now (empty when the unit is unknown).
  QJsonObject LiveAnswer(const QString &unit, int64_t now);
  QByteArray Installer() const;

 private:
  void OnConnection();
  void OnReadyRead(QTcpSocket *socket);
  TServeOptions FOptions;
  QTcpServer *FServer = nullptr;
  std::map<QString, std::unique_ptr<TVehicleSim>> FVehicles;
};

}  // namespace vantrel::sim
