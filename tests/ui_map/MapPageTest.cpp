// The map page in a real web view (one view for the whole program: the web
// engine starts slowly): loaded from a program folder named with a space, "#"
// and "'"; every text argument carries hostile texts into the page as plain
// text; ruler and area figures; replay indices and images; the window's area
// boxes and saved picture; no console error anywhere.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <cmath>
#include <memory>

#include "map/TGeocoder.h"
#include "map/TLiveTracking.h"
#include "map/TMapImages.h"
#include "map/TMapPageFile.h"
#include "map/TMapPageHost.h"
#include "map/forms/TMapToolsForm.h"
#include "map/forms/TMapView.h"
#include "options/TAPPlanguages.h"
#include "storage/SharedModel.h"
#include "storage/TSettingsFile.h"
#include "support/FakeHttpService.h"
#include "support/PackageFiles.h"
#include "widgets/TStringGrid.h"

namespace vantrel {
namespace {

// Turns a value into a literal that can be pasted into a script. QJsonDocument takes only arrays
// and objects, so the value is wrapped in an array and the brackets are cut off again: O'Hara
// becomes ["O'Hara"] and then "O'Hara", with quotes and backslashes escaped.
QString Json(const QJsonValue &v) {
  return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).chopped(1).mid(1);
}

// All tests share one form and one page, so whatever a test draws or configures is still there for
// the next one. Tests therefore clear what they rely on first, or clean up at their end.
class MapPage : public testing::Test {
 protected:
  // AppPath has to be set before the form is made, since the page is loaded from that folder. The
  // panel is detached and shown as a window of its own, which gives the map a real size to lay out
  // in.
  static void SetUpTestSuite() {
    folder = std::make_unique<QTemporaryDir>();
    const QString home = folder->filePath("maps #1 O'Hara's");
    ASSERT_TRUE(QDir().mkpath(home));
    AppSettings.AppPath = home + "/";
    form = new TMapToolsForm(nullptr, true);
    form->BrowserPanel->setParent(nullptr);
    form->BrowserPanel->resize(900, 700);
    form->BrowserPanel->show();
    ASSERT_TRUE(test::RunUntil([] { return form->Host()->IsReady(); }, 90000)) << "the page never said it is ready";
  }
  // The detached panel is no longer a child of the form and must be deleted separately, and first,
  // as its pointer is read from the form. The folder goes last, when no view uses its files any
  // more.
  static void TearDownTestSuite() {
    delete form->BrowserPanel;
    delete form;
    form = nullptr;
    folder.reset();
  }
  // Runs after every test, so a script error fails the test during which it was logged, even if
  // all its own checks passed.
  void TearDown() override {
    EXPECT_EQ(Host()->ConsoleErrors(), 0) << Host()->ConsoleErrorTexts().join("\n").toStdString();
  }

  static TMapPageHost *Host() { return form->Host(); }
  static void Call(const QString &function, const QJsonArray &args = {}) { Host()->RunPageCall(function, args); }
  // Runs script in the page after every call made so far, and returns its value.
  static QVariant Eval(const QString &script) {
    // The page answers asynchronously: events are run until the callback has stored the value and
    // set done, which makes the call look synchronous to the tests.
    QVariant result;
    bool done = false;
    form->View()->page()->runJavaScript(script, [&](const QVariant &v) {
      result = v;
      done = true;
    });
    EXPECT_TRUE(test::RunUntil([&] { return done; }, 20000)) << script.toStdString();
    return result;
  }
  // Fires the map's click event directly, so no pixel position has to be worked out. The closing 0
  // makes the script's value a plain number instead of the map object that fire returns. Eight
  // decimals are asked for because arg() would otherwise keep six significant digits.
  static void Click(double lat, double lng) {
    Eval(QStringLiteral("map.fire('click', {latlng: L.latLng(%1, %2)}); 0").arg(lat, 0, 'f', 8).arg(lng, 0, 'f', 8));
  }

