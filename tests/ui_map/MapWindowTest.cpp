// The map window without a web view: its page host records what would reach
// the page. The drawing tools' calls and button states, Delete and Clear, the
// geofence and POI lists, the column chooser's limit, coordinate conversion in
// the C and German formats, the address tools with and without a geocoder,
// a double-clicked row's address that waits for its own lookup, and a
// position from another window marked with its address.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>
#include <memory>

#include "map/TGeocoder.h"
#include "map/TMapPageHost.h"
#include "map/TMapTools.h"
#include "map/forms/TMapToolsForm.h"
#include "options/TAPPlanguages.h"
#include "storage/SharedModel.h"
#include "storage/TSettingsFile.h"
#include "support/FakeHttpService.h"
#include "support/PackageFiles.h"
#include "widgets/TStringGrid.h"

namespace vantrel {
namespace {

class MapWindow : public testing::Test {
 protected:
  // The dictionaries are filled before the form is built, and RunScript is set before pageReady.
  // The final clear drops whatever scripts this first pass sends, so a test starts with an empty
  // list.
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    AppSettings.AppPath = folder.path() + "/";
    AppSettings.ActiveUser.id = "uid1";
    GeoFencesDic.Clear();
    // Added as Yard, Airport, Zoo while the list sorts by name, so grid rows 0, 1 and 2 become
    // Airport, Yard and Zoo.
    GeoFencesDic.AddOrSetValue("g1", {"g1", "Yard", "(25.1,51.1),(25.2,51.1),(25.2,51.2)"});
    GeoFencesDic.AddOrSetValue("g2", {"g2", "Airport", "(25.3,51.3),(25.4,51.3),(25.4,51.4)"});
    GeoFencesDic.AddOrSetValue("g3", {"g3", "Zoo", "(25.5,51.5),(25.6,51.5),(25.6,51.6)"});
    PoisDic.Clear();
    PoisDic.AddOrSetValue("p1", {"p1", "O'Neil's Depot", "25.28", "51.52", "4", ""});
    // The latitude is a word on purpose: the drawing code has to skip this entry while still
    // drawing p1.
    PoisDic.AddOrSetValue("p2", {"p2", "Broken", "north", "51.5", "1", ""});
    form = std::make_unique<TMapToolsForm>(nullptr, false);
    form->Host()->RunScript = [this](const QString &script) { sent << script; };
    form->Host()->pageReady();
    sent.clear();
  }
  void TearDown() override {
    GeoFencesDic.Clear();
    PoisDic.Clear();
    AppSettings.ActiveUser.id.clear();
  }
  // The page functions called since the last look, in order.
  QStringList Calls() {
    // The name is the text between the first two double quotes of a script. The exchange leaves
    // the list empty, so a test that also needs arguments must copy sent first; a call whose
    // result is ignored just drops the scripts so far.
    QStringList names;
    for (const QString &s : std::exchange(sent, {})) names << s.section('"', 1, 1);
    return names;
  }
  // Takes what follows the first comma, less the last two characters, as a JSON array:
  // f("ZoomToPolygon",["a"]); becomes ["a"]. The function name must hold no comma itself, and text
  // that does not parse gives an empty array.
  QJsonArray ArgsOf(const QString &script) {
    const int at = script.indexOf(',');
    return QJsonDocument::fromJson(script.mid(at + 1).chopped(2).toUtf8()).array();
  }
  void Select(int item) {
    form->DrawingToolsComboBox->setCurrentIndex(item);
    form->DrawingToolsComboBoxChange();
  }

