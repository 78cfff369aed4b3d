#pragma once
// The trackers checked for live tracking and their grouping into batches:
// one batch is one polling round. A batch takes a new tracker while it holds
// at most 20, so a batch holds up to 21. Batches are never removed or merged
// while live tracking runs; an emptied batch stays (its round polls nothing).
#include <QString>
#include <QStringList>
#include <vector>

namespace vantrel {

inline constexpr int LiveBatchTakesUpTo = 20;  // a batch holding this many or fewer takes one more

class TLiveBatches {
 public:
  // Lists a tracker id and puts it into the first batch with room (or a new
  // one); false when it was listed already.
  bool Add(const QString &id);
  // Unlists it and removes it from the first batch holding it; false when it was not listed.
  bool Remove(const QString &id);
  void Clear();
  const QStringList &Ids() const { return FIds; }
  const std::vector<QStringList> &Batches() const { return FBatches; }

 private:
  QStringList FIds;
  std::vector<QStringList> FBatches;
};

}  // namespace vantrel
