#pragma once
// The live tracking window: the trackers by user or by collection with check
// boxes, and Play, Pause, Stop and Clear. Its panel is the drop-down of the
// main window's live tracking button; the work is TLiveTracking's.
#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

#include "map/TLiveTracking.h"

namespace vantrel {

class TMainForm;

class TLiveTrackingForm : public QWidget {
  Q_OBJECT
 public:
  TLiveTrackingForm(ITrackingMap &map, QWidget *parent = nullptr);
  // Puts the panel into the main window's drop-down.
  void Attach(TMainForm *main);

  // Rebuilds the tracker tree from the account's lists; trackers being
  // tracked stay checked.
  void draw_LiveTrackersList();
  void Translation();
  TLiveTracking &Live() { return *FLive; }

  // Replay is running and Play was confirmed: the replay window clears itself.
  std::function<void()> ClearReplay;
  // Whether any data folder is listed (the lists live in the account's database).
  std::function<bool()> HaveDataFolders;

  QComboBox *OrderByComboBox;
  QTreeWidget *TrackersTreeView;
  QToolButton *ToolButtonPlayLive, *ToolButtonPauseLive, *ToolButtonStopLive, *ToolButtonClearLive;

 private:
  void ItemChanged(QTreeWidgetItem *item);
  void PlayClick();
  void ShowButtons();
  void UncheckAll();
  // A user or collection shows checked when all its trackers are.
  void ShowGroupChecks();
  // Sets an item's check mark without running the check handler.
  void SetChecked(QTreeWidgetItem *item, bool checked);

  QLabel *FOrderLabel;
  std::unique_ptr<TLiveTracking> FLive;
  bool FApplying = false;  // check marks being set by the program, not the user
};

}  // namespace vantrel
