// vantrel-sim: a stand-in for the tracking service (MySQL side, live-data
// host and update server) for tests and the demo.
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <exception>

#include "SimDatabase.h"
#include "SimHttp.h"
#include "SimKey.h"
#include "storage/TIniFile.h"
#include "storage/TSettingsFile.h"

using namespace vantrel;
using namespace vantrel::sim;

namespace {

// Created on first use and kept for the life of the program, so the lines printed share one
// buffer.
QTextStream &Out() {
  static QTextStream s(stdout);
  return s;
}

// Qt::endl flushes, so progress lines appear at once even when the output goes to a pipe. Seed and
// Append receive this function as their progress callback.
void Print(const QString &text) { Out() << text << Qt::endl; }

const char *const Usage =
    "Usage: vantrel-sim COMMAND [options]\n"
    "  seed    create the service's databases and weeks of records (drops the prefix's databases first)\n"
    "  append  add the records of the time passed since the last seed or append\n"
    "  serve   answer live-data requests (GET /?id=UNIT), the update server, map tiles and geocoding on loopback\n"
    "  key     write the program folder's \"key\" file for the simulated central directory\n"
    "  drop    remove the prefix's databases\n"
    "The MariaDB password is taken from --password or the VANTREL_SIM_PASSWORD variable.\n";

}  // namespace

