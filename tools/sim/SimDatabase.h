#pragma once
// The tracking service's MySQL side: the central directory, the company
// databases and the per-tracker record tables, created and filled from the
// simulated world. Every value is bound; names pass ValidIdentifier.
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "SimGroundTruth.h"
#include "SimWorld.h"
#include "storage/TConnection.h"

namespace vantrel::sim {

struct TServer {
  QString host = QStringLiteral("127.0.0.1");
  int port = 3306;
  QString user, password;
  QString HostWithPort() const { return host + ':' + QString::number(port); }
  std::unique_ptr<TConnection> Connect(const QString &database = {}) const;
};

using TProgress = std::function<void(const QString &)>;

struct TSeedOptions {
  TServer server;
  TSimParams params;   // seed, trackers, interval, prefix, livePort (start, dateBase and db* are filled by Seed)
  int days = 35;
  int64_t end = 0;     // time of the newest records; 0 = now
  QString truthPath;   // ground-truth JSON; empty = none
  int jobs = 3;        // trackers written at once, each over its own connection
  TProgress progress;  // called from the writing threads, one call at a time
};

struct TSeedResult {
  TSimWorld world;
  int64_t records = 0;
  double seconds = 0;
  std::vector<TTrackerTruth> truth;
};

// Drops the prefix's databases and creates them again, filled from the world.
// The prefix holds letters and digits only (EInvalidName otherwise).
TSeedResult Seed(const TSeedOptions &options);

struct TAppendResult {
  int64_t records = 0;
  int64_t until = 0;
  double seconds = 0;
};
// Adds every record newer than the newest stored one, up to until (0 = now).
// The dbhosts rows are pointed at server first: the service may have moved
// to another port since the seed.
TAppendResult Append(const TServer &server, const QString &prefix, int64_t until = 0, const QString &truthPath = {},
                     const TProgress &progress = {});

// The world a seed stored under the prefix (EDatabaseError when there is none).
TSimWorld LoadWorld(const TServer &server, const QString &prefix);
// The time of the newest records seed or append wrote.
int64_t StoredEnd(const TServer &server, const QString &prefix);

// Points the httphosts row (and the stored parameters) at another live-data port.
void SetLivePort(const TServer &server, const QString &prefix, int port);

// Drops the central, company and record databases of the prefix.
void DropWorld(const TServer &server, const QString &prefix);

// Ground truth of every tracker from its first record up to until.
std::vector<TTrackerTruth> ComputeTruth(const TSimWorld &world, int64_t until);

}  // namespace vantrel::sim
