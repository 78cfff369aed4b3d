// The map window's rules without a window: what each drawing tool sends and
// does to the GetArea and Info buttons and the area boxes, the address text
// sent to the search, and the tracking grid's colours and times.
#include <gtest/gtest.h>

#include "Units/FunctionsUnit.h"
#include "map/TMapTools.h"
#include "options/TAPPlanguages.h"

namespace vantrel {
namespace {

// Compares the tool functions with tables of expected page calls and control states, then checks
// the small text and colour functions. A tool is a number from 0 to DrawingToolCount - 1, which is
// also its row in the table, so the rows must keep the tools' order. The order of calls inside a
// list counts as well, and numbers outside the range are answered instead of refused.
TEST(MapTools, SelectionTable) {
  struct TRow {
    QStringList calls;
    bool getArea;
    // No value is a third answer besides enabled and disabled, and only the last tool gives it.
    std::optional<bool> info;
    bool areas;
  } const table[DrawingToolCount] = {
      {{"DisableClick"}, false, false, false},
      {{"DisableClick", "EnableMarkerOnly"}, false, false, false},
      {{"DisableClick", "addMarkerPolyStyle", "EnableMarkerPoly"}, false, false, false},
      {{"DisableClick", "EnablePoly"}, false, false, false},
      {{"EnableAddRuler"}, false, false, false},
      {{"EnablestartMarker"}, false, false, false},
      {{"DisableClick", "EnableDirection"}, false, true, false},
      {{"DisableClick", "EnablePolygonType2"}, true, false, true},
      {{"DisableClick", "geoFencePolygon"}, true, std::nullopt, true},
  };
  for (int item = 0; item < DrawingToolCount; ++item) {
    const TToolSelection s = ToolSelection(item);
    EXPECT_EQ(s.calls, table[item].calls) << item;
    EXPECT_EQ(s.getAreaEnabled, table[item].getArea) << item;
    EXPECT_EQ(s.infoEnabled, table[item].info) << item;
    EXPECT_EQ(s.areaShown, table[item].areas) << item;
  }
  // A number below the range gives the same single call as tool 0.
  EXPECT_EQ(ToolSelection(-1).calls, QStringList{"DisableClick"});
}

// Tool 0 has nothing to show, hide or delete. For tools 2 and 3 the style call comes last, after
// the old line is hidden or deleted. One past the last tool gives an empty list.
TEST(MapTools, ShowHideDeleteOfEachTool) {
  EXPECT_TRUE(ToolShowCalls(0).isEmpty() && ToolHideCalls(0).isEmpty() && ToolDeleteCalls(0).isEmpty());
  EXPECT_EQ(ToolHideCalls(2).last(), "addMarkerPolyStyle") << "hiding starts a new line";
  EXPECT_EQ(ToolDeleteCalls(3), (QStringList{"deletePolyOnly", "addPolyStyle"}));
  EXPECT_EQ(ToolShowCalls(7), QStringList{"T2ShowGeoFence"});
  EXPECT_EQ(ToolDeleteCalls(8), QStringList{"T1deleteGeoFence"});
  EXPECT_TRUE(ToolShowCalls(DrawingToolCount).isEmpty());
  const QStringList clear = ClearCalls();
  // The exact count notices a call added or lost; the two checks after it name what clearing must
  // leave alone.
  EXPECT_EQ(clear.size(), 15);
  EXPECT_FALSE(clear.contains("removeTrackingReplay")) << "replay paths stay";
  EXPECT_FALSE(clear.contains("MarkerPOI.google_DeletePOILocation")) << "POIs stay";
}

// Each control character becomes one space, so a carriage return with a line feed gives two, and
// only the ends are trimmed.
TEST(MapTools, AddressQueryIsOneTrimmedLine) {
  EXPECT_EQ(AddressQuery("a\r\nb"), "a  b");
  EXPECT_EQ(AddressQuery(" \t\x01 Doha\n"), "Doha");
  EXPECT_EQ(AddressQuery("O'Hara's\nStreet"), "O'Hara's Street");
}

// On and off are recognised by the current language's words, not by fixed text. An empty cell and
// n/a count as no value, and anything else, such as 42, is Other.
TEST(MapTools, TrackingCells) {
  TAPPlanguages lang;
  EXPECT_EQ(TrackingCellTone(lang.common_labels._on, lang), TCellTone::On);
  EXPECT_EQ(TrackingCellTone(lang.common_labels._off, lang), TCellTone::Off);
  EXPECT_EQ(TrackingCellTone("n/a", lang), TCellTone::Default);
  EXPECT_EQ(TrackingCellTone("", lang), TCellTone::Default);
  EXPECT_EQ(TrackingCellTone("42", lang), TCellTone::Other);
  EXPECT_EQ(TrackingGridTitles(CurrentLanguageTexts())[TrackingUnitColumn], lang.trackers_labels.unitid);

  const int64_t noon = DateTimeToUnixSeconds(EncodeDateTime(2026, 3, 1, 12));
  // The second argument is an offset in seconds: 12:00 plus 10800 seconds is shown as 15:00. Text
  // that is not a number of seconds comes back unchanged.
  EXPECT_EQ(TrackingTimeText(QString::number(noon), 3 * 3600), DateTimeToText(EncodeDateTime(2026, 3, 1, 15)));
  EXPECT_EQ(TrackingTimeText("not a time", 0), "not a time");
}

}  // namespace
}  // namespace vantrel