  QTemporaryDir folder;
  std::unique_ptr<TMapToolsForm> form;
  QStringList sent;
};

TEST_F(MapWindow, DrawingToolsSendTheirCallsAndSetTheButtons) {
  // One row per combo box item, in item order. The info value of the last row depends on the walk
  // itself: item 8 follows item 7, which left the button disabled, while further down item 8 after
  // item 6 finds it enabled.
  struct TState {
    bool getArea, info, areas;
  } const states[DrawingToolCount] = {{false, false, false}, {false, false, false}, {false, false, false},
                                      {false, false, false}, {false, false, false}, {false, false, false},
                                      {false, true, false},  {true, false, true},   {true, false, true}};
  for (int item = 0; item < DrawingToolCount; ++item) {
    Select(item);
    EXPECT_EQ(Calls(), ToolSelection(item).calls) << item;
    EXPECT_EQ(form->GetAreaButton->isEnabled(), states[item].getArea) << item;
    EXPECT_EQ(form->InfoButton->isEnabled(), states[item].info) << item;
    // The form is never shown, so isVisible would be false throughout; isVisibleTo tells whether
    // the label would appear if the panel did.
    EXPECT_EQ(form->AreaTxt->isVisibleTo(form->DrawingPanel), states[item].areas) << item;
  }
  // Freehand leaves Info as the tool before it left it.
  Select(6);
  Select(8);
  EXPECT_TRUE(form->InfoButton->isEnabled());
  Calls();
  form->ShowButtonClick();
  form->HideButtonClick();
  EXPECT_EQ(Calls(), (QStringList{"T1ShowGeoFence", "T1HideGeoFence"}));
}

// The expected list keeps the order of the click: the selected tool's own delete calls, then
// DisableClick, then the calls of item 0. The click resets the combo box, so the delete calls must
// be those of the item chosen before it.
TEST_F(MapWindow, DeleteAlwaysDisablesClicksAndReturnsToNone) {
  for (int item : {0, 2, 7}) {
    Select(item);
    Calls();
    form->DeleteButtonClick();
    QStringList expected = ToolDeleteCalls(item);
    expected << "DisableClick" << ToolSelection(0).calls;
    EXPECT_EQ(Calls(), expected) << item;
    EXPECT_EQ(form->DrawingToolsComboBox->currentIndex(), 0);
    EXPECT_FALSE(form->GetAreaButton->isEnabled());
  }
}

TEST_F(MapWindow, ClearKeepsTheButtonsAndReplayAndPois) {
  // Item 7 is picked because it enables the area button. Clear moves the combo box without running
  // the selection, so the button keeps its state, whereas Delete disables it.
  Select(7);
  Calls();
  form->ClearButtonClick();
  QStringList expected{"DisableClick"};
  expected << ClearCalls();
  EXPECT_EQ(Calls(), expected);
  EXPECT_EQ(form->DrawingToolsComboBox->currentIndex(), 0);
  EXPECT_TRUE(form->GetAreaButton->isEnabled()) << "Clear does not run item 0's selection";
}

// A click redraws the whole list: both delete calls come first, then for each checked row from the
// top one create call and, on a data cell, one zoom. With Airport unchecked, scripts 2 and 3
// belong to Yard and 4 and 5 to Zoo.
TEST_F(MapWindow, GeofenceListDrawsEveryCheckedOneAndZoomsOnRowClicks) {
  form->draw_geofencesList();
  EXPECT_EQ(form->GeoFenceStringGrid->RowCount(), 3);
  EXPECT_EQ(form->GeoFenceStringGrid->CheckedCount(), 3) << "the map's lists start all checked";
  EXPECT_EQ(form->GeoFenceStringGrid->Cell(2, 0), "Airport") << "sorted by name";
  EXPECT_FALSE(form->GeoFenceEditButton->isEnabled());
  Calls();
  form->GeoFenceStringGrid->SetChecked(0, false);  // Airport
  form->GeoFenceStringGridClick(2, 2);
  const QStringList s = sent;
  EXPECT_EQ(Calls(), (QStringList{"T2deleteGeoFence", "T1deleteGeoFence", "create_geoFencePolygon", "ZoomToPolygon",
                                  "create_geoFencePolygon", "ZoomToPolygon"}));
  EXPECT_EQ(ArgsOf(s[2]), (QJsonArray{GeoFencesDic.Value("g1").data, "0"}));
  EXPECT_EQ(ArgsOf(s[5]), QJsonArray{GeoFencesDic.Value("g3").data}) << "the view ends on the lower one";
  form->GeoFenceStringGridClick(0, -1);
  EXPECT_FALSE(Calls().contains("ZoomToPolygon")) << "title row and number column draw without zooming";
  form->GeoFenceStringGrid->SetChecked(2, false);
  form->GeoFenceStringGridClick(1, 2);
  EXPECT_TRUE(form->GeoFenceEditButton->isEnabled()) << "one checked";
  form->GeofenceSearchEdit->setText("AIR");
  EXPECT_EQ(form->GeoFenceStringGrid->VisibleRowCount(), 1);
}

// Old markers are deleted once, then one call goes out per drawable POI. Coordinates travel as
// JSON numbers and the rest as strings, so the apostrophe in the name arrives unchanged.
TEST_F(MapWindow, PoiListSendsCheckedPoisWithCheckedPositions) {
  form->draw_PoisList();
  const QStringList s = sent;
  EXPECT_EQ(Calls(), (QStringList{"MarkerPOI.google_DeletePOILocation", "MarkerPOI.google_getPOILocation"}))
      << "a POI whose position is not a number is not drawn";
  EXPECT_EQ(ArgsOf(s[1]), (QJsonArray{25.28, 51.52, "O'Neil's Depot", "4"}));
  QList<TOperationType> modes;
  QObject::connect(form.get(), &TMapToolsForm::PoiEditorRequested,
                   [&](TOperationType m, const QString &) { modes << m; });
  form->NewPoiButton->click();
  EXPECT_TRUE(Calls().isEmpty()) << "the editor sets the page up itself";
  EXPECT_EQ(modes, QList<TOperationType>{TOperationType::otNew});
}

TEST_F(MapWindow, FewerThanFourColumnsAreRefused) {
  TSettingsFile settings(AppSettings.AppPath + "settings.ini");
  for (int i = 0; i < TrackingChooserCount; ++i)
    form->ColumnsCheckListBox->item(i)->setCheckState(i < 3 ? Qt::Checked : Qt::Unchecked);
  bool told = false;
  // The message box runs its own event loop inside the click, so the timer has to be armed
  // beforehand; it fires in that loop, notes the text and closes the box. Without it the click
  // would not return.
  QTimer::singleShot(0, [&] {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      told = box->text().contains("4");
      box->accept();
    }
  });
  form->ApplySettingsBtnClick();
  EXPECT_TRUE(told);
  // The refusal comes before anything is stored or hidden: the settings section does not exist and
  // column 10 still shows. With a fourth item checked the same click does both.
  EXPECT_FALSE(settings.Ini().SectionExists(SettingsKeys::LiveTrackingColumns));
  EXPECT_FALSE(form->TrackingStringGrid->ColumnHidden(10));
  form->ColumnsCheckListBox->item(3)->setCheckState(Qt::Checked);
  form->ApplySettingsBtnClick();
  EXPECT_TRUE(form->TrackingStringGrid->ColumnHidden(10));
  EXPECT_FALSE(settings.ColumnShown(SettingsKeys::LiveTrackingColumns, 8));
  EXPECT_TRUE(settings.ColumnShown(SettingsKeys::LiveTrackingColumns, 3));
  form->GridReset();
  EXPECT_TRUE(form->TrackingStringGrid->ColumnHidden(10)) << "the reset reads the choice back";
  EXPECT_EQ(form->TrackingStringGrid->ColCount(), TrackingGridColumns);
}