int main(int argc, char *argv[]) {
  // Map tiles are painted with text; no screen is needed for that.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt chooses its platform plugin while this object is constructed, so the variable has to be set
  // before it. A value already in the environment is kept, which allows running with another
  // plugin.
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("vantrel-sim"));
  QCommandLineParser p;
  p.setApplicationDescription(QString::fromLatin1(Usage));
  p.addHelpOption();
  p.addPositionalArgument(QStringLiteral("command"), QStringLiteral("seed, append, serve, key or drop"));
  const QCommandLineOption host("host", "MariaDB host (default 127.0.0.1).", "host", "127.0.0.1");
  const QCommandLineOption port("port", "MariaDB port (default 3306).", "port", "3306");
  const QCommandLineOption user("user", "MariaDB user.", "user", "root");
  const QCommandLineOption password("password", "MariaDB password (better: VANTREL_SIM_PASSWORD).", "password");
  const QCommandLineOption prefix("prefix", "Name prefix of every database (default demo).", "prefix", "demo");
  const QCommandLineOption seed("seed", "Random seed (default 1).", "n", "1");
  const QCommandLineOption trackers("trackers", "Trackers of the main company (default 12).", "n", "12");
  const QCommandLineOption days("days", "Days of records (default 35).", "n", "35");
  const QCommandLineOption interval("interval", "Seconds between records (default 30).", "s", "30");
  // The default "0" stands for "not given" here and in --until and --listen, so a real time of 0
  // cannot be asked for.
  const QCommandLineOption end("end", "Time of the newest records, seconds since 1970 (default now).", "t", "0");
  const QCommandLineOption until("until", "append: add records up to this time (default now).", "t", "0");
  const QCommandLineOption jobs("jobs", "seed: trackers written at once (default 3).", "n", "3");
  const QCommandLineOption out("out", "Ground-truth JSON file to write (seed, append).", "file");
  const QCommandLineOption livePort("live-port", "Port of the live-data host (default 18790).", "port", "18790");
  const QCommandLineOption listen("listen", "serve: port to listen on (default: the live-data host's port).", "port", "0");
  const QCommandLineOption updatePath("update-path", "serve: path segment of the update address (default vantrel).", "segment", "vantrel");
  const QCommandLineOption updateVersion("update-version", "serve: version the update server offers (default: this build + 1).",
                                         "version", NextVersion());
  const QCommandLineOption installer("installer", "serve: package offered at <update address>/<version>/64/<file name>, with its .sha256.", "file");
  const QCommandLineOption fault("installer-fault",
                                 "serve: what goes wrong with the installer: wrong-digest, no-digest, truncated, "
                                 "status-500, slow or no-length.", "fault");
  const QCommandLineOption folder("program-folder", "key: program folder to write \"key\" into.", "dir");
  const QCommandLineOption keyText("keytext", "key: key text of the cipher (default: settings.ini's, else a new one).", "text");
  const QCommandLineOption updateUrl("update-url", "key: also set the program folder's update address.", "url");
  const QCommandLineOption liveFault("live-fault",
                                     "serve: what goes wrong with one unit's live answers, as UNIT=FAULT (delay, "
                                     "status-500, empty, garbage or stale); may be repeated.", "unit=fault");
  const QCommandLineOption mapUrl("map-url",
                                  "key: also point the program folder's map at this server (tiles, geocoder, the city's centre).",
                                  "url");
  // An option left out of this list is unknown to the parser, and passing it would end the program
  // in process() below.
  p.addOptions({host, port, user, password, prefix, seed, trackers, days, interval, end, until, out, livePort, listen,
                updatePath, updateVersion, installer, fault, folder, keyText, updateUrl, mapUrl, liveFault, jobs});
  // Handles --help and unknown options itself by printing a message and leaving the program, so
  // the code below sees a parsed command line.
  p.process(app);
  const QStringList args = p.positionalArguments();
  // Exactly one command is accepted; "seed append" is refused as a whole rather than run in part.
  // Exit code 2 marks wrong usage, 1 a command that failed.
  if (args.size() != 1) {
    std::fputs(Usage, stderr);
    return 2;
  }
  const QString command = args.first();

  TServer server;
  server.host = p.value(host);
  server.port = p.value(port).toInt();
  server.user = p.value(user);
  // Tests whether the option was given, not whether it is empty, so an explicit empty --password
  // takes precedence over the environment variable.
  server.password = p.isSet(password) ? p.value(password) : qEnvironmentVariable("VANTREL_SIM_PASSWORD");
  const QString pre = p.value(prefix);
  // The commands report failure by throwing; the handler at the end turns that into one line on
  // stderr and exit code 1.
  try {
    if (command == QLatin1String("seed")) {
      TSeedOptions o;
      o.server = server;
      // Text that is not a number converts to 0 in these lines. TSimWorld::Build raises 0 trackers
      // to 1, and TRecordStream raises an interval of 0 to one second.
      o.params.seed = p.value(seed).toULongLong();
      o.params.trackers = p.value(trackers).toInt();
      o.params.interval = p.value(interval).toInt();
      o.params.prefix = pre;
      o.params.livePort = p.value(livePort).toInt();
      o.days = p.value(days).toInt();
      o.end = p.value(end).toLongLong();
      o.truthPath = p.value(out);
      o.jobs = p.value(jobs).toInt();
      o.progress = Print;
      const TSeedResult r = Seed(o);
      // The rate falls back to 0 when no time was measured, which avoids a division by zero.
      Print(QStringLiteral("seeded %1 trackers, %2 records in %3 s (%4 records/s); central database %5")
                .arg(r.world.trackers.size()).arg(r.records).arg(r.seconds, 0, 'f', 1)
                .arg(r.seconds > 0 ? qint64(r.records / r.seconds) : 0).arg(r.world.CentralDatabase()));
      // Passing the three texts in one arg call replaces the placeholders together, so a percent
      // sign in one of them is not taken for a placeholder.
      Print(QStringLiteral("demo account: company \"%1\", user \"%2\", password \"%3\"")
                .arg(QString::fromUtf8(DemoCompany), QString::fromUtf8(DemoUser), QString::fromUtf8(DemoPassword)));
    } else if (command == QLatin1String("append")) {
      const TAppendResult r = Append(server, pre, p.value(until).toLongLong(), p.value(out), Print);
      Print(QStringLiteral("appended %1 records up to %2 in %3 s").arg(r.records).arg(r.until).arg(r.seconds, 0, 'f', 1));
    } else if (command == QLatin1String("key")) {
      // Checked before the database is read, so a forgotten folder is reported without needing a
      // connection.
      if (!p.isSet(folder)) throw std::runtime_error("key needs --program-folder");
      // The world supplies the name of the central database for the key file and the city's centre
      // for the map setting, so the prefix has to be seeded before this command is used.
      const TSimWorld w = LoadWorld(server, pre);
      Print(QStringLiteral("wrote %1").arg(WriteKeyFile(p.value(folder), server, w.CentralDatabase(), p.value(keyText))));
      // The update address and the map settings are touched when their options are given;
      // otherwise this command leaves them as they are.
      if (p.isSet(updateUrl))
        TSettingsFile(QDir(p.value(folder)).filePath(SettingsKeys::FileName)).SetUpdateUrl(p.value(updateUrl));
      if (p.isSet(mapUrl)) {
        // Removes one trailing slash, because the tile path added below begins with its own and
        // the address would otherwise contain two in a row.
        const QString base = p.value(mapUrl).endsWith('/') ? p.value(mapUrl).chopped(1) : p.value(mapUrl);
        TSettingsFile settings(QDir(p.value(folder)).filePath(SettingsKeys::FileName));
        settings.SetTileUrl(base + QStringLiteral("/tiles/{z}/{x}/{y}.png"));
        settings.SetGeocodeUrl(base);
        // Writes the centre as latitude, longitude and a third number, "25.204800,55.270800,12"
        // for this city, into the same file as the two addresses above.
        TIniFile(QDir(p.value(folder)).filePath(SettingsKeys::FileName))
            .WriteString(SettingsKeys::Map, QStringLiteral("Center"),
                         QStringLiteral("%1,%2,12").arg(w.center.lat, 0, 'f', 6).arg(w.center.lng, 0, 'f', 6));
      }
    } else if (command == QLatin1String("drop")) {
      DropWorld(server, pre);
      Print(QStringLiteral("dropped the databases of prefix %1").arg(pre));
    } else if (command == QLatin1String("serve")) {
      TServeOptions o;
      o.world = LoadWorld(server, pre);
      // The port stored with the world is the default, so serve without --listen answers where the
      // seeded data already points.
      o.port = o.world.params.livePort;
      // Without --listen the value is 0 and the stored port stays. A different positive port is
      // also written to the database, and that change remains after the server has stopped.
      if (p.value(listen).toInt() > 0 && p.value(listen).toInt() != o.port) {
        o.port = p.value(listen).toInt();
        SetLivePort(server, pre, o.port);  // the program finds the live host through httphosts
      }
      o.updatePath = p.value(updatePath);
      o.updateVersion = p.value(updateVersion);
      o.installerPath = p.value(installer);
      // Checked before the server starts, so that a mistyped path fails here rather than at the
      // first download.
      if (!o.installerPath.isEmpty() && !QFileInfo(o.installerPath).isFile())
        throw std::runtime_error("no such installer file: " + o.installerPath.toStdString());
      if (p.isSet(fault)) o.fault = InstallerFaultByName(p.value(fault));
      for (const QString &each : p.values(liveFault)) {
        // Splits at the last equals sign, so a unit may contain one itself. A position of -1 means
        // there is no sign and 0 an empty unit name; both are refused. If a unit is named twice,
        // the later fault replaces the earlier.
        const qsizetype eq = each.lastIndexOf('=');
        if (eq <= 0) throw std::runtime_error("--live-fault needs UNIT=FAULT: " + each.toStdString());
        o.liveFaults[each.left(eq)] = LiveFaultByName(each.mid(eq + 1));
      }
      TSimHttpServer http(o);
      http.Start();
      // The port is asked from the running server, so this line belongs after Start. The first
      // placeholder occurs twice in the text and one arg call fills both.
      Print(QStringLiteral("serving live data, updates and the map on http://127.0.0.1:%1/ (update address http://127.0.0.1:%1/%2)")
                .arg(http.Port()).arg(o.updatePath));
      // Blocks in the event loop while requests are answered. The server is a local of this
      // branch, so it exists for as long as the loop runs, and the loop's exit code becomes the
      // program's.
      return app.exec();
    } else {
      // An unknown command ends here with the same usage text and exit code as a wrong number of
      // arguments, before a database has been contacted.
      std::fputs(Usage, stderr);
      return 2;
    }
  } catch (const std::exception &e) {
    // Names the command in front of the message, so that output from a script with several calls
    // shows which one failed.
    std::fprintf(stderr, "vantrel-sim %s: %s\n", command.toLocal8Bit().constData(), e.what());
    return 1;
  }
  return 0;
}
