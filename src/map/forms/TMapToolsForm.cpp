/*
 * Builds the widgets of the map window and connects them to their handlers. The constructor
 * creates the panels, connects signals, has Translation fill the texts and the column chooser, and
 * last prepares and loads the map page; later steps use what earlier ones made. Commands reach the
 * page through PageCall and the page host, whose signals bring readiness, field values and tile
 * failures back. Attach hands the panels to the main window, whose height then decides how map and
 * grid share the splitter.
 */
#include "map/forms/TMapToolsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/TMainForm.h"
#include "map/TGeocoder.h"
#include "map/TMapCoordinates.h"
#include "map/TMapPageFile.h"
#include "map/TMapPageHost.h"
#include "map/TMapTools.h"
#include "map/TServiceProbe.h"
#include "map/forms/TMapView.h"
#include "options/TAPPlanguages.h"
#include "options/TTranslationRegistry.h"
#include "storage/TListsLoader.h"
#include "storage/TRowFilter.h"
#include "storage/TSettingsFile.h"
#include "widgets/TStringGrid.h"
#include "widgets/Named.h"

namespace vantrel {

namespace {

TStringGrid *ListGrid(const QString &name, const QString &accessible, QWidget *parent) {
  auto *g = TStringGrid::CheckList(name, accessible, parent);
  g->SetSortOnTitleClick(false);
  g->setMinimumSize(300, 220);
  return g;
}

QLineEdit *NumberEdit(const QString &name, const QString &accessible, const QString &text, QWidget *parent) {
  auto *e = Named(new QLineEdit(text, parent), name, accessible);
  e->setMaximumWidth(90);
  return e;
}

}  // namespace

TMapToolsForm::TMapToolsForm(QWidget *parent, bool browser)
    : QWidget(parent),
      FHost(new TMapPageHost(this)),
      FGeocoder(new TGeocoder(this)),
      FTileProbe(new TServiceProbe(this)) {
  setObjectName("MapToolsForm");
  // The form itself stays hidden; Attach gives its panels to the main window.
  hide();
  AppSettings.MapMode = 0;
  BuildBrowserPanel(browser);
  BuildListPanels();
  BuildDrawingPanel();
  BuildLocationPanel();
  BuildOptionsPanels();
  // Connected after the panels are built, because the handlers use widgets that would otherwise
  // still be unset.
  connect(FHost, &TMapPageHost::Ready, this, &TMapToolsForm::PageIsReady);
  connect(FHost, &TMapPageHost::FieldChanged, this, &TMapToolsForm::FieldChanged);
  connect(FHost, &TMapPageHost::TilesFailed, this, &TMapToolsForm::TilesFailed);
  connect(&ListsNotifier(), &TListsNotifier::GeofenceListsChanged, this, &TMapToolsForm::draw_geofencesList);
  connect(&ListsNotifier(), &TListsNotifier::PoiListChanged, this, &TMapToolsForm::draw_PoisList);
  connect(&ListsNotifier(), &TListsNotifier::AccountListsEmptied, this, [this] {
    GeoFenceStringGrid->Reset(4);
    PoisStringGrid->Reset(4);
  });
  // Registered so that the texts can be set again later; the direct call below sets them for the
  // first time.
  RegisterTranslation(TTranslationSlot::MapWindow, this, [this] { Translation(); });
  Translation();
  // Needs the chooser items that Translation has just added; without them item(i) would be null.
  GridReset();

  const TSettingsFile settings = TSettingsFile::OfProgram();
  FGeocoder->SetBaseUrl(settings.GeocodeUrl());
  // The first page call of the constructor, made before the page is loaded, so that the tiles and
  // start view come ahead of the calls that draw on the map.
  ConfigurePage();
  if (FView) {
    QString error;
    // The page file has to be written before it is loaded. A failed write is logged and loading is
    // tried all the same.
    if (!WriteMapPage(AppSettings.AppPath, QCoreApplication::applicationDirPath(), &error))
      qWarning().noquote() << "map page:" << error;
    FView->LoadPage(MapPageUrl(AppSettings.AppPath));
  }
}

// With browser false the rest of the panel is built as usual but no view is made, which is why
// code that uses FView tests it first.
void TMapToolsForm::BuildBrowserPanel(bool browser) {
  BrowserPanel = Named(new QWidget(this), "BrowserPanel", "Map and tracking grid");
  auto *layout = new QVBoxLayout(BrowserPanel);
  layout->setContentsMargins(0, 0, 0, 0);
  AdvSplitter1 = Named(new QSplitter(Qt::Vertical, BrowserPanel), "AdvSplitter1", "Map and grid splitter");
  AdvSplitter1->setChildrenCollapsible(false);
  layout->addWidget(AdvSplitter1);
  MapPanel = Named(new QWidget(AdvSplitter1), "MapPanel", "Map");
  auto *mapLayout = new QVBoxLayout(MapPanel);
  mapLayout->setContentsMargins(0, 0, 0, 0);
  if (browser) {
    FView = Named(new TMapView(FHost, MapPanel), "MapView", "Map");
    mapLayout->addWidget(FView);
  }
  MapPanel->setMinimumHeight(120);
  TrackingGridPanel = Named(new QWidget(AdvSplitter1), "TrackingGridPanel", "Tracking");
  auto *gridLayout = new QVBoxLayout(TrackingGridPanel);
  gridLayout->setContentsMargins(0, 0, 0, 0);
  TrackingStringGrid = Named(new TStringGrid(TrackingGridPanel), "TrackingStringGrid", "Tracking");
  TrackingStringGrid->SetCheckBoxes(true);
  TrackingStringGrid->SetNumbering(true);
  TrackingStringGrid->SetFixedColumn(true);
  TrackingStringGrid->SetSortOnTitleClick(false);
  // The hook changes the text of the time column and passes other columns through.
  // AppSettings.TimeZone is read on each call, so a changed time zone needs no new hook.
  TrackingStringGrid->SetDisplayTextHook([](int col, int, const QString &raw) {
    return col == TrackingTimeColumn ? TrackingTimeText(raw, AppSettings.TimeZone) : raw;
  });
  // A default QColor is invalid in Qt and stands here for no special colour; the number column
  // gets it without a look at its text.
  TrackingStringGrid->SetFontColorHook([](int col, int, const QString &raw, const QString &) -> QColor {
    if (col <= 0) return {};
    switch (TrackingCellTone(raw, Lang)) {
      case TCellTone::On:
        return QColor(0x00, 0x80, 0x00);
      case TCellTone::Off:
        return Qt::red;
      case TCellTone::Other:
        return Qt::gray;
      case TCellTone::Default:
        return {};
    }
    // The switch has no default, so a compiler can warn when a tone is added and not handled. This
    // return covers a value outside the listed tones.
    return {};
  });
  gridLayout->addWidget(TrackingStringGrid);
  // Both panels are children of the splitter already; adding them in this order makes the map
  // index 0, which the stretch factor below and the size list in FitSplitter depend on.
  AdvSplitter1->addWidget(MapPanel);
  AdvSplitter1->addWidget(TrackingGridPanel);
  AdvSplitter1->setStretchFactor(0, 1);
  connect(TrackingStringGrid, &TStringGrid::CellClicked, this, &TMapToolsForm::TrackingStringGridClick);
  connect(TrackingStringGrid, &TStringGrid::CellDoubleClicked, this, &TMapToolsForm::TrackingStringGridDblClick);
  // Enter on a row centres the map on that vehicle, as a click does.
  connect(TrackingStringGrid, &TStringGrid::RowActivated, this, [this](int row) { TrackingStringGridClick(TrackingStringGrid->CurrentCol(), row); });
}

void TMapToolsForm::BuildListPanels() {
  // Builds one list panel and stores its widgets in the members passed by reference. The prefix
  // picks the object names: GeoFences gives the geofence ones, another value the POI ones.
  auto build = [this](const QString &prefix, QWidget *&panel, QPushButton *&edit, QPushButton *&add, QLineEdit *&search,
                      TStringGrid *&grid, const QString &what) {
    panel = Named(new QWidget(this), prefix + "Panel", what);
    auto *layout = new QVBoxLayout(panel);
    auto *buttons = new QHBoxLayout;
    edit =
        Named(new QPushButton("Edit", panel), prefix == "GeoFences" ? "GeoFenceEditButton" : "EditPoiButton", "Edit");
    add = Named(new QPushButton("New", panel), prefix == "GeoFences" ? "NewGeoFenceButton" : "NewPoiButton", "New");
    edit->setEnabled(false);
    buttons->addWidget(edit);
    buttons->addWidget(add);
    buttons->addStretch();
    search = Named(new QLineEdit(panel), prefix == "GeoFences" ? "GeofenceSearchEdit" : "PoiSearchEdit", "Search here");
    search->setPlaceholderText("Search here");
    grid = ListGrid(prefix == "GeoFences" ? "GeoFenceStringGrid" : "PoisStringGrid", what, panel);
    // The same four columns as in the draw functions, with the id in the hidden one, so the grid
    // has its layout before the first list arrives.
    grid->Reset(4, {"", "", what, ""});
    grid->HideColumn(3);
    layout->addLayout(buttons);
    layout->addWidget(search);
    layout->addWidget(grid, 1);
    // The grid is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    connect(search, &QLineEdit::textChanged, grid, [grid](const QString &text) {
      TRowFilter filter;
      // Typing park filters the name column by *park*; an empty box adds no condition, so the
      // filter set below is an empty one.
      if (!text.isEmpty()) filter.Add(2, "*" + text + "*");
      grid->SetFilter(filter);
    });
  };
  build("GeoFences", GeoFencesPanel, GeoFenceEditButton, NewGeoFenceButton, GeofenceSearchEdit, GeoFenceStringGrid,
        "Geofences");
  build("Pois", PoisPanel, EditPoiButton, NewPoiButton, PoiSearchEdit, PoisStringGrid, "Points of Interest");
  // A check box click (mouse or key) runs the click action once: cell clicks
  // on the check column are left to the check signals.
  // Bindings are captured by copy (action = action): clang 14, of the sanitizer builds, captures no binding.
  using Action = void (TMapToolsForm::*)(int, int);
  for (const auto &[grid, action] :
       {std::pair<TStringGrid *, Action>{GeoFenceStringGrid, &TMapToolsForm::GeoFenceStringGridClick},
        std::pair<TStringGrid *, Action>{PoisStringGrid, &TMapToolsForm::PoisStringGridClick}}) {
    connect(grid, &TStringGrid::CellClicked, this, [this, action = action](int col, int row) {
      if (col != 1) (this->*action)(col, row);
    });
    // Column 1 with a real row lets a click on a geofence's check box zoom as well.
    connect(grid, &TStringGrid::CheckClicked, this, [this, action = action](int row) { (this->*action)(1, row); });
    // Row -1 stands for the title row, so checking or unchecking all redraws without a zoom.
    connect(grid, &TStringGrid::TitleCheckClicked, this, [this, action = action] { (this->*action)(1, -1); });
  }
  connect(GeoFenceEditButton, &QPushButton::clicked, this, [this] { GeoFenceEdit(TOperationType::otEdit); });
  connect(NewGeoFenceButton, &QPushButton::clicked, this, [this] { GeoFenceEdit(TOperationType::otNew); });
  connect(EditPoiButton, &QPushButton::clicked, this, [this] { PoiEdit(TOperationType::otEdit); });
  connect(NewPoiButton, &QPushButton::clicked, this, [this] { PoiEdit(TOperationType::otNew); });
}

