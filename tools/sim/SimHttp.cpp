/*
 * Answers HTTP requests on the loopback address with live vehicle data, map tiles, place searches
 * and update files, and can spoil chosen answers on purpose. After Start, OnReadyRead gathers a
 * request until its headers are complete, Answer turns the target into a THttpAnswer, and the
 * reply goes out at once, delayed or in small pieces before the connection is closed. Answer tries
 * live data first, then MapAnswer, then the update paths. Vehicle simulators are created on first
 * use and kept, and all work runs in the event loop of this object's thread.
 */
#include "SimHttp.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>
#include <stdexcept>

#include "SimRecords.h"

namespace vantrel::sim {

// FMap is built from the member because the parameter has already been moved from, so FOptions
// must stay declared before FMap.
TSimHttpServer::TSimHttpServer(TServeOptions options, QObject *parent)
    : QObject(parent), FOptions(std::move(options)), FServer(new QTcpServer(this)), FMap(FOptions.world) {
  connect(FServer, &QTcpServer::newConnection, this, &TSimHttpServer::OnConnection);
}

TSimHttpServer::~TSimHttpServer() = default;

// Port 0 lets the system choose a free port, which Port then reports. A port already in use
// throws.
void TSimHttpServer::Start() {
  if (!FServer->listen(QHostAddress::LocalHost, quint16(FOptions.port)))
    throw std::runtime_error(QStringLiteral("cannot listen on 127.0.0.1:%1: %2")
                                 .arg(FOptions.port).arg(FServer->errorString()).toStdString());
}

int TSimHttpServer::Port() const { return FServer->serverPort(); }

TInstallerFault InstallerFaultByName(const QString &name) {
  static const std::pair<const char *, TInstallerFault> names[] = {
      {"wrong-digest", TInstallerFault::WrongDigest}, {"no-digest", TInstallerFault::NoDigest},
      {"truncated", TInstallerFault::Truncated},      {"status-500", TInstallerFault::Status500},
      {"slow", TInstallerFault::Slow},                {"no-length", TInstallerFault::NoLength}};
  for (const auto &[text, fault] : names)
    if (name == QLatin1String(text)) return fault;
  throw std::runtime_error("unknown installer fault: " + name.toStdString());
}

// Raises only the last part, as a number: 1.4.9 becomes 1.4.10. A last part that is not a number
// counts as 0 and becomes 1.
QString NextVersion() {
  QStringList parts = QStringLiteral(VANTREL_VERSION).split('.');
  parts.last() = QString::number(parts.last().toInt() + 1);
  return parts.join('.');
}

TLiveFault LiveFaultByName(const QString &name) {
  static const std::pair<const char *, TLiveFault> names[] = {{"delay", TLiveFault::Delay},
                                                              {"status-500", TLiveFault::Status500},
                                                              {"empty", TLiveFault::Empty},
                                                              {"garbage", TLiveFault::Garbage},
                                                              {"stale", TLiveFault::Stale}};
  for (const auto &[text, fault] : names)
    if (name == QLatin1String(text)) return fault;
  throw std::runtime_error("unknown live fault: " + name.toStdString());
}

// Reads the file anew on each call, so a file replaced while the server runs is picked up. One
// that cannot be opened yields an empty array.
QByteArray TSimHttpServer::Installer() const {
  QFile f(FOptions.installerPath);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The version in the installer's address: the offered text without what a
// careless upload adds around it (byte-order mark, line end).
QString TSimHttpServer::InstallerVersion() const {
  QString v = FOptions.updateVersion;
  if (v.startsWith(QChar(0xFEFF))) v.remove(0, 1);
  return v.trimmed();
}

// An unknown unit gives an empty object, which Answer turns into a 404. The simulator kept per
// unit refers to FOptions.world, so that world must not be replaced while the server lives.
QJsonObject TSimHttpServer::LiveAnswer(const QString &unit, int64_t now) {
  const TTrackerSpec *t = FOptions.world.TrackerByUnit(unit);
  if (!t) return {};
  auto &sim = FVehicles[unit];
  if (!sim) sim = std::make_unique<TVehicleSim>(FOptions.world, *t);
  const TSample cur = sim->At(now);
  // The status text also receives the sample one record interval earlier.
  const TSample prev = sim->At(now - FOptions.world.params.interval);
  // This model sends 0 for both coordinates without a fix, while the others go on sending the
  // position.
  const bool zero = t->model == TTrackerModel::LW452 && !cur.fix;
  auto fixed = [](double v, int d) { return QString::number(v, 'f', d); };
  return QJsonObject{
      {"gm_time", QString::number(now)},
      {"gm_lat", zero ? QStringLiteral("0") : fixed(cur.pos.lat, 6)},
      {"gm_lng", zero ? QStringLiteral("0") : fixed(cur.pos.lng, 6)},
      {"gm_speed", QString::number(cur.speed)},
      {"gm_ori", QString::number(cur.heading)},
      {"gm_mileage", fixed(std::round(cur.odoKm * 1000) / 1000, 3)},
      {"gm_data", LiveStatusText(*t, cur, prev)},
  };
}

THttpAnswer TSimHttpServer::Answer(const QByteArray &target, int64_t now) {
  const QUrl url(QString::fromUtf8(target));
  const QString path = url.path();
  const QUrlQuery query(url);
  if (path == QLatin1String("/") && query.hasQueryItem(QStringLiteral("id"))) {
    const QString unit = query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    // Counted before the fault is looked up, so spoiled answers and unknown units count too.
    ++FLiveRequests;
    const auto fault = FOptions.liveFaults.find(unit);
    const TLiveFault f = fault == FOptions.liveFaults.end() ? TLiveFault::None : fault->second;
    if (f == TLiveFault::Status500) return {500, "text/html", "<html><body>500 Internal Server Error</body></html>\n"};
    if (f == TLiveFault::Empty) return {200, "application/json", "{}"};
    if (f == TLiveFault::Garbage) return {200, "application/json", "gm_time=<b>oops</b>\n"};
    // Moves the whole sample back by 90000 seconds, so gm_time and the position are old but agree
    // with each other.
    const QJsonObject live = LiveAnswer(unit, f == TLiveFault::Stale ? now - 25 * 3600 : now);
    if (live.isEmpty()) return {404, "application/json", "{}"};
    THttpAnswer a{200, "application/json", QJsonDocument(live).toJson(QJsonDocument::Compact)};
    if (f == TLiveFault::Delay) a.delayMs = 30000;
    return a;
  }
  if (std::optional<THttpAnswer> map = MapAnswer(path, query)) return *map;
  const QString base = '/' + FOptions.updatePath + '/';
  // The text goes out exactly as configured, including any byte-order mark or line end that
  // InstallerVersion strips for the address. It is served even without an installer.
  if (path == base + QStringLiteral("info.txt")) return {200, "text/plain", FOptions.updateVersion.toUtf8()};
  if (FOptions.installerPath.isEmpty()) return {404, "text/plain", "not found\n"};
  const QString name = QFileInfo(FOptions.installerPath).fileName();
  // For update path "up", version 1.2.3 and file setup.exe this is /up/1.2.3/64/setup.exe.
  const QString setup = base + InstallerVersion() + QStringLiteral("/64/") + name;
  using F = TInstallerFault;
  const F fault = FOptions.fault;
  if (path == setup) {
    if (fault == F::Status500)
      return {500, "text/html", "<html><body><h1>500 Internal Server Error</h1></body></html>\n"};
    THttpAnswer a{200, "application/octet-stream", Installer()};
    // The full size is noted before the cut: a 1000-byte file is announced as 1000 but only 500
    // bytes follow.
    if (fault == F::Truncated) {
      a.announcedLength = a.body.size();
      a.body.truncate(a.body.size() / 2);
    }
    a.sendLength = fault != F::NoLength;
    a.slow = fault == F::Slow;
    return a;
  }
  // With NoDigest the request falls through to the final 404.
  if (path == setup + QStringLiteral(".sha256") && fault != F::NoDigest) {
    QByteArray hashed = Installer();
    // The extra bytes change only what is hashed, so the digest cannot match the file served
    // above.
    if (fault == F::WrongDigest) hashed += "tampered";
    return {200, "text/plain",
            QCryptographicHash::hash(hashed, QCryptographicHash::Sha256).toHex() + "  " + name.toUtf8() + "\n"};
  }
  return {404, "text/plain", "not found\n"};
}

// An empty result means the path is not a map path and lets Answer go on to the update files. Bad
// parameters on a map path are answered here with status 400.
std::optional<THttpAnswer> TSimHttpServer::MapAnswer(const QString &path, const QUrlQuery &query) {
  static const QRegularExpression tilePath(QStringLiteral("^/tiles/([^/]+)/([^/]+)/([^/]+)\\.png$"));
  const auto json = [](int status, const QJsonDocument &doc) {
    return THttpAnswer{status, "application/json; charset=utf-8", doc.toJson(QJsonDocument::Compact)};
  };
  const auto refused = [&](const char *why) { return json(400, QJsonDocument(QJsonObject{{"error", why}})); };
  const auto item = [&](const char *name) { return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded); };
  if (const QRegularExpressionMatch m = tilePath.match(path); m.hasMatch()) {
    const std::optional<TTileKey> key = ParseTileKey(m.captured(1), m.captured(2), m.captured(3));
    if (!key) return THttpAnswer{400, "text/plain", "no such tile\n"};
    return THttpAnswer{200, "image/png", FMap.Tile(*key)};
  }
  const bool search = path == QLatin1String("/search"), reverse = path == QLatin1String("/reverse");
  if (!search && !reverse) return std::nullopt;
  // A missing format is accepted, and the prefix test also lets names such as jsonv2 through.
  if (query.hasQueryItem(QStringLiteral("format")) && !item("format").startsWith(QLatin1String("json")))
    return refused("only format=json is served");
  if (search) {
    const QString q = item("q");
    if (q.trimmed().isEmpty() || q.size() > 256) return refused("q is missing or too long");
    bool ok = true;
    // A missing limit means 10. Larger requests are cut rather than refused, so 200 returns at
    // most 50 results.
    const int limit = query.hasQueryItem(QStringLiteral("limit")) ? item("limit").toInt(&ok) : 10;
    if (!ok || limit < 1) return refused("limit is not a positive whole number");
    return json(200, QJsonDocument(FMap.Search(q, std::min(limit, 50))));
  }
  bool okLat = false, okLng = false;
  const double lat = item("lat").toDouble(&okLat), lng = item("lon").toDouble(&okLng);
  if (!okLat || !okLng || !std::isfinite(lat) || !std::isfinite(lng) || std::abs(lat) > 90 || std::abs(lng) > 180)
    return refused("lat and lon must be coordinates in degrees");
  return json(200, QJsonDocument(FMap.Reverse(lat, lng)));
}

void TSimHttpServer::OnConnection() {
  // One signal may stand for several waiting connections, hence the loop until none is left.
  while (QTcpSocket *socket = FServer->nextPendingConnection()) {
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  }
}

void TSimHttpServer::OnReadyRead(QTcpSocket *socket) {
  // A request may arrive in several pieces, so the unfinished part is stored on the socket and put
  // in front of the next read. Beyond 64 KiB the connection is dropped without an answer.
  QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
  if (buffer.size() > 64 * 1024) {
    socket->abort();
    return;
  }
  if (!buffer.contains("\r\n\r\n")) {
    socket->setProperty("request", buffer);
    return;
  }
  const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
  THttpAnswer a;
  if (line.size() < 2 || (line[0] != "GET" && line[0] != "HEAD")) a = {405, "text/plain", "only GET\n"};
  else a = Answer(line[1], QDateTime::currentSecsSinceEpoch());
  const char *reason = a.status == 200   ? "OK"
                       : a.status == 400 ? "Bad Request"
                       : a.status == 404 ? "Not Found"
                       : a.status == 500 ? "Internal Server Error"
                                         : "Method Not Allowed";
  QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reason + "\r\nContent-Type: " + a.contentType;
  if (a.sendLength)
    head += "\r\nContent-Length: " + QByteArray::number(a.announcedLength >= 0 ? a.announcedLength : a.body.size());
  head += "\r\nConnection: close\r\n\r\n";
  // Cleared only after the header is built, so HEAD reports the length GET would have.
  if (line.value(0) == "HEAD") a.body.clear();
  if (a.delayMs > 0) {
    // The client may leave during the wait and the socket be deleted, in which case the guard
    // becomes null and nothing is written.
    QPointer<QTcpSocket> guard(socket);
    return QTimer::singleShot(a.delayMs, this, [guard, head, body = a.body] {
      if (!guard || guard->state() != QAbstractSocket::ConnectedState) return;
      guard->write(head + body);
      guard->disconnectFromHost();
    });
  }
  socket->write(head);
  if (a.slow) return SendSlowly(socket, a.body);
  socket->write(a.body);
  // Qt sends the pending bytes before it closes. Without a Content-Length this close is what marks
  // the end of the body.
  socket->disconnectFromHost();
}

// Sends 1024 bytes every 50 ms, so 1 MiB takes about 51 seconds. Each timer carries its own copy
// of the remainder, and the chain ends when nothing is left or the client has gone.
void TSimHttpServer::SendSlowly(QTcpSocket *socket, QByteArray rest) {
  if (socket->state() != QAbstractSocket::ConnectedState) return;
  constexpr int Piece = 1024;
  socket->write(rest.left(Piece));
  rest.remove(0, std::min<qsizetype>(Piece, rest.size()));
  if (rest.isEmpty()) return socket->disconnectFromHost();
  QPointer<QTcpSocket> guard(socket);
  QTimer::singleShot(50, this, [this, guard, rest] {
    if (guard) SendSlowly(guard, rest);
  });
}

}  // namespace vantrel::sim
