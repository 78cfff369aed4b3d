/*
 * Keeps the listed ids twice, in one flat list that refuses duplicates and in batches filled from
 * the front, so Add and Remove must change both together.
 */
#include "map/LiveBatches.h"

namespace vantrel {

bool TLiveBatches::Add(const QString &id) {
  if (FIds.contains(id)) return false;
  FIds.append(id);
  for (QStringList &batch : FBatches)
    if (batch.size() <= LiveBatchTakesUpTo) {
      batch.append(id);
      return true;
    }
  FBatches.push_back({id});
  return true;
}

bool TLiveBatches::Remove(const QString &id) {
  if (!FIds.removeOne(id)) return false;
  for (QStringList &batch : FBatches)
    if (batch.removeOne(id)) break;
  return true;
}

void TLiveBatches::Clear() {
  FIds.clear();
  FBatches.clear();
}

}  // namespace vantrel