void TMapToolsForm::BuildDrawingPanel() {
  DrawingPanel = Named(new QWidget(this), "DrawingPanel", "Drawing");
  auto *layout = new QVBoxLayout(DrawingPanel);
  DrawingToolsComboBox = Named(new QComboBox(DrawingPanel), "DrawingToolsComboBox", "Drawing tool");
  // Empty entries hold the places, because Translation sets the texts by index and setItemText
  // does nothing for an index that does not exist.
  for (int i = 0; i < DrawingToolCount; ++i) DrawingToolsComboBox->addItem(QString());
  layout->addWidget(DrawingToolsComboBox);
  auto *buttons = new QHBoxLayout;
  ShowButton = Named(new QPushButton("Show", DrawingPanel), "ShowButton", "Show");
  HideButton = Named(new QPushButton("Hide", DrawingPanel), "HideButton", "Hide");
  DeleteButton = Named(new QPushButton("Delete", DrawingPanel), "DeleteButton", "Delete");
  InfoButton = Named(new QPushButton("Info", DrawingPanel), "InfoButton", "Info");
  GetAreaButton = Named(new QPushButton("Measure Area", DrawingPanel), "GetAreaButton", "Measure Area");
  InfoButton->setEnabled(false);
  GetAreaButton->setEnabled(false);
  for (QPushButton *b : {ShowButton, HideButton, DeleteButton, InfoButton, GetAreaButton}) buttons->addWidget(b);
  layout->addLayout(buttons);
  auto *areas = new QFormLayout;
  AreaTxt = Named(new QLineEdit(DrawingPanel), "AreaTxt", "Area in square kilometres");
  AreaMeter = Named(new QLineEdit(DrawingPanel), "AreaMeter", "Area in square metres");
  AreaFeet = Named(new QLineEdit(DrawingPanel), "AreaFeet", "Area in square feet");
  AreaMile = Named(new QLineEdit(DrawingPanel), "AreaMile", "Area in square miles");
  for (QLineEdit *e : {AreaTxt, AreaMeter, AreaFeet, AreaMile}) {
    // These boxes are output: FieldChanged fills them, and ApplyTool shows them for tools that
    // have areaShown set.
    e->setReadOnly(true);
    e->hide();
    areas->addRow(e);
  }
  layout->addLayout(areas);
  // The activated signal comes from a choice by the user and not from setCurrentIndex, so
  // Translation can restore the index without sending the tool's page calls again.
  connect(DrawingToolsComboBox, &QComboBox::activated, this, &TMapToolsForm::DrawingToolsComboBoxChange);
  connect(ShowButton, &QPushButton::clicked, this, &TMapToolsForm::ShowButtonClick);
  connect(HideButton, &QPushButton::clicked, this, &TMapToolsForm::HideButtonClick);
  connect(DeleteButton, &QPushButton::clicked, this, &TMapToolsForm::DeleteButtonClick);
  connect(InfoButton, &QPushButton::clicked, this, &TMapToolsForm::InfoButtonClick);
  connect(GetAreaButton, &QPushButton::clicked, this, &TMapToolsForm::GetAreaButtonClick);
}