// New values in rows already shown repaint those rows alone, once per
// drawing; the same values again repaint nothing; a new row lays the grid out.
TEST_F(MapWindow, TrackingRowsRepaintOnlyWhatChanged) {
  const auto cells = [](const QString &unit, const QString &speed) {
    TTrackingCells c;
    c[4] = unit;
    c[9] = speed;
    return c;
  };
  // Row -1 appends and the returned number counts from 1, so A, B and C become rows 1, 2 and 3,
  // and B is model row 1. The events are processed before the listeners attach, so the layout of
  // these rows is not counted.
  for (const char *unit : {"A", "B", "C"}) form->WriteTrackingRow(-1, cells(unit, "0"));
  QCoreApplication::processEvents();
  std::vector<std::pair<int, int>> repainted;  // first and last model row of each repaint
  int relaidOut = 0;
  TStringGridModel *model = form->TrackingStringGrid->Model();
  const auto a = QObject::connect(model, &QAbstractItemModel::dataChanged, [&](const QModelIndex &from, const QModelIndex &to) {
    repainted.push_back({from.row(), to.row()});
  });
  const auto b = QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++relaidOut; });

  // Two changes to the same row before the event loop runs are merged into one dataChanged from
  // row 1 to row 1, and the later speed stays. Writing C's own values again marks nothing.
  EXPECT_EQ(form->WriteTrackingRow(2, cells("B", "40")), 2);
  EXPECT_EQ(form->WriteTrackingRow(2, cells("B", "45")), 2);
  EXPECT_EQ(form->WriteTrackingRow(3, cells("C", "0")), 3);  // unchanged
  EXPECT_TRUE(repainted.empty()) << "repainted once the drawing is over";
  QCoreApplication::processEvents();
  EXPECT_EQ(repainted, (std::vector<std::pair<int, int>>{{1, 1}})) << "row B alone, once";
  EXPECT_EQ(relaidOut, 0);
  EXPECT_EQ(form->TrackingCell(9, 2), "45");

  repainted.clear();
  EXPECT_EQ(form->WriteTrackingRow(-1, cells("D", "0")), 4);
  QCoreApplication::processEvents();
  EXPECT_EQ(relaidOut, 1) << "a row came: laid out again";
  EXPECT_EQ(form->TrackingStringGrid->Model()->rowCount(), 4);
  // The listeners refer to locals of this test while the form lives on until the fixture is
  // destroyed, so they are cut off here.
  QObject::disconnect(a);
  QObject::disconnect(b);
}

