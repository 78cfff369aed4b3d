#pragma once
// The map window as live tracking and replay see it, for tests: a grid of
// cells and the page calls made, recorded.
#include <QHash>
#include <utility>
#include <vector>

#include "map/TrackingMap.h"

namespace vantrel::test {

class TRecordingMap : public ITrackingMap {
 public:
  void PageCall(const QString &function, const QJsonArray &args) override { calls.push_back({function, args}); }
  QString PageValue(const QString &field) const override { return fields.value(field); }
  void AskPageValue(const QString &function, const QString &field,
                    std::function<void(const QString &)> answer) override {
    calls.push_back({function, {}});
    answer(fields.value(field));
  }
  int TrackingRowCount() const override { return int(rows.size()); }
  QString TrackingCell(int col, int row) const override { return rows[size_t(row - 1)][size_t(col)]; }
  int WriteTrackingRow(int row, const TTrackingCells &cells) override {
    if (row < 0) rows.push_back({}), row = int(rows.size());
    rows[size_t(row - 1)] = cells;
    return row;
  }
  bool TrackingRowFollowed(int row) const override { return row == followed; }
  void RemoveTrackingRow(int row) override { rows.erase(rows.begin() + row - 1); }
  void ResetTrackingGrid() override { rows.assign(1, {}); }
  void ClearMap() override { ++clears; }
  std::vector<TGFObj> CheckedGeofences() const override { return geofences; }

  std::vector<std::pair<QString, QJsonArray>> calls;
  QHash<QString, QString> fields;  // the page's fields as the page would have set them
  std::vector<TTrackingCells> rows = std::vector<TTrackingCells>(1);  // the grid starts with one empty row
  int followed = -1, clears = 0;
  std::vector<TGFObj> geofences;  // those the window's list shows ticked
};

}  // namespace vantrel::test