// Lays out three notations of one position in grid rows 0 to 8 and the address tools in rows 9 to
// 13. GeocodingBtnClick reads the notation whose radio button is checked and rewrites the boxes of
// all three.
void TMapToolsForm::BuildLocationPanel() {
  LocationPanel = Named(new QWidget(this), "LocationPanel", "Location");
  auto *layout = new QGridLayout(LocationPanel);
  decRadio = Named(new QRadioButton("Decimal", LocationPanel), "decRadio", "Decimal");
  dmsRadio =
      Named(new QRadioButton("Degrees, Minutes, Seconds", LocationPanel), "dmsRadio", "Degrees, Minutes, Seconds");
  dmRadio = Named(new QRadioButton("Degrees, Minutes", LocationPanel), "dmRadio", "Degrees, Minutes");
  decRadio->setChecked(true);
  // Written in the user's locale because GeocodingBtnClick reads it that way: with a decimal comma
  // the box shows 25,3.
  Latitude = NumberEdit("Latitude", "Latitude", QLocale().toString(25.3), LocationPanel);
  Longitude = NumberEdit("Longitude", "Longitude", QLocale().toString(51.49), LocationPanel);
  latDtxt = NumberEdit("latDtxt", "Latitude degrees", "0", LocationPanel);
  latMtxt = NumberEdit("latMtxt", "Latitude minutes", "0", LocationPanel);
  latStxt = NumberEdit("latStxt", "Latitude seconds", "0", LocationPanel);
  longDtxt = NumberEdit("longDtxt", "Longitude degrees", "0", LocationPanel);
  longMtxt = NumberEdit("longMtxt", "Longitude minutes", "0", LocationPanel);
  longStxt = NumberEdit("longStxt", "Longitude seconds", "0", LocationPanel);
  DLattxt = NumberEdit("DLattxt", "Latitude degrees (degrees and minutes)", "0", LocationPanel);
  MlatTxt = NumberEdit("MlatTxt", "Latitude minutes (degrees and minutes)", "0", LocationPanel);
  DlongTxt = NumberEdit("DlongTxt", "Longitude degrees (degrees and minutes)", "0", LocationPanel);
  MlongTxt = NumberEdit("MlongTxt", "Longitude minutes (degrees and minutes)", "0", LocationPanel);
  LATNStxt = Named(new QComboBox(LocationPanel), "LATNStxt", "Latitude hemisphere");
  // The index is what goes to ConvertCoordinates and comes back from it: N is 0 and S is 1, W is 0
  // and E is 1. The order of the entries must therefore stay.
  LATNStxt->addItems({"N", "S"});
  LongWEtxt = Named(new QComboBox(LocationPanel), "LongWEtxt", "Longitude hemisphere");
  LongWEtxt->addItems({"W", "E"});
  LongWEtxt->setCurrentIndex(1);
  // Rows of latitude and longitude under each notation; captions set by Translation.
  auto caption = [this](QList<QLabel *> &list) {
    auto *label = new QLabel(LocationPanel);
    list << label;
    return label;
  };
  // Fills two grid rows, latitude in row and longitude in row + 1, with the caption in column 0
  // and the boxes from column 1 on. The call with 4 thus uses rows 4 and 5, and the next notation
  // starts at row 6.
  auto pair = [&](int row, std::initializer_list<QWidget *> lat, std::initializer_list<QWidget *> lng) {
    layout->addWidget(caption(FLatCaptions), row, 0);
    layout->addWidget(caption(FLngCaptions), row + 1, 0);
    int col = 1;
    for (QWidget *w : lat) layout->addWidget(w, row, col++);
    col = 1;
    for (QWidget *w : lng) layout->addWidget(w, row + 1, col++);
  };
  layout->addWidget(decRadio, 0, 0, 1, 5);
  pair(1, {Latitude}, {Longitude});
  layout->addWidget(dmsRadio, 3, 0);
  layout->addWidget(caption(FDegreeCaptions), 3, 1);
  layout->addWidget(caption(FMinuteCaptions), 3, 2);
  layout->addWidget(caption(FSecondCaptions), 3, 3);
  pair(4, {latDtxt, latMtxt, latStxt, LATNStxt}, {longDtxt, longMtxt, longStxt, LongWEtxt});
  layout->addWidget(dmRadio, 6, 0);
  layout->addWidget(caption(FDegreeCaptions), 6, 1);
  layout->addWidget(caption(FMinuteCaptions), 6, 2);
  pair(7, {DLattxt, MlatTxt}, {DlongTxt, MlongTxt});
  GeocodingBtn = Named(new QPushButton("Address Lookup", LocationPanel), "GeocodingBtn", "Address Lookup");
  layout->addWidget(GeocodingBtn, 9, 0);
  AddressText = Named(new QLineEdit(LocationPanel), "AddressText", "Address");
  AddressText->setReadOnly(true);
  layout->addWidget(AddressText, 9, 1, 1, 4);
  MemoAddress = Named(new QPlainTextEdit("Doha", LocationPanel), "MemoAddress", "Address to go to");
  MemoAddress->setMaximumHeight(60);
  layout->addWidget(MemoAddress, 10, 0, 1, 5);
  ButtonGotoAddress = Named(new QPushButton("Go to Address", LocationPanel), "ButtonGotoAddress", "Go to Address");
  layout->addWidget(ButtonGotoAddress, 11, 0);
  AddressResultsList = Named(new QListWidget(LocationPanel), "AddressResultsList", "Places found");
  AddressResultsList->setMaximumHeight(90);
  AddressResultsList->hide();
  layout->addWidget(AddressResultsList, 12, 0, 1, 5);
  LocationStatus = Named(new QLabel(LocationPanel), "LocationStatus", "Address tools status");
  LocationStatus->setWordWrap(true);
  layout->addWidget(LocationStatus, 13, 0, 1, 5);
  connect(GeocodingBtn, &QPushButton::clicked, this, &TMapToolsForm::GeocodingBtnClick);
  connect(ButtonGotoAddress, &QPushButton::clicked, this, &TMapToolsForm::ButtonGotoAddressClick);
  // Activation covers the keyboard, the click signal the mouse. Where the platform activates on a
  // single click both fire and GoToPlace runs twice; it sends its delete call before setting the
  // place, so the result is the same.
  connect(AddressResultsList, &QListWidget::itemActivated, this,
          [this](QListWidgetItem *item) { GoToPlace(AddressResultsList->row(item)); });
  connect(AddressResultsList, &QListWidget::itemClicked, this,
          [this](QListWidgetItem *item) { GoToPlace(AddressResultsList->row(item)); });
}

