#pragma once
// The tracking replay window: the Vehicles tab lists the replay sources with
// check boxes and OK; the Controls tab holds Play, Pause, Stop and Clear for
// every vehicle, the speed slider, and one strip per vehicle being replayed
// (colour box, six buttons, position slider). Its panel is the drop-down of
// the main window's replay button; the work is TTrackingReplay's.
#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <map>

#include "map/TTrackingReplay.h"

namespace vantrel {

class TMainForm;

class TTrackingReplayForm : public QWidget {
  Q_OBJECT
 public:
  TTrackingReplayForm(ITrackingMap &map, QWidget *parent = nullptr);
  // Puts the panel into the main window's drop-down and takes its replay buttons.
  void Attach(TMainForm *main);

  // Lists the sources; unless a replay is set up, the speed goes back to
  // the slowest and the Vehicles tab comes to the front.
  void Load(std::vector<TReplaySource> sources);
  // OK: asks before stopping live tracking, then builds the ticked vehicles' strips.
  void OKButtonClick();
  // Replays sources at once: listed, all ticked, OK (an on/off period).
  void ReplayAll(std::vector<TReplaySource> sources);
  void Translation();
  TTrackingReplay &Replay() { return *FReplay; }

  // Where the main window's buttons take the sources from (the search window's tabs).
  std::function<std::vector<TReplaySource>()> SourcesProvider;
  // Live tracking runs and OK was confirmed: the live window clears itself.
  std::function<void()> ClearLive;
  // The colour dialog (an invalid colour: cancelled).
  std::function<QColor(const QColor &current)> ChooseColour;
  // Draws the colour of each new path (any 24-bit colour).
  std::function<QRgb()> NewColour;

  // The controls of strip k.
  struct TStripControls {
    QWidget *VehiclePanel = nullptr;
    QLabel *infoLabel = nullptr;
    QToolButton *ColorPanel = nullptr, *Play = nullptr, *Pause = nullptr, *Stop = nullptr, *HideShow = nullptr,
                *HideShowArrow = nullptr, *Delete = nullptr;
    QSlider *trackbar = nullptr;
  };
  const std::map<int, TStripControls> &Strips() const { return FStrips; }

  QTabWidget *PageControlTrackingReplay;
  QWidget *TabSheetVehicles, *TabSheetControls;
  QTreeWidget *TrackingReplayCheckListBox;
  QPushButton *OKButton;
  QToolButton *ToolButtonPlay, *ToolButtonPause, *ToolButtonStop, *ToolButtonClear;
  QSlider *SpeedTrackBar;
  QLabel *SpeedLabel;
  QScrollArea *ControlsScrollBox;

 private:
  void BuildStrip(int k);
  void ShowStrip(int k);
  void RemoveStrip(int k);
  void ShowButtons();
  void SpeedTrackBarChange();
  void ColourClick(int k);

  TMainForm *FMain = nullptr;
  std::unique_ptr<TTrackingReplay> FReplay;
  std::map<int, TStripControls> FStrips;
  QWidget *FStripsBox;
};

}  // namespace vantrel