class MapWindowLocale : public MapWindow, public testing::WithParamInterface<const char *> {
 protected:
  // The default locale has to be in place before the base SetUp builds the form, and it is
  // process-wide, which is why TearDown puts the C locale back.
  void SetUp() override {
    QLocale::setDefault(QLocale(QString::fromLatin1(GetParam())));
    MapWindow::SetUp();
  }
  void TearDown() override {
    QLocale::setDefault(QLocale::c());
    MapWindow::TearDown();
  }
};

// -25.3 splits into 25 degrees and 0.3 * 60 = 18 minutes; 51.49 has 0.49 * 60 = 29.4 minutes, and
// the 0.4 gives 24 seconds. The chosen radio button decides which edits are read as the input.
TEST_P(MapWindowLocale, ConversionRoundTripThroughTheEdits) {
  const QLocale locale;
  form->Latitude->setText(locale.toString(-25.3));
  form->Longitude->setText(locale.toString(51.49));
  form->decRadio->setChecked(true);
  form->GeocodingBtnClick();
  // The degree edit keeps the minus sign although the hemisphere box says S too; converting back
  // must apply the sign just once to return -25.3.
  EXPECT_EQ(form->latDtxt->text(), "-25");
  EXPECT_EQ(form->latMtxt->text(), "18");
  EXPECT_EQ(form->LATNStxt->currentText(), "S");
  EXPECT_EQ(form->longStxt->text(), "24");
  form->Latitude->setText("0");
  form->Longitude->setText("0");
  form->dmsRadio->setChecked(true);
  form->GeocodingBtnClick();
  EXPECT_EQ(form->Latitude->text(), locale.toString(-25.3));
  EXPECT_EQ(form->Longitude->text(), locale.toString(51.49));
  form->Latitude->setText("0");
  form->dmRadio->setChecked(true);
  form->GeocodingBtnClick();
  EXPECT_EQ(form->Latitude->text(), locale.toString(-25.3));
  // Without a geocoder the lookup says so and marks nothing.
  EXPECT_EQ(form->LocationStatus->text(), TGeocoder::NotConfiguredText());
  EXPECT_FALSE(Calls().contains("codeLatLng"));
  form->Latitude->setText(locale.toString(95.5));
  form->decRadio->setChecked(true);
  form->GeocodingBtnClick();
  EXPECT_EQ(form->LocationStatus->text(), "The position lies outside the map.");
  form->Latitude->setText("north");
  form->decRadio->setChecked(true);
  form->GeocodingBtnClick();
  EXPECT_FALSE(form->LocationStatus->text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Locales, MapWindowLocale, testing::Values("C", "de_DE"));

class MapWindowGeocoding : public MapWindow {
 protected:
  void SetUp() override {
    MapWindow::SetUp();
    // Path /reverse turns a position into an address that repeats the latitude it was asked for,
    // so a test can tell which request an answer belongs to. Other paths are address searches: the
    // text "two" finds places at 25.2 and 25.3, other text one place at 25.2.
    service.Answer = [this](const QString &path, const QUrlQuery &query) -> test::TFakeHttpService::TReply {
      if (path == "/reverse") {
        const QString lat = query.queryItemValue("lat");
        // The first lookup answers last.
        return {200, QJsonDocument(QJsonObject{{"display_name", "near " + lat}}).toJson(),
                lat.startsWith("25.1") ? 600 : 0};
      }
      QJsonArray places;
      const QString q = query.queryItemValue("q", QUrl::FullyDecoded);
      for (int i = 0; i < (q == "two" ? 2 : 1); ++i)
        places.append(QJsonObject{
            {"lat", QString("25.%1").arg(i + 2)}, {"lon", "51.5"}, {"display_name", q + " " + QString::number(i)}});
      return {200, QJsonDocument(places).toJson()};
    };
    form->Geocoder()->SetBaseUrl(service.Base());
  }
  test::TFakeHttpService service;
};

// The second double click comes while the first lookup is still waiting, and its answer arrives
// first. Each answer must reach the row that asked, not the row clicked last.
TEST_F(MapWindowGeocoding, EachDoubleClickedRowGetsItsOwnAddress) {
  TStringGrid *g = form->TrackingStringGrid;
  for (const char *lat : {"25.1", "25.9"}) {
    QStringList row(TrackingGridColumns);
    row[TrackingUnitColumn] = QString("unit") + lat;
    row[TrackingLatColumn] = lat;
    row[TrackingLngColumn] = "51.5";
    g->AddRow(row);
  }
  form->TrackingStringGridDblClick(2, 0);
  form->TrackingStringGridDblClick(2, 1);
  ASSERT_TRUE(test::RunUntil(
      [&] { return g->Cell(TrackingAddressColumn, 0) != "" && g->Cell(TrackingAddressColumn, 1) != ""; }, 20000));
  // The request carries seven decimals, so the cell text 25.1 comes back as 25.1000000.
  EXPECT_EQ(g->Cell(TrackingAddressColumn, 0), "near 25.1000000");
  EXPECT_EQ(g->Cell(TrackingAddressColumn, 1), "near 25.9000000");
  form->TrackingStringGridClick(3, 1);
  EXPECT_EQ(Calls(), (QStringList{"RealTimeSetCenter", "RealTimeZoomTo"}));
  // The text begins like a number but does not parse as one as a whole. It would become part of a
  // script, so the click must send nothing.
  g->SetCell(TrackingLatColumn, 1, "25.9); alert(1");
  form->TrackingStringGridClick(3, 1);
  EXPECT_TRUE(Calls().isEmpty()) << "a position that is not a number never reaches the page";
}

TEST_F(MapWindowGeocoding, GoToAddressUsesASingleMatchAndOffersSeveral) {
  form->MemoAddress->setPlainText("  Souq\r\nWaqif \n");
  form->ButtonGotoAddressClick();
  ASSERT_TRUE(test::RunUntil([&] { return sent.size() >= 3; }, 20000));
  // The edit keeps one line break; the blanks around the text are trimmed.
  EXPECT_EQ(service.Queries.last().queryItemValue("q", QUrl::FullyDecoded), "Souq Waqif");
  const QStringList s = sent;
  // The first delete clears the old marker when the search starts and the second comes with the
  // new one, as the search for "two" shows: it sends just one before the choice.
  EXPECT_EQ(Calls(), (QStringList{"deleteMarkersAddress", "deleteMarkersAddress", "codeAddress"}));
  EXPECT_EQ(ArgsOf(s[2]), (QJsonArray{"Souq Waqif", 25.2, 51.5}));
  EXPECT_FALSE(form->AddressResultsList->isVisibleTo(form->LocationPanel));

  form->MemoAddress->setPlainText("two");
  form->ButtonGotoAddressClick();
  ASSERT_TRUE(test::RunUntil([&] { return form->AddressResultsList->count() == 2; }, 20000));
  EXPECT_EQ(Calls(), QStringList{"deleteMarkersAddress"}) << "several matches wait for the user's choice";
  form->GoToPlace(1);
  EXPECT_EQ(ArgsOf(sent.last()), (QJsonArray{"two", 25.3, 51.5}));

  form->Latitude->setText(QLocale().toString(25.28));
  form->decRadio->setChecked(true);
  Calls();
  form->GeocodingBtnClick();
  ASSERT_TRUE(test::RunUntil([&] { return sent.size() >= 2; }, 20000));
  EXPECT_EQ(Calls(), (QStringList{"deletecodeLatLng", "codeLatLng"}));
  EXPECT_EQ(form->AddressText->text(), "near 25.2800000");
}

TEST_F(MapWindowGeocoding, APositionFromAnotherWindowIsMarkedWithItsAddressOrSaysWhyNot) {
  QString text;
  form->AddressOf(25.28, 51.5, [&](const QString &t) { text = t; });
  form->ShowLocation(25.28, 51.5);
  ASSERT_TRUE(test::RunUntil([&] { return !text.isEmpty() && sent.size() >= 2; }, 20000));
  EXPECT_EQ(text, "near 25.2800000");
  QStringList s = sent;
  EXPECT_EQ(Calls(), (QStringList{"deletecodeLatLng", "codeLatLng"}));
  EXPECT_EQ(ArgsOf(s[1]), (QJsonArray{25.28, 51.5, "near 25.2800000"}));

  service.Answer = [](const QString &, const QUrlQuery &) { return test::TFakeHttpService::TReply{503, "busy"}; };
  // The text has three lines: the translated failure, the service's base address and the reason
  // with its status. The callback gets it in place of an address and the page gets it as a notice.
  const QString why = Lang.maps_labels.geocodingfailed + "\n" + service.Base() + "\nIt answered with status 503.";
  text.clear();
  form->AddressOf(25.28, 51.5, [&](const QString &t) { text = t; });
  form->ShowLocation(25.3, 51.5);
  ASSERT_TRUE(test::RunUntil([&] { return !text.isEmpty() && sent.size() >= 3; }, 20000));
  EXPECT_EQ(text, why);
  s = sent;
  EXPECT_EQ(Calls(), (QStringList{"deletecodeLatLng", "showMapNotice", "codeLatLng"}));
  EXPECT_EQ(ArgsOf(s[1]), (QJsonArray{"address", why}));
  EXPECT_EQ(ArgsOf(s[2]), (QJsonArray{25.3, 51.5, ""})) << "the marker comes without an address";
}

}  // namespace
}  // namespace vantrel
