#pragma once
// The map window as the window benchmarks use it: its browser panel shown on
// its own at 1200×800 with the page loaded, and a stand-in for the window's
// tracking-map side that passes every call on, so a benchmark overrides just
// the calls it times or counts.
#include <cstdio>

#include "BenchWait.h"
#include "map/TrackingMap.h"
#include "map/forms/TMapToolsForm.h"
#include "map/TMapPageHost.h"

namespace vantrel::bench {

// False (and says so) when the page does not load within two minutes.
inline bool ShowMapWindow(TMapToolsForm &form, int checkMs = 20) {
  form.BrowserPanel->setParent(nullptr);
  form.BrowserPanel->resize(1200, 800);
  form.BrowserPanel->show();
  if (RunUntil([&] { return form.Host()->IsReady(); }, 120000, checkMs)) return true;
  std::printf("the page did not load\n");
  return false;
}

class TPassingMap : public ITrackingMap {
 public:
  explicit TPassingMap(TMapToolsForm &form) : FForm(form) {}
  void PageCall(const QString &f, const QJsonArray &a) override { FForm.PageCall(f, a); }
  void SendReplayPath(TReplayPathReader reader, const QString &colour) override {
    FForm.SendReplayPath(std::move(reader), colour);
  }
  QString PageValue(const QString &f) const override { return FForm.PageValue(f); }
  void AskPageValue(const QString &f, const QString &field, std::function<void(const QString &)> a) override {
    FForm.AskPageValue(f, field, std::move(a));
  }
  int TrackingRowCount() const override { return FForm.TrackingRowCount(); }
  QString TrackingCell(int c, int r) const override { return FForm.TrackingCell(c, r); }
  int WriteTrackingRow(int row, const TTrackingCells &cells) override { return FForm.WriteTrackingRow(row, cells); }
  bool TrackingRowFollowed(int r) const override { return FForm.TrackingRowFollowed(r); }
  void RemoveTrackingRow(int r) override { FForm.RemoveTrackingRow(r); }
  void ResetTrackingGrid() override { FForm.ResetTrackingGrid(); }
  void ClearMap() override { FForm.ClearMap(); }
  std::vector<TGFObj> CheckedGeofences() const override { return FForm.CheckedGeofences(); }

 private:
  TMapToolsForm &FForm;
};

}  // namespace vantrel::bench