void TMapToolsForm::BuildOptionsPanels() {
  MapOptionsPanel = Named(new QWidget(this), "MapOptionsPanel", "Map Options");
  auto *options = new QVBoxLayout(MapOptionsPanel);
  CheckBoxStreeView = Named(new QCheckBox("Street View", MapOptionsPanel), "CheckBoxStreeView", "Street View");
  UICheckBox = Named(new QCheckBox("Map Controls", MapOptionsPanel), "UICheckBox", "Map Controls");
  CheckBoxTraffic = Named(new QCheckBox("Traffic", MapOptionsPanel), "CheckBoxTraffic", "Traffic");
  CheckBoxBicycling = Named(new QCheckBox("Bicycling", MapOptionsPanel), "CheckBoxBicycling", "Bicycling");
  // setChecked does not emit clicked, and the connections are made later anyway, so these starting
  // states send nothing to the page.
  CheckBoxStreeView->setChecked(true);
  UICheckBox->setChecked(true);
  const std::tuple<QCheckBox *, const char *, const char *> switches[] = {
      {CheckBoxStreeView, "StreetViewOn", "StreetViewOff"},
      {UICheckBox, "EnableUI", "disableUI"},
      {CheckBoxTraffic, "TrafficOn", "TrafficOff"},
      {CheckBoxBicycling, "BicyclingOn", "BicyclingOff"}};
  for (const auto &[box, on, off] : switches) {
    options->addWidget(box);
    connect(box, &QCheckBox::clicked, this, [this, on = on, off = off](bool checked) { PageCall(checked ? on : off); });
  }
  auto *buttons = new QHBoxLayout;
  RefreshButton = Named(new QPushButton("Refresh", MapOptionsPanel), "RefreshButton", "Refresh");
  SaveMapButton = Named(new QPushButton("Save", MapOptionsPanel), "SaveMapButton", "Save map");
  ClearButton = Named(new QPushButton("Clear", MapOptionsPanel), "ClearButton", "Clear");
  for (QPushButton *b : {RefreshButton, SaveMapButton, ClearButton}) buttons->addWidget(b);
  options->addLayout(buttons);
  connect(RefreshButton, &QPushButton::clicked, this, &TMapToolsForm::RefreshButtonClick);
  connect(SaveMapButton, &QPushButton::clicked, this, &TMapToolsForm::SaveMapButtonClick);
  connect(ClearButton, &QPushButton::clicked, this, &TMapToolsForm::ClearButtonClick);

  MapColumnsPanel = Named(new QWidget(this), "MapColumnsPanel", "Columns");
  auto *columns = new QVBoxLayout(MapColumnsPanel);
  ColumnsCheckListBox = Named(new QListWidget(MapColumnsPanel), "ColumnsCheckListBox", "Columns");
  ColumnsCheckListBox->setMinimumSize(220, 300);
  ApplySettingsBtn = Named(new QPushButton("Apply", MapColumnsPanel), "ApplySettingsBtn", "Apply");
  columns->addWidget(ColumnsCheckListBox, 1);
  columns->addWidget(ApplySettingsBtn, 0, Qt::AlignRight);
  connect(ApplySettingsBtn, &QPushButton::clicked, this, &TMapToolsForm::ApplySettingsBtnClick);
}

