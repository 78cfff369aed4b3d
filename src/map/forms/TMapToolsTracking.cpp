// The map window as live tracking, replay and the editors use it.
#include <QTimer>

#include "map/TMapPageHost.h"
#include "map/forms/TMapToolsForm.h"
#include "widgets/TStringGrid.h"

namespace vantrel {

QString TMapToolsForm::PageValue(const QString &field) const { return FHost->ReadPageValue(field); }

void TMapToolsForm::SendReplayPath(TReplayPathReader reader, const QString &colour) {
  auto source = std::make_shared<TReplayPathReader>(std::move(reader));
  FHost->SendTrackingReplay(
      [source](int maxPoints, QJsonArray &points, QJsonArray &speeds) {
        TReplayPath part;
        const bool more = source->Next(maxPoints, part);
        points = std::move(part.points);
        speeds = std::move(part.speeds);
        return more;
      },
      colour);
}

void TMapToolsForm::AskPageValue(const QString &function, const QString &field,
                                 std::function<void(const QString &)> answer) {
  // The page answers over the channel after the call ran; a page that does
  // not answer within two seconds gives an empty value.
  auto pending = std::make_shared<std::function<void(const QString &)>>(std::move(answer));
  auto connection = std::make_shared<QMetaObject::Connection>();
  const auto finish = [pending, connection](const QString &value) {
    QObject::disconnect(*connection);
    if (auto f = std::exchange(*pending, nullptr)) f(value);
  };
  *connection = connect(FHost, &TMapPageHost::FieldChanged, this, [field, finish](const QString &name, const QString &v) {
    if (name == field) finish(v);
  });
  QTimer::singleShot(2000, this, [finish] { finish(QString()); });
  PageCall(function);
}

int TMapToolsForm::TrackingRowCount() const { return TrackingStringGrid->RowCount(); }

QString TMapToolsForm::TrackingCell(int col, int row) const { return TrackingStringGrid->Cell(col, row - 1); }

int TMapToolsForm::WriteTrackingRow(int row, const TTrackingCells &cells) {
  TTextTable &table = TrackingStringGrid->Table();
  const bool appended = row < 1 || row > table.RowCount();
  if (appended) {
    row = table.AddEmptyRow() + 1;
    FTrackingRowsChanged = true;
  }
  QStringList values = table.Row(row - 1);  // columns 0 and 1 stay as they are
  values.resize(TrackingGridColumns);
  bool changed = false;
  for (int c = 2; c < TrackingGridColumns; ++c)
    if (values[c] != cells[size_t(c)]) values[c] = cells[size_t(c)], changed = true;
  if (!changed && !appended) return row;  // the same values again (a vehicle that has not moved): nothing to draw
  table.SetRow(row - 1, values);
  FTrackingRowsWritten.insert(row - 1);
  RefreshTrackingGridSoon();
  return row;
}

bool TMapToolsForm::TrackingRowFollowed(int row) const {
  return row >= 1 && row <= TrackingStringGrid->RowCount() && TrackingStringGrid->Checked(row - 1);
}

void TMapToolsForm::RemoveTrackingRow(int row) {
  if (row < 1 || row > TrackingStringGrid->RowCount()) return;
  TrackingStringGrid->Table().RemoveRow(row - 1);
  FTrackingRowsChanged = true;
  RefreshTrackingGridSoon();
}

void TMapToolsForm::ResetTrackingGrid() { GridReset(); }

void TMapToolsForm::ClearMap() {
  ClearButtonClick();
  // The geofences the list shows ticked stay on the map: the list is not
  // live tracking's to change.
  GeoFenceStringGridClick(0, -1);
}

std::vector<TGFObj> TMapToolsForm::CheckedGeofences() const {
  std::vector<TGFObj> out;
  for (int r = 0; r < GeoFenceStringGrid->RowCount(); ++r)
    if (GeoFenceStringGrid->Checked(r)) {
      const TGFObj g = GeoFencesDic.Value(GeoFenceStringGrid->Cell(3, r));
      if (!g.id.isEmpty()) out.push_back(g);
    }
  return out;
}

// Many rows are written in one drawing: the grid is redrawn once after it,
// laid out again (and its columns sized) only when rows came or went; new
// values in the same rows repaint those rows alone.
void TMapToolsForm::RefreshTrackingGridSoon() {
  if (std::exchange(FTrackingRefreshQueued, true)) return;
  QTimer::singleShot(0, this, [this] {
    FTrackingRefreshQueued = false;
    const std::set<int> written = std::exchange(FTrackingRowsWritten, {});
    if (!std::exchange(FTrackingRowsChanged, false)) {
      for (const int row : written)
        if (row < TrackingStringGrid->RowCount()) TrackingStringGrid->RepaintRow(row);
      return;
    }
    TrackingStringGrid->Refresh();
    // Its rows are alike (one per vehicle): a few dozen and those in view
    // size the columns well, where hundreds would hold the thread for a frame or more.
    TrackingStringGrid->AutoSizeColumns(40);
  });
}

}  // namespace vantrel