  static inline std::unique_ptr<QTemporaryDir> folder;
  static inline TMapToolsForm *form = nullptr;
};

TEST_F(MapPage, LoadsFromAFolderNamedWithSpaceHashAndQuote) {
  EXPECT_TRUE(form->View()->url().isLocalFile());
  // An unescaped # would start a URL fragment and cut the path short, so the round trip back to a
  // local path shows that the address was encoded properly.
  EXPECT_EQ(form->View()->url().toLocalFile(), AppSettings.AppPath + "html.html");
  EXPECT_EQ(Eval("typeof L === 'object' && typeof VantrelPage === 'object'").toBool(), true);
  EXPECT_EQ(Eval("document.documentElement.lang").toString(), "en");
  // The page's own pictures load from that folder.
  Eval("window.probe = new Image(); probe.src = 'images/pois/3.png'; 0");
  // A picture that failed to load is also complete, but has a natural width of 0; only the real
  // width of 32 proves it was read.
  EXPECT_TRUE(test::RunUntil([] { return Eval("probe.complete && probe.naturalWidth").toInt() == 32; }, 20000));
}

TEST_F(MapPage, HostileTextsArriveAsPlainText) {
  // Each text aims at a different layer: string quotes, escapes, HTML tags, the line separators
  // U+2028 and U+2029, a line break, right-to-left letters and a break out of a script call.
  const QString texts[] = {"O'Hara's Van 7",
                           "say \"hi\"",
                           "back\\slash",
                           "</script><script>window.pwned=1</script>",
                           "<img src=x onerror=\"window.pwned=1\">",
                           QString("a") + QChar(0x2028) + "b" + QChar(0x2029) + "c",
                           "two\nlines",
                           QString::fromUtf8("شاحنة الدوحة ٧"),
                           "'); window.pwned=1; ('"};
  int n = 0;
  for (const QString &text : texts) {
    SCOPED_TRACE(text.toStdString());
    // The running number keeps every unit distinct, so each text gets a live marker of its own,
    // and the hostile text is tested as a lookup key as well.
    const QString unit = text + QString::number(++n);
    Call("get_realtimeTracker", {unit, 25.3, 51.5, text, text, text, 45, "0"});
    // textContent returns the characters as displayed. Had the text been parsed as HTML, tags
    // would be missing from it and the comparison would fail.
    EXPECT_EQ(
        Eval("liveMarkers.get(" + Json(unit) + ").getElement().querySelector('.vehicle-label').textContent").toString(),
        text);
    Call("codeLatLng", {25.3, 51.5, text});
    EXPECT_EQ(Eval("codeMarkers[codeMarkers.length - 1].getPopup().getContent().textContent").toString(), text);
    Call("MarkerPOI.google_getPOILocation", {25.3, 51.5, text, text});
    EXPECT_EQ(Eval("MarkerPOI.shown[MarkerPOI.shown.length - 1].getTooltip().getContent().textContent").toString(),
              text);
    Call("MarkerPOI.setPOI", {text, text});
    EXPECT_EQ(Eval("MarkerPOI.name").toString(), text);
    Call("codeAddress", {text, 25.3, 51.5});
    EXPECT_EQ(Eval("addressMarkers[addressMarkers.length - 1].options.title").toString(), text);
    // The path must exist before its marker: the next call looks up the newest replay's index and
    // places the vehicle at point 1, the second of its two points.
    Call("addTrackingReplayArray", {QJsonArray{25.3, 51.5, 25.31, 51.51}, QJsonArray{0, 10}, "#FF0000"});
    Call("addMarkerTrackingReplay", {1, Eval("replays.length - 1").toInt(), text, "90", "10", "80", text, "0"});
    EXPECT_EQ(Eval("replays[replays.length - 1].markers[0].getElement().querySelector('.replay-label').textContent")
                  .toString(),
              text);
    Call("create_geoFencePolygon", {text, "0"});  // not a path: left out quietly
    Call("ZoomToPolygon", {"(25.3,51.5)"});
  }
  // Several of the texts would set this variable if any of them ran as script or as an event
  // handler.
  EXPECT_EQ(Eval("typeof window.pwned").toString(), "undefined");
  EXPECT_EQ(Eval("document.querySelectorAll('script').length").toInt(), 2) << "no script element was added";
  for (const char *call : {"DeleteRealTime", "deletecodeLatLng", "MarkerPOI.google_DeletePOILocation",
                           "deleteMarkersAddress", "removeTrackingReplay", "T1deleteGeoFence"})
    Call(call);
  // Lengths can't be negative, so a sum of 0 means each of the four collections is empty.
  EXPECT_EQ(Eval("liveMarkers.size + codeMarkers.length + MarkerPOI.shown.length + replays.length").toInt(), 0);
}

TEST_F(MapPage, ClearingLiveTrackingLeavesTheTickedGeofencesDrawn) {
  AppSettings.ActiveUser.id = "1";
  GeoFencesDic.Assign({{"1", TGFObj{"1", "Depot", "(25.1, 51.1),(25.2, 51.1),(25.2, 51.2)"}},
                       {"2", TGFObj{"2", "Yard", "(25.3, 51.3),(25.4, 51.3),(25.4, 51.4)"}}});
  form->draw_geofencesList();
  // Sorted by name, "Depot" is row 0 and "Yard" row 1. The handler is called by hand afterwards so
  // the page follows the new ticks.
  form->GeoFenceStringGrid->SetChecked(1, false);  // "Yard" (sorted by name) unticked
  form->GeoFenceStringGridClick(1, 0);
  ASSERT_EQ(Eval("t1Polygons.length").toInt(), 1);
  Call("get_realtimeTracker", {"U1", 25.3, 51.5, "V1", "car1", "", 45, "0"});
  TLiveTracking live(*form, [](QStringView s, QStringView k) { return s.toString() + '/' + k.toString(); });
  live.Clear();
  EXPECT_EQ(Eval("liveMarkers.size").toInt(), 0);
  EXPECT_EQ(Eval("t1Polygons.length").toInt(), 1);
  // The first corner tells which fence survived: Depot starts at 25.1, Yard at 25.3.
  EXPECT_EQ(Eval("t1Polygons[0].getLatLngs()[0][0].lat").toDouble(), 25.1);
  // The page and the dictionary outlive this test, so the fence, the list and the user are all
  // removed again.
  Call("T1deleteGeoFence");
  GeoFencesDic.Clear();
  AppSettings.ActiveUser = {};
}

TEST_F(MapPage, RulerLabelsInMetresThenWholeKilometres) {
  // Rulers left by another test are removed first, so the one made by the click is rulers[0].
  Call("DeleteRuler");
  Call("EnableAddRuler");
  const double lat = 25.0, lng = 51.0;
  Click(lat, lng);
  // Due north the great-circle distance is the radius times the latitude difference.
  struct TCase {
    double metres;
    const char *label;
  } const cases[] = {{999, "999m"}, {1400, "1km"}, {1600, "2km"}, {12300, "12km"}};
  for (const TCase &c : cases) {
    // Turns metres into degrees of latitude with the Earth radius of 6371 km: 1400 m is about
    // 0.01259 degrees. Ten decimals in the script keep the rounding far below a metre.
    const double north = lat + c.metres / 6371000.0 * 180 / M_PI;
    // setLatLng alone does not raise a drag event, so it is fired by hand to make the page
    // recompute the labels. Both ends must then show the same figure.
    Eval(QStringLiteral("rulers[0].b.setLatLng(L.latLng(%1, %2)); rulers[0].b.fire('drag'); 0")
             .arg(north, 0, 'f', 10)
             .arg(lng));
    EXPECT_EQ(Eval("rulers[0].b.getTooltip().getContent().textContent").toString(), c.label) << c.metres;
    EXPECT_EQ(Eval("rulers[0].a.getTooltip().getContent().textContent").toString(), c.label) << c.metres;
  }
  Call("DeleteRuler");
  Call("DisableClick");
  EXPECT_EQ(Eval("rulers.length").toInt(), 0);
}

TEST_F(MapPage, AreaOfADrawnShapeInEveryUnit) {
  // The combo box handler is called explicitly after the index is set, as a user's choice would
  // do, before any corner is clicked.
  form->DrawingToolsComboBox->setCurrentIndex(7);
  form->DrawingToolsComboBoxChange();
  // A 0.02° square at 25° north, clicked corner by corner.
  const double lat = 25.0, lng = 51.0, side = 0.02;
  for (const auto &[a, o] : {std::pair{lat, lng}, {lat, lng + side}, {lat + side, lng + side}, {lat + side, lng}})
    Click(a, o);
  form->GetAreaButtonClick();
  // The figures reach the host asynchronously, so reading them straight after the button click
  // could find them empty.
  ASSERT_TRUE(test::RunUntil([] { return Host()->ReadPageValue("AreaMile") != ""; }, 20000));
  const double rad = M_PI / 180, r = 6371000;
  // Height times width, with the width shrunk by the cosine of the middle latitude. One side is
  // about 2224 m north to south, which gives some 4.48 million square metres; the check allows 0.2
  // percent, about 9000.
  const double expected = (r * side * rad) * (r * side * rad * std::cos((lat + side / 2) * rad));
  const double m2 = Host()->ReadPageValue("AreaMeter").toDouble();
  EXPECT_NEAR(m2, expected, expected * 0.002);
  // The other units are compared with the page's own square metres, not with the expected area, so
  // these checks test only the conversion.
  const double km2 = m2 / 1e6;
  // The margin of 0.0051 is half a hundredth plus a little, enough for a figure rounded to two
  // decimals. The square feet get a whole hundredth of a square kilometre, and a mile counts as
  // 1.61 km.
  EXPECT_NEAR(Host()->ReadPageValue("Area").toDouble(), km2, 0.0051);
  EXPECT_NEAR(Host()->ReadPageValue("AreaFeet").toDouble(), km2 * 10763910.4, 0.01 * 10763910.4);
  EXPECT_NEAR(Host()->ReadPageValue("AreaMile").toDouble(), km2 / 1.61 / 1.61, 0.0051);
  EXPECT_EQ(form->AreaTxt->text(), Host()->ReadPageValue("Area") + QString::fromUtf8("  Kilometers²"));
  EXPECT_EQ(form->AreaMeter->text(), Host()->ReadPageValue("AreaMeter") + QString::fromUtf8("  Meters²"));
  EXPECT_TRUE(form->GetAreaButton->isEnabled());

  // The freehand polygon's path, in the page's own text form, reads back point by point.
  form->DrawingToolsComboBox->setCurrentIndex(8);
  form->DrawingToolsComboBoxChange();
  Click(lat, lng);
  Click(lat + side, lng);
  Click(lat, lng + side);
  Call("GetGeoFenceData");
  ASSERT_TRUE(test::RunUntil([] { return Host()->ReadPageValue("geodata") != ""; }, 20000));
  // Splitting between the brackets gives one piece per point: "(25, 51),(25.02, 51),(25, 51.02)"
  // yields three.
  const QStringList points = Host()->ReadPageValue("geodata").split("),(");
  EXPECT_EQ(points.size(), 3);
  EXPECT_TRUE(Host()->ReadPageValue("geodata").startsWith(QStringLiteral("(%1, %2)").arg(lat).arg(lng)));
  // Deleting also puts the drawing tool back to its first entry, so a later click on the map does
  // not go on drawing.
  form->DeleteButtonClick();
  EXPECT_EQ(form->DrawingToolsComboBox->currentIndex(), 0);
  Call("T2deleteGeoFence");
  EXPECT_EQ(Eval("t1Polygons.length + t1Lines.length + t2Polygons.length + geoPaths.length").toInt(), 0);
}

TEST_F(MapPage, ReplayIndicesStayAndImagesFollowSpeed) {
  // Indices count from the replays already in the page, so leftovers would shift every index used
  // below.
  Call("removeTrackingReplay");
  QList<int> added;
  // The host outlives this test while the lambda writes to a local list, so the connection is cut
  // before the test returns.
  auto connection = QObject::connect(Host(), &TMapPageHost::ReplayAdded, [&](int index, int) { added << index; });
  // Sent in parts of one point: the page puts them back together.
  Host()->SendTrackingReplay({25.30, 51.50, 25.31, 51.51, 25.31, 51.51, 25.32, 51.52}, {0, 10, 20, 0}, "#0000FF", 1);
  Call("addTrackingReplayArray", {QJsonArray{25.40, 51.60, 25.41, 51.61}, QJsonArray{5, 5}, "#00FF00"});
  ASSERT_TRUE(test::RunUntil([&] { return added.size() == 2; }, 20000));
  EXPECT_EQ(Eval("replays[0].points.length").toInt(), 4);
  // Flag by flag: the first point has no move before it, the second moved at speed 10, the third
  // repeats its position despite speed 20, and the last moved at speed 0.
  EXPECT_EQ(Eval("replays[0].arrowFlags.join(',')").toString(), "0,1,0,0")
      << "arrows where the vehicle moved at a positive speed";
  Call("deleteTrackingReplay", {0});
  // Deleting empties the slot but keeps it in the array, so the indices held by the other vehicles
  // stay valid.
  EXPECT_EQ(Eval("replays.length").toInt(), 2);
  EXPECT_EQ(Eval("replays[0].points.length + replays[0].lines.length").toInt(), 0);
  Call("ColoringTrackingReplay", {1, "#123456"});
  EXPECT_EQ(Eval("replays[1].lines[0].options.color").toString(), "#123456") << "the second kept index 1";
  struct TCase {
    // Speed 2 still counts as stopped. Above that, only a speed over the limit is an alarm: 80 at
    // a limit of 80 is not, while 2.1 at a limit of 0 is.
    const char *speed, *limit, *image;
  } const cases[] = {{"2", "80", "icon_car1_stop.png"},
                     {"2.1", "0", "icon_car1_alarm.png"},
                     {"50", "80", "icon_car1_driver.png"},
                     {"80", "80", "icon_car1_driver.png"}};
  int point = 0;
  for (const TCase &c : cases) {
    Call("addMarkerTrackingReplay", {point, 1, "V1", "180", c.speed, c.limit, "car1", "0"});
    // The element is kept whenever point 0 is drawn, in the first and third case, and the marker
    // must still own that same element after the loop.
    if (point == 0) Eval("window.firstReplayBox = replays[1].markers[0].getElement(); 1");
    EXPECT_TRUE(Eval("replays[1].markers[replays[1].markers.length - 1].getElement().querySelector('img').src")
                    .toString()
                    .endsWith(QString("images/car/") + c.image))
        << c.speed << " " << c.limit;
    EXPECT_EQ(Eval("replays[1].markers[0].getLatLng().lat").toDouble(), point == 0 ? 25.40 : 25.41);
    // Alternates between the path's two points, so every step really moves the vehicle, from 25.40
    // to 25.41 and back.
    point = 1 - point;
  }
  // Each step moves the one vehicle in place: no marker piles up, none is built anew.
  EXPECT_EQ(Eval("replays[1].markers.length").toInt(), 1);
  EXPECT_TRUE(Eval("replays[1].markers[0].getElement() === window.firstReplayBox").toBool());
  Call("addMarkerTrackingReplay", {1, 1, "V2", "90", "50", "80", "car1", "0"});
  EXPECT_EQ(Eval("replays[1].markers[0].getElement().querySelector('.replay-label').textContent").toString(), "V2");
  EXPECT_EQ(Eval("replays[1].markers[0].getElement().querySelector('.replay-body').style.transform").toString(),
            "rotate(90deg)");
  // Emptying the whole list restarts the numbering, so the next path is index 0 again.
  Call("removeTrackingReplay");
  Call("addTrackingReplayArray", {QJsonArray{25.5, 51.5}, QJsonArray{7}, "#FF0000"});
  EXPECT_EQ(Eval("replays.length").toInt(), 1);
  EXPECT_EQ(Eval("replays[0].lines.length").toInt(), 0) << "one point draws no line";
  Call("addTrackingReplayArray", {QJsonArray{25.5, 51.5, 25.5, 51.5, 25.6, 51.6}, QJsonArray{0, 9, 0}, "#FF0000"});
  // Text is no path: a path is numbers only.
  EXPECT_EQ(Eval("(function () { try { addTrackingReplayArray('(25.5,51.5)', '7', '#FF0000'); return 'taken'; }"
                 " catch (e) { return 'refused'; } })()")
                .toString(),
            "refused");
  EXPECT_EQ(Eval("replays[1].arrowFlags.join(',')").toString(), "0,0,0")
      << "a repeated point has no arrow; a move at speed 0 neither";
  ASSERT_TRUE(test::RunUntil([&] { return added.size() == 4; }, 20000));
  // Two paths were reported before the list was emptied and two after it, each pair numbered from
  // 0.
  EXPECT_EQ(added, (QList<int>{0, 1, 0, 1}));
  QObject::disconnect(connection);
  Call("removeTrackingReplay");
}

TEST_F(MapPage, CallsBeforeAReloadAreNotLostAndThePictureIsSaved) {
  form->RefreshButtonClick();
  // Sent while the page is reloading, so the call has to wait in the host. The zoom level read
  // once the page is ready shows that it was delivered afterwards.
  Call("RealTimeZoomTo", {13});
  EXPECT_FALSE(Host()->IsReady());
  ASSERT_TRUE(test::RunUntil([] { return Host()->IsReady(); }, 60000));
  EXPECT_EQ(Eval("map.getZoom()").toInt(), 13);
  // The file name repeats the space and the #, this time for writing.
  const QString file = folder->filePath("saved map #1.jpg");
  QString error;
  ASSERT_TRUE(form->SaveMapTo(file, &error)) << error.toStdString();
  QImageReader reader(file);
  // The format and size are read back from the saved file, so an empty or wrongly encoded picture
  // would fail here.
  EXPECT_EQ(reader.format(), "jpeg");
  EXPECT_EQ(reader.size(), form->View()->size());
}

TEST_F(MapPage, TilesComeFromTheConfiguredAddressElseTheGridIsShown) {
  test::TFakeHttpService tiles;
  // A single plain tile, encoded in memory, answers every request; the test needs tiles that load,
  // not a map that looks right.
  QImage tile(256, 256, QImage::Format_RGB32);
  tile.fill(QColor(0xcc, 0xe5, 0xff));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  tile.save(&buffer, "PNG");
  tiles.Answer = [&png](const QString &, const QUrlQuery &) {
    return test::TFakeHttpService::TReply{200, png, 0, false, "image/png"};
  };
  Call("configureMap", {tiles.Base() + "tiles/{z}/{x}/{y}.png", 25.3, 51.5, 12});
  ASSERT_TRUE(test::RunUntil(
      [&] { return Eval("document.querySelectorAll('img.leaflet-tile-loaded').length").toInt() > 0; }, 20000));
  ASSERT_FALSE(tiles.Paths.isEmpty());
  // The first number in the path is the zoom level, so this shows that the {z} placeholder was
  // filled with the configured 12.
  EXPECT_TRUE(tiles.Paths.first().startsWith("/tiles/12/")) << tiles.Paths.first().toStdString();
  Call("configureMap", {"", 25.3, 51.5, 10});
  // Both kinds of tile are counted, to show that the grid replaced the picture layer and was not
  // laid over it.
  EXPECT_EQ(Eval("document.querySelectorAll('img.leaflet-tile').length").toInt(), 0);
  EXPECT_GT(Eval("document.querySelectorAll('canvas.leaflet-tile').length").toInt(), 0) << "the neutral grid";
}

// A loopback address nothing listens on.
QString ClosedAddress() {
  QTcpServer server;
  EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
  // With no port given, listen() takes a free one from the system. Closing the server then leaves
  // an address where a connection is refused at once, with no waiting for a timeout.
  const quint16 port = server.serverPort();
  server.close();
  return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

TEST_F(MapPage, AnUnreachableMapOrAddressServiceIsToldOverTheMap) {
  // Returns an empty text while the notice is hidden, because textContent alone would still give
  // the old message. One call thus checks both visibility and wording.
  const auto notice = [] {
    return Eval(
               "getComputedStyle(document.getElementById('MapNotice')).display === 'none' ? '' : "
               "document.getElementById('MapNotice').textContent")
        .toString();
  };
  const QString tiles = ClosedAddress() + "tiles/{z}/{x}/{y}.png";
  // The address goes through the settings file and is picked up by the reload, the way a
  // configured address reaches the page.
  TSettingsFile(AppSettings.AppPath + "settings.ini").SetTileUrl(tiles);
  form->RefreshButtonClick();
  ASSERT_TRUE(test::RunUntil([] { return Host()->IsReady(); }, 60000));
  ASSERT_TRUE(test::RunUntil([&] { return !notice().isEmpty(); }, 20000)) << "the map area stayed silent";
  const QStringList lines = notice().split('\n');
  // The notice has three lines: what failed, the address that was tried, with its placeholders
  // left unfilled, and the reason given by the network.
  ASSERT_EQ(lines.size(), 3) << notice().toStdString();
  EXPECT_EQ(lines[0], Lang.maps_labels.mapservicefailed);
  EXPECT_EQ(lines[1], tiles);
  EXPECT_TRUE(lines[2].contains("refused", Qt::CaseInsensitive)) << lines[2].toStdString();

  const QString geocoder = ClosedAddress();
  form->Geocoder()->SetBaseUrl(geocoder);
  form->MemoAddress->setPlainText("Street 68, Block 67");
  form->ButtonGotoAddressClick();
  // The tile failure is still on display at this point, so the wait is for the wording to change
  // and not merely for a notice to appear.
  ASSERT_TRUE(test::RunUntil([&] { return notice().startsWith(Lang.maps_labels.geocodingfailed); }, 20000))
      << notice().toStdString();
  EXPECT_EQ(notice().split('\n').value(1), geocoder);
  Eval("document.getElementById('MapNotice').click(); 0");
  EXPECT_EQ(notice(), "") << "a click puts it away";

  // Both services are put back and the page reloaded, because later tests use the same view and
  // would otherwise meet the dead addresses.
  form->Geocoder()->SetBaseUrl({});
  QFile::remove(AppSettings.AppPath + "settings.ini");
  form->RefreshButtonClick();
  ASSERT_TRUE(test::RunUntil([] { return Host()->IsReady(); }, 60000));
}

TEST_F(MapPage, PageAndPicturesAreWrittenBesideIt) {
  QFile page(AppSettings.AppPath + "html.html");
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  const QByteArray first = page.readAll();
  // The file is closed before it is written again and then reopened, so the second read starts at
  // the beginning of the new content.
  page.close();
  EXPECT_FALSE(first.contains("{html_")) << "every placeholder filled";
  ASSERT_TRUE(WriteMapPage(AppSettings.AppPath, QCoreApplication::applicationDirPath()));
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  EXPECT_EQ(page.readAll(), first) << "a second start writes the same page";
  const QDir images(AppSettings.AppPath + "images");
  // Every body is checked in every state, since the page builds the file name from both parts, as
  // in icon_car1_stop.png.
  for (const QString &body : VehicleBodies())
    for (const QString &state : VehicleStates())
      EXPECT_TRUE(images.exists("car/icon_" + body + "_" + state + ".png"))
          << body.toStdString() << state.toStdString();
  for (const QString &badge : AlarmBadges()) EXPECT_TRUE(images.exists("alarmsicons/" + badge));
  // The numbers start at 0, so the last picture is PoiImageCount - 1.
  for (int n = 0; n < PoiImageCount; ++n) EXPECT_TRUE(images.exists(QString("pois/%1.png").arg(n)));
  EXPECT_TRUE(images.exists("location.png"));
  // The states tell themselves apart by the ring's colour.
  EXPECT_NE(DrawVehicle("car1", "driver").pixelColor(25, 4), DrawVehicle("car1", "alarm").pixelColor(25, 4));
  EXPECT_NE(DrawPoi(1), DrawPoi(2));
}

}  // namespace
}  // namespace vantrel
