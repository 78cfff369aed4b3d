// The POI and geofence editors: what they ask of the map page and when Save does nothing.
#include <gtest/gtest.h>

#include "map/forms/TGeoFenceForm.h"
#include "map/forms/TPOIForm.h"
#include "storage/SharedModel.h"
#include "support/RecordingMap.h"

namespace vantrel {
namespace {

QStringList Calls(const test::TRecordingMap &map) {
  QStringList names;
  for (const auto &c : map.calls) names << c.first;
  return names;
}

TEST(PoiEditor, NewAndEditModes) {
  test::TRecordingMap map;
  TPOIForm form(map);
  form.ShowNew();
  EXPECT_FALSE(form.DeletePOIButton->isVisibleTo(&form));
  EXPECT_TRUE(Calls(map).contains("MarkerPOI.google_EnableMarkerPOI"));  // the next click places the POI
  map.calls.clear();
  form.POINameEdit->setText("O'Hara's \"depot\"");
  ASSERT_FALSE(map.calls.empty());
  EXPECT_EQ(map.calls.back(), (std::pair<QString, QJsonArray>{"MarkerPOI.setPOI", {"0", "O'Hara's \"depot\""}}));

  // Save without a click does nothing.
  form.SavePOIButton->click();
  EXPECT_FALSE(form.Busy());

  PoisDic.AddOrSetValue("7", TPOIObj{"7", "Yard", "25.1", "55.2", "4", "north gate"});
  form.ShowEdit("7");
  EXPECT_TRUE(form.DeletePOIButton->isVisibleTo(&form));
  EXPECT_EQ(form.POINameEdit->text(), "Yard");
  EXPECT_EQ(form.POIImagePicker->currentRow(), 4);
  EXPECT_EQ(form.POIDescMemo->toPlainText(), "north gate");
  form.ShowNew();  // New after Edit: empty again
  EXPECT_TRUE(form.POINameEdit->text().isEmpty());
  EXPECT_FALSE(form.DeletePOIButton->isVisibleTo(&form));
  PoisDic.Clear();
}

TEST(GeofenceEditor, EditPutsTheOutlineOnTheMapAndNothingDrawnSavesNothing) {
  test::TRecordingMap map;
  TGeoFenceForm form(map);
  GeoFencesDic.AddOrSetValue("3", TGFObj{"3", "Harbour", "(1, 1),(1, 2),(2, 2)"});
  form.ShowEdit("3");
  EXPECT_EQ(form.GeoFenceNameEdit->text(), "Harbour");
  EXPECT_EQ(map.calls.back(),
            (std::pair<QString, QJsonArray>{"create_geoFencePolygon", {"(1, 1),(1, 2),(2, 2)", "1"}}));
  map.calls.clear();
  form.SaveGeoFenceButton->click();  // the page has no outline: nothing is saved
  EXPECT_EQ(Calls(map), QStringList{"GetGeoFenceData"});
  EXPECT_FALSE(form.Busy());
  form.ShowNew();
  EXPECT_EQ(Calls(map).last(), "geoFencePolygon");  // drawing a new polygon starts
  GeoFencesDic.Clear();
}

}  // namespace
}  // namespace vantrel
