/*
 * Maps a drawing tool's place in the list to the page functions that select, show, hide or delete
 * it, and prepares grid texts and address queries. Nothing here keeps state between calls or
 * touches the page: the functions return names, which the caller must run in the order given.
 * Lists and switch follow the order of TDrawingTool, so a new tool needs its entry at the same
 * place in each table, in the switch and in the captions.
 */
#include "map/TMapTools.h"

#include "Units/FunctionsUnit.h"
#include "options/TAPPlanguages.h"

namespace vantrel {

namespace {

// Guards every table lookup and the cast to TDrawingTool: −1 (a list with nothing selected) and 9
// both fail.
bool InRange(int item) {
  return item >= 0 && item < DrawingToolCount;
}

}  // namespace

// Out-of-range items fall back to item 0, so −1 still yields a call that disables clicks and turns
// the area controls off. The braces fill calls, getAreaEnabled, infoEnabled and areaShown in that
// order.
TToolSelection ToolSelection(int item) {
  switch (static_cast<TDrawingTool>(InRange(item) ? item : 0)) {
    case TDrawingTool::None:
      return {{"DisableClick"}, false, false, false};
    case TDrawingTool::Markers:
      return {{"DisableClick", "EnableMarkerOnly"}, false, false, false};
    case TDrawingTool::MarkersWithLine:
      return {{"DisableClick", "addMarkerPolyStyle", "EnableMarkerPoly"}, false, false, false};
    case TDrawingTool::Lines:
      return {{"DisableClick", "EnablePoly"}, false, false, false};
    case TDrawingTool::Rulers:
      return {{"EnableAddRuler"}, false, false, false};
    case TDrawingTool::Circles:
      return {{"EnablestartMarker"}, false, false, false};
    case TDrawingTool::Directions:
      return {{"DisableClick", "EnableDirection"}, false, true, false};
    case TDrawingTool::Shapes:
      return {{"DisableClick", "EnablePolygonType2"}, true, false, true};
    case TDrawingTool::Freehand:
      // std::nullopt differs from false here: the Info button keeps whatever state the previous
      // tool gave it.
      return {{"DisableClick", "geoFencePolygon"}, true, std::nullopt, true};
  }
  return {};
}

// Unlike ToolSelection, an item out of range gives an empty list here, the same as item 0, so the
// caller runs nothing.
QStringList ToolShowCalls(int item) {
  static const QStringList table[DrawingToolCount] = {
      {},
      {"showMarkersOnly"},
      {"showMarkersPolys", "showMarkersPolysMarker", "showMarkersPolysPoly"},
      {"showPolyOnly"},
      {"ShowRuler"},
      {"ShowCircle"},
      {"ShowDirections"},
      {"T2ShowGeoFence"},
      {"T1ShowGeoFence"}};
  return InRange(item) ? table[item] : QStringList();
}

QStringList ToolHideCalls(int item) {
  // The two tools that draw lines end with a style call after their clearing calls;
  // ToolDeleteCalls repeats this pattern.
  static const QStringList table[DrawingToolCount] = {
      {},
      {"clearMarkersOnly"},
      {"clearMarkersPolys", "clearMarkersPolysMarker", "clearMarkersPolysPoly", "addMarkerPolyStyle"},
      {"clearPolyOnly", "addPolyStyle"},
      {"clearRuler"},
      {"clearCircle"},
      {"ClearDirections"},
      {"T2HideGeoFence"},
      {"T1HideGeoFence"}};
  return InRange(item) ? table[item] : QStringList();
}

QStringList ToolDeleteCalls(int item) {
  static const QStringList table[DrawingToolCount] = {
      {},
      {"deleteMarkersOnly"},
      {"deleteMarkersPolys", "deleteMarkersPolysMarker", "deleteMarkersPolysPoly", "addMarkerPolyStyle"},
      {"deletePolyOnly", "addPolyStyle"},
      {"DeleteRuler"},
      {"DeleteCircle"},
      {"DeleteDirections"},
      {"T2deleteGeoFence"},
      {"T1deleteGeoFence"}};
  return InRange(item) ? table[item] : QStringList();
}

// Holds every delete call of ToolDeleteCalls without the style calls, plus calls that belong to no
// tool, such as DeleteRealTime. A delete call added for a tool must be added here too.
QStringList ClearCalls() {
  return {"deleteMarkersAddress", "deletGotoLatLng",          "deletecodeLatLng",
          "deleteMarkersPolys",   "deleteMarkersPolysMarker", "deleteMarkersPolysPoly",
          "deleteMarkersOnly",    "deletePolyOnly",           "DeleteCircle",
          "DeleteRuler",          "DeleteDirections",         "DeletePolygon",
          "DeleteRealTime",       "T2deleteGeoFence",         "T1deleteGeoFence"};
}

QStringList DrawingToolTexts(const TAPPlanguages &lang) {
  const auto &d = lang.drawing_labels;
  return {d.none, d.markers, d.markerswithline, d.lines, d.rulers, d.circles, d.directions, d.shaps, d.freehand};
}

TCellTone TrackingCellTone(const QString &text, const TAPPlanguages &lang) {
  // Tested before the translated words, so "n/a" stays Default in every language. The comparisons
  // below are exact, including case, and need the language the cell was written in.
  if (text.isEmpty() || text == QLatin1String("n/a")) return TCellTone::Default;
  if (text == lang.common_labels._on) return TCellTone::On;
  if (text == lang.common_labels._off) return TCellTone::Off;
  return TCellTone::Other;
}

QString TrackingTimeText(const QString &raw, int timeZoneSeconds) {
  bool ok = false;
  // Blanks are trimmed for the parse only. " 60 " with an offset of 3600 becomes 3660 seconds,
  // while an empty or non-numeric text comes back untouched, blanks included.
  const qint64 seconds = raw.trimmed().toLongLong(&ok);
  if (!ok) return raw;
  return DateTimeToText(UnixSecondsToDateTime(seconds + timeZoneSeconds));
}

QString AddressQuery(const QString &memo) {
  qsizetype begin = 0, end = memo.size();
  auto blank = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
  while (begin < end && blank(memo[begin])) ++begin;
  while (end > begin && blank(memo[end - 1])) --end;
  // Cutting the ends first keeps outer line breaks from turning into blanks. "\r\nA\r\nB\n"
  // becomes "A", two blanks and "B"; a memo of blanks alone gives an empty text, as begin meets
  // end.
  QString text = memo.mid(begin, end - begin);
  text.replace('\r', ' ').replace('\n', ' ');
  return text;
}

}  // namespace vantrel
