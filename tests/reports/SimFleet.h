#pragma once
// The simulator's fleet stored as an account folder ("acc") of a temporary
// data folder, the way a synchronisation leaves it, with the ground truth of
// every tracker of the main company.
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "SimGroundTruth.h"
#include "SimWorld.h"
#include "reports/Reports.h"

namespace vantrel::test {

struct TSimFleet {
  sim::TSimWorld world;
  QTemporaryDir dir;
  std::vector<sim::TTrackerTruth> truth;  // one per stored tracker, in the world's order

  // The report source reading the stored fleet.
  TReportSource Source() const;
  TVehicleRec Vehicle(const sim::TTrackerSpec &t) const { return {t.tid, t.unit, t.vehiclereg, t.driver, t.ttype}; }
};

// Seeds the world of params and stores the records of its main company's trackers up to end.
std::unique_ptr<TSimFleet> SeedSimFleet(const sim::TSimParams &params, int64_t end);

}  // namespace vantrel::test
