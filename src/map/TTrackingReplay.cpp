/*
 * Plays recorded tracks on the map, one strip per vehicle, each with its own timer and position.
 * Load stores the sources, Build turns the ticked ones into strips and sends their paths, and Play
 * starts a timer whose ticks advance the position and redraw the marker and grid row. The page
 * knows a strip by its number minus one, so strip numbers and the page's list must start again
 * together, which Clear does. The buttons' state follows the calls for all strips, not those for a
 * single one.
 */
#include "map/TTrackingReplay.h"

#include <cmath>

#include "storage/SharedModel.h"

namespace vantrel {

namespace {

// Empty or unreadable text, "nan" and "inf" all become 0, because a page call accepts finite
// numbers only.
double NumberOr0(const QString &text) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  return ok && std::isfinite(v) ? v : 0;
}

}  // namespace

TTrackingReplay::TTrackingReplay(ITrackingMap &map, TLangText lang, QObject *parent)
    : QObject(parent), FMap(map), FLang(std::move(lang)) {}

TTrackingReplay::~TTrackingReplay() = default;

QString TTrackingReplay::ColourText(QRgb colour) {
  // The mask drops the alpha byte and the padding keeps six digits: 0xFF00FF7F gives "#00FF7F".
  return QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// Strips already built hold their own source, so a new list does not disturb a running replay.
void TTrackingReplay::Load(std::vector<TReplaySource> sources) {
  FSources = std::move(sources);
}

void TTrackingReplay::Release() {
  // As its Clear button: only a replay set up clears (live tracking may own the map).
  if (FButtons.Clear || !FStrips.empty()) Clear();
  FSources.clear();
}

// ticked holds indexes into the loaded sources. Returns how many strips were made, 0 when a replay
// is already set up.
int TTrackingReplay::Build(const std::vector<int> &ticked, const std::function<QRgb()> &colour) {
  AppSettings.MapMode = 2;
  if (!FStrips.empty()) return 0;  // a replay is set up: Clear comes first
  int built = 0;
  for (const int i : ticked) {
    // Stale indexes and empty sources are passed over before colour() is asked, so they use up no
    // colour.
    if (i < 0 || i >= int(FSources.size()) || !FSources[size_t(i)]) continue;
    const TReplaySource &source = FSources[size_t(i)];
    const int k = FNumbers.Add(source->id);
    TStrip &s = FStrips[k];
    s.source = source;
    s.colour = colour() & 0xFFFFFF;
    s.timer = std::make_unique<QTimer>();
    // The timer captures the number rather than the strip, and Tick looks it up again on every
    // step.
    connect(s.timer.get(), &QTimer::timeout, this, [this, k] { Tick(k); });
    // The page numbers paths in the order they arrive: this one is k − 1.
    FMap.SendReplayPath(TReplayPathReader(*source), ColourText(s.colour));
    // Shows the first record at once. It must follow the path, since the marker call refers to the
    // index that path receives.
    Draw(k, s);
    ++built;
  }
  if (built) {
    emit StripsBuilt();
    SetButtons({true, false, false, true});
  }
  return built;
}

// Null for an unknown number, which turns calls about a strip already removed into no-ops.
TTrackingReplay::TStrip *TTrackingReplay::StripOf(int k) {
  const auto it = FStrips.find(k);
  return it == FStrips.end() ? nullptr : &it->second;
}

const TTrackingReplay::TStrip *TTrackingReplay::StripOf(int k) const {
  const auto it = FStrips.find(k);
  return it == FStrips.end() ? nullptr : &it->second;
}

// The vehicle's marker at its position and its values in its own grid row.
void TTrackingReplay::Draw(int k, TStrip &s) {
  const TTrackingReplyObject &o = *s.source;
  // Also covers a source without records, where position 0 is already past the end.
  if (s.position < 0 || s.position >= o.RecordCount()) return;
  // The row is looked up by unit on every draw because removing another vehicle can shift it; only
  // a result above 0 counts as found.
  const int row = TrackingRowIndex(
      FMap.TrackingRowCount(), [this](int r) { return FMap.TrackingCell(4, r); }, o.id);
  const bool follow = row > 0 && FMap.TrackingRowFollowed(row);
  const TResultGrid &g = *o.data;
  const int record = g.DataRow(s.position);
  // A field the source lacks reads as empty text, which NumberOr0 turns into 0 for direction and
  // speed.
  const auto cell = [&](TField f) { return o.Defs.Has(f) ? g.Rows.Cell(o.Defs.Col(f), record) : QString(); };
  // The page moves the vehicle's marker in place (a step touches only what changed).
  FMap.PageCall(QStringLiteral("addMarkerTrackingReplay"),
                {s.position, k - 1, o.VehicleReg, NumberOr0(cell(TField::direction)), NumberOr0(cell(TField::speed)),
                 NumberOr0(o.SpeedLimit), o.Image, follow ? QStringLiteral("1") : QStringLiteral("0")});
  // The row's present texts are collected before it is overwritten, as ReplayRowCells takes them
  // as input; they stay empty when no row was found.
  TTrackingCells previous;
  if (row > 0)
    for (int c = 2; c < TrackingGridColumns; ++c) previous[size_t(c)] = FMap.TrackingCell(c, row);
  FMap.WriteTrackingRow(row, ReplayRowCells(o, s.position, previous, FLang));
}

// With 3 records the position goes 0, 1, 2 and then stays at 2.
void TTrackingReplay::Tick(int k) {
  TStrip *s = StripOf(k);
  // At the last record the vehicle stays; the timer runs on until paused or stopped.
  if (!s || s->position >= s->source->RecordCount() - 1) return;
  ++s->position;
  emit PositionChanged(k, s->position);
  Draw(k, *s);
}

// Signals only if the timer was running, so callers that change something else about the strip
// emit StripChanged themselves.
void TTrackingReplay::Halt(int k, TStrip &s) {
  if (!s.timer->isActive()) return;
  s.timer->stop();
  emit StripChanged(k);
}

// Continues from the current position; the first step comes one full interval later. Calling it on
// a running strip restarts the interval at the current speed.
void TTrackingReplay::Play(int k) {
  TStrip *s = StripOf(k);
  if (!s) return;
  s->timer->stop();  // a new period from now
  s->timer->start(ReplayIntervalMs(FSpeed));
  s->played = true;
  emit StripChanged(k);
}

void TTrackingReplay::Pause(int k) {
  if (TStrip *s = StripOf(k)) Halt(k, *s);
}

// Rewinds to the first record and redraws it even when the strip was not running, whereas
// StripChanged is sent only if it was.
void TTrackingReplay::Stop(int k) {
  TStrip *s = StripOf(k);
  if (!s) return;
  s->position = 0;
  emit PositionChanged(k, 0);
  Draw(k, *s);
  Halt(k, *s);
}

void TTrackingReplay::SetHidden(int k, bool hidden) {
  TStrip *s = StripOf(k);
  if (!s) return;
  FMap.PageCall(hidden ? QStringLiteral("clearTrackingReplay") : QStringLiteral("showTrackingReplay"), {k - 1});
  // Set before Halt, whose signal may lead listeners to read Hidden. Both hiding and showing halt
  // playback, so Play is needed to go on.
  s->hidden = hidden;
  Halt(k, *s);
  emit StripChanged(k);
}

void TTrackingReplay::SetArrowsHidden(int k, bool hidden) {
  TStrip *s = StripOf(k);
  if (!s) return;
  FMap.PageCall(hidden ? QStringLiteral("HideTrackingReplayArrow") : QStringLiteral("ShowTrackingReplayArrow"),
                {k - 1});
  s->arrowsHidden = hidden;
  Halt(k, *s);
  emit StripChanged(k);
}

void TTrackingReplay::SetColour(int k, QRgb colour) {
  TStrip *s = StripOf(k);
  if (!s) return;
  // Neither halts the strip nor emits a signal, so the colour can change during playback.
  s->colour = colour & 0xFFFFFF;
  FMap.PageCall(QStringLiteral("ColoringTrackingReplay"), {k - 1, ColourText(s->colour)});
}

// The row is removed while the strip still exists, because finding it needs the source's id. Other
// strips keep their numbers and so their page indexes.
void TTrackingReplay::Delete(int k) {
  TStrip *s = StripOf(k);
  if (!s) return;
  FMap.PageCall(QStringLiteral("deleteTrackingReplay"), {k - 1});
  s->timer->stop();
  // Its own row, wherever earlier deletions moved it.
  if (const int row = TrackingRowOfUnit(FMap, s->source->id); row > 0) FMap.RemoveTrackingRow(row);
  FNumbers.Remove(k);
  FStrips.erase(k);
  emit StripRemoved(k);
  // No strip is left to delete by now, but Clear still resets the numbering, the page's list, the
  // buttons, the grid and MapMode.
  if (FStrips.empty()) Clear();
}

// Emits no PositionChanged and ignores the current position, so a control that answers that signal
// by calling back here causes no second draw. A running timer goes on from the new place.
void TTrackingReplay::MoveTo(int k, int position) {
  TStrip *s = StripOf(k);
  if (!s || position < 0 || position >= s->source->RecordCount() || position == s->position) return;
  s->position = position;
  Draw(k, *s);
}

void TTrackingReplay::PlayAll() {
  for (const auto &[k, s] : FStrips) Play(k);
  SetButtons({false, true, true, FButtons.Clear});
}

void TTrackingReplay::PauseAll() {
  for (const auto &[k, s] : FStrips) Pause(k);
  SetButtons({true, false, true, FButtons.Clear});
}

void TTrackingReplay::StopAll() {
  for (const auto &[k, s] : FStrips) Stop(k);
  SetButtons({true, false, false, FButtons.Clear});
}

void TTrackingReplay::Clear() {
  // Walks a copy of the numbers, since the loop erases from FStrips.
  for (const int k : StripNumbers()) {
    FMap.PageCall(QStringLiteral("deleteTrackingReplay"), {k - 1});
    FStrips.erase(k);  // its timer with it
    emit StripRemoved(k);
  }
  FNumbers.Clear();
  // The page's list starts again, so the next strip 1 is its index 0 again.
  if (FButtons.Clear) FMap.PageCall(QStringLiteral("removeTrackingReplay"), {});
  // Must come after the check of FButtons.Clear above, which it resets.
  SetButtons({});
  FMap.ResetTrackingGrid();
  AppSettings.MapMode = 0;
}

// Timers take their interval when started, so a new speed needs a restart. Play off with Pause on
// means all strips were set playing, and only then are they restarted; a strip started alone keeps
// its interval until its next Play.
void TTrackingReplay::SetSpeed(int position) {
  FSpeed = std::clamp(position, 0, 3);
  if (!FButtons.Play && FButtons.Pause) {
    PauseAll();
    PlayAll();
  }
}

// An unchanged state sends no signal.
void TTrackingReplay::SetButtons(TReplayButtons b) {
  if (b == FButtons) return;
  FButtons = b;
  emit ButtonsChanged();
}

std::vector<int> TTrackingReplay::StripNumbers() const {
  std::vector<int> out;
  for (const auto &[k, s] : FStrips) out.push_back(k);
  return out;
}

TReplaySource TTrackingReplay::SourceOf(int k) const {
  const TStrip *s = StripOf(k);
  return s ? s->source : nullptr;
}
// −1 marks an unknown strip, as 0 is the first record.
int TTrackingReplay::Position(int k) const {
  const TStrip *s = StripOf(k);
  return s ? s->position : -1;
}
int TTrackingReplay::RecordCount(int k) const {
  const TStrip *s = StripOf(k);
  return s ? s->source->RecordCount() : 0;
}
bool TTrackingReplay::Playing(int k) const {
  const TStrip *s = StripOf(k);
  return s && s->timer->isActive();
}
bool TTrackingReplay::Played(int k) const {
  const TStrip *s = StripOf(k);
  return s && s->played;
}
bool TTrackingReplay::Hidden(int k) const {
  const TStrip *s = StripOf(k);
  return s && s->hidden;
}
bool TTrackingReplay::ArrowsHidden(int k) const {
  const TStrip *s = StripOf(k);
  return s && s->arrowsHidden;
}
QRgb TTrackingReplay::Colour(int k) const {
  const TStrip *s = StripOf(k);
  return s ? s->colour : 0;
}
// 0 while halted, although the timer itself still remembers its last interval.
int TTrackingReplay::IntervalMs(int k) const {
  const TStrip *s = StripOf(k);
  return s && s->timer->isActive() ? s->timer->interval() : 0;
}

}  // namespace vantrel