// The tiles and start view from settings.ini [map], sent first once the page is ready.
void TMapToolsForm::ConfigurePage() {
  const TSettingsFile settings = TSettingsFile::OfProgram();
  // A centre that cannot be parsed gives the default TMapCenter, so a mistyped setting does not
  // stop the call below.
  const TMapCenter center = ParseMapCenter(settings.MapCenter()).value_or(TMapCenter{});
  FTileUrl = settings.TileUrl().trimmed();
  PageCall("configureMap", {FTileUrl, center.lat, center.lng, center.zoom});
}

// The main window's MapToolTab must already have a layout. The panel pointers are set before
// AttachDropDownPanels is called, and FMain before the event filters that compare against it.
void TMapToolsForm::Attach(TMainForm *main) {
  FMain = main;
  main->Panels.PoisPanel = PoisPanel;
  main->Panels.GeoFencesPanel = GeoFencesPanel;
  main->Panels.DrawingPanel = DrawingPanel;
  main->Panels.LocationPanel = LocationPanel;
  main->Panels.MapOptionsPanel = MapOptionsPanel;
  main->Panels.MapColumnsPanel = MapColumnsPanel;
  main->MapToolTab->layout()->addWidget(BrowserPanel);
  main->installEventFilter(this);
  AdvSplitter1->installEventFilter(this);
  main->AttachDropDownPanels();
  // Called directly as well, because no resize event need follow the attaching.
  FitSplitter();
}

