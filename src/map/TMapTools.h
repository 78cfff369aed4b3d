#pragma once
// The map window's rules that need no window: the drawing tools (which page
// functions each selection, Show, Hide, Delete and Clear call, and the state of
// the GetArea and Info buttons and the area boxes), the tracking grid's
// columns and colours, and the address text sent to the search.
#include <QString>
#include <QStringList>
#include <optional>

#include "map/TrackingGrid.h"

namespace vantrel {

struct TAPPlanguages;

enum class TDrawingTool { None, Markers, MarkersWithLine, Lines, Rulers, Circles, Directions, Shapes, Freehand };
constexpr int DrawingToolCount = 9;

struct TToolSelection {
  QStringList calls;  // page functions, in order, without arguments
  bool getAreaEnabled = false;
  std::optional<bool> infoEnabled;  // nothing: left as it is
  bool areaShown = false;
};

TToolSelection ToolSelection(int item);
QStringList ToolShowCalls(int item);
QStringList ToolHideCalls(int item);
// The tool's own calls; the window then disables clicks and selects item 0.
QStringList ToolDeleteCalls(int item);
// The map options' Clear: every drawing, address, live vehicle and geofence
// (replay paths and POIs stay).
QStringList ClearCalls();
// The drawing list's captions (section drawing_labels) in item order.
QStringList DrawingToolTexts(const TAPPlanguages &lang);

// --- tracking grid ------------------------------------------------------------------------
constexpr int TrackingChooserCount = TrackingGridColumns - 2;  // item i governs column i + 2
constexpr int TrackingUnitColumn = 4, TrackingTimeColumn = 5, TrackingLatColumn = 6, TrackingLngColumn = 7,
              TrackingAddressColumn = 8;

enum class TCellTone { Default, On, Off, Other };
// Data cells with text: "on" green, "off" red, "n/a" default, other text gray.
TCellTone TrackingCellTone(const QString &text, const TAPPlanguages &lang);
// Column 5 holds whole seconds since 1970 (UTC): shown in the program's format
// after adding the time-zone offset; any other text is shown as it is.
QString TrackingTimeText(const QString &raw, int timeZoneSeconds);

// The address memo's text for the search: leading and trailing blanks and
// control characters trimmed, each CR and LF replaced by one blank.
QString AddressQuery(const QString &memo);

}  // namespace vantrel
