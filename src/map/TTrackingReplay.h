#pragma once
// Tracking replay without its window: the sources a search or an on/off
// period left, the strips built from the ticked ones (each with its timer and
// position), and what each action sends to the map page and writes into the
// map window's tracking grid. The window shows the list, the strips and the
// buttons and calls in here; the all-vehicle buttons follow this table:
//
//   after                 Play Pause Stop Clear  MapMode
//   start                  off  off   off  off    as it was
//   OK with strips         on   off   off  on     2
//   Play                   off  on    on   (kept)
//   Pause                  on   off   on   (kept)
//   Stop                   on   off   off  (kept)
//   Clear                  off  off   off  off    0
//
// A strip keeps its number k (page replay index k − 1) for the replay's life;
// its tracking-grid row is found by its unit, so rows moving up after a
// Delete never take another vehicle's values.
#include <QObject>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "map/ReplayData.h"
#include "map/TrackingMap.h"

namespace vantrel {

using TReplaySource = std::shared_ptr<const TTrackingReplyObject>;

struct TReplayButtons {
  bool Play = false, Pause = false, Stop = false, Clear = false;
  bool operator==(const TReplayButtons &) const = default;
};

class TTrackingReplay : public QObject {
  Q_OBJECT
 public:
  TTrackingReplay(ITrackingMap &map, TLangText lang, QObject *parent = nullptr);
  ~TTrackingReplay() override;

  // The sources the window lists (a search's historical results, or one
  // on/off period). The replay holds them, and through them their record
  // grids, until the next Load or exit: whoever made them may go meanwhile.
  void Load(std::vector<TReplaySource> sources);
  const std::vector<TReplaySource> &Sources() const { return FSources; }
  // The sources go (a new search, loaded tabs, exit): a replay set up is cleared first.
  void Release();

  // OK: MapMode becomes 2; unless strips exist already, one strip per ticked
  // source index (list order), each drawn at its first record. colour gives
  // each new path its colour. Returns the number of strips built.
  int Build(const std::vector<int> &ticked, const std::function<QRgb()> &colour);

  // --- one vehicle (strip number k) --------------------------------------------------------
  void Play(int k);
  void Pause(int k);
  void Stop(int k);
  void SetHidden(int k, bool hidden);
  void SetArrowsHidden(int k, bool hidden);
  void SetColour(int k, QRgb colour);
  // Its path off the page, its grid row removed; the last one runs Clear.
  void Delete(int k);
  // The slider moved: the vehicle drawn at record position p.
  void MoveTo(int k, int position);

  // --- all vehicles -----------------------------------------------------------------------
  void PlayAll();
  void PauseAll();
  void StopAll();
  void Clear();
  // Speed slider 3 (slowest) .. 0; a running replay restarts at the new pace.
  void SetSpeed(int position);
  int Speed() const { return FSpeed; }

  // --- state ------------------------------------------------------------------------------
  const TReplayButtons &Buttons() const { return FButtons; }
  std::vector<int> StripNumbers() const;  // ascending
  TReplaySource SourceOf(int k) const;
  int Position(int k) const;
  int RecordCount(int k) const;
  bool Playing(int k) const;
  bool Played(int k) const;  // Play pressed since the strip was built
  bool Hidden(int k) const;
  bool ArrowsHidden(int k) const;
  QRgb Colour(int k) const;
  int IntervalMs(int k) const;
  void SetLanguage(TLangText lang) { FLang = std::move(lang); }

  // "#RRGGBB" as the page takes colours.
  static QString ColourText(QRgb colour);

 signals:
  void ButtonsChanged();
  void StripsBuilt();
  void StripRemoved(int k);  // after Delete or Clear: its controls go
  void PositionChanged(int k, int position);
  void StripChanged(int k);  // playing, hidden or arrows changed

 private:
  struct TStrip {
    TReplaySource source;
    std::unique_ptr<QTimer> timer;
    int position = 0;
    bool played = false, hidden = false, arrowsHidden = false;
    QRgb colour = 0;
  };
  TStrip *StripOf(int k);
  const TStrip *StripOf(int k) const;
  void Draw(int k, TStrip &s);
  void Tick(int k);
  void Halt(int k, TStrip &s);
  void SetButtons(TReplayButtons b);

  ITrackingMap &FMap;
  TLangText FLang;
  std::vector<TReplaySource> FSources;
  TReplayStrips FNumbers;
  std::map<int, TStrip> FStrips;
  TReplayButtons FButtons;
  int FSpeed = 3;
};

}  // namespace vantrel