// The map takes half the main window's height; the grid the rest.
void TMapToolsForm::FitSplitter() {
  if (!FMain) return;
  const int total = AdvSplitter1->height();
  const int map = FMain->height() / 2;
  // With the main window 900 high and the splitter 800, the map gets 450 and the grid 350. With a
  // splitter of 500 just 50 would remain, so the grid asks for 80 and QSplitter scales the pair to
  // the room it has.
  AdvSplitter1->setSizes({map, std::max(total - map, 80)});
}

// Events are watched and passed on: the base class result is returned, so neither widget loses its
// resize. Setting the sizes changes the panes and not the splitter itself, so this does not
// trigger itself in a loop.
bool TMapToolsForm::eventFilter(QObject *watched, QEvent *event) {
  // The main window's size sets the map's height; the splitter's own size is known only once laid out.
  if ((watched == FMain || watched == AdvSplitter1) && event->type() == QEvent::Resize) FitSplitter();
  return QWidget::eventFilter(watched, event);
}

// Sets the texts in the current language and, in the constructor, fills the column chooser for the
// first time. As it can run again later, it keeps the chosen tool and takes the column choice from
// the settings.
void TMapToolsForm::Translation() {
  const auto &m = Lang.maps_labels;
  const auto &c = Lang.common_labels;
  const int tool = std::max(DrawingToolsComboBox->currentIndex(), 0);
  const QStringList tools = DrawingToolTexts(Lang);
  for (int i = 0; i < DrawingToolCount; ++i) DrawingToolsComboBox->setItemText(i, tools[i]);
  DrawingToolsComboBox->setCurrentIndex(tool);
  const TTrackingCells titles = TrackingGridTitles(CurrentLanguageTexts());
  // Rebuilding the list drops its check marks. columnsReset below restores the saved ones, so
  // marks set but not applied are lost.
  ColumnsCheckListBox->clear();
  // Starts at 2 to skip the number and check columns. Inside this loop c is the column and hides
  // the common labels of the same name.
  for (int c = 2; c < TrackingGridColumns; ++c) {
    auto *item = new QListWidgetItem(titles[size_t(c)], ColumnsCheckListBox);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  columnsReset();
  // Titles and widths are set with all columns on view; the loop after them hides the unchecked
  // ones again.
  TrackingStringGrid->ShowAllColumns();
  TrackingStringGrid->SetColumnTitles(QStringList(titles.begin(), titles.end()));
  TrackingStringGrid->AutoSizeColumns();
  for (int i = 0; i < TrackingChooserCount; ++i)
    TrackingStringGrid->setColumnHidden(i + 2, ColumnsCheckListBox->item(i)->checkState() != Qt::Checked);
  decRadio->setText(m.decimal);
  dmsRadio->setText(m.dms);
  dmRadio->setText(m.dm);
  GeocodingBtn->setText(m.geocoding);
  // One text can serve several labels: the degree and minute captions each stand above two of the
  // notations.
  const std::pair<QList<QLabel *> *, QString> captions[] = {{&FLatCaptions, Lang.gprs_labels.lat},
                                                            {&FLngCaptions, Lang.gprs_labels.lng},
                                                            {&FDegreeCaptions, m.degrees},
                                                            {&FMinuteCaptions, m.minutes},
                                                            {&FSecondCaptions, m.seconds}};
  for (const auto &[labels, text] : captions)
    for (QLabel *label : *labels) label->setText(text);
  ButtonGotoAddress->setText(m.gotoaddress);
  CheckBoxStreeView->setText(m.streetview);
  UICheckBox->setText(m.ui);
  CheckBoxTraffic->setText(m.traffic);
  CheckBoxBicycling->setText(m.bicycling);
  GetAreaButton->setText(m.getarea);
  InfoButton->setText(m.directions);
  ShowButton->setText(c._show);
  HideButton->setText(c._hide);
  DeleteButton->setText(c._delete);
  RefreshButton->setText(c._refresh);
  SaveMapButton->setText(c._save);
  ClearButton->setText(c._clear);
  ApplySettingsBtn->setText(c._apply);
  for (QPushButton *b : {GeoFenceEditButton, EditPoiButton}) b->setText(c._edit);
  for (QPushButton *b : {NewGeoFenceButton, NewPoiButton}) b->setText(c._new);
  for (QLineEdit *e : {GeofenceSearchEdit, PoiSearchEdit}) {
    e->setPlaceholderText(c._searchhere);
    e->setAccessibleName(c._searchhere);
  }
  GeoFenceStringGrid->SetColumnTitle(2, Lang.gprs_labels.geofence);
  PoisStringGrid->SetColumnTitle(2, Lang.pois_labels.poiname);
  // Has to follow the texts above, as it copies them into the names that screen readers use.
  for (QAbstractButton *b : findChildren<QAbstractButton *>()) b->setAccessibleName(b->text());
  const Qt::LayoutDirection direction = LanguageDirection();
  // The panels are listed one by one: a widget moved to another parent, as Attach does with
  // BrowserPanel, no longer takes the direction from this form.
  for (QWidget *w : {static_cast<QWidget *>(this), BrowserPanel, GeoFencesPanel, PoisPanel, DrawingPanel, LocationPanel,
                     MapOptionsPanel, MapColumnsPanel})
    w->setLayoutDirection(direction);
}

}  // namespace vantrel
