// The map window's actions: drawing tools, location tools, map options, the
// geofence, POI and tracking grids, and the column chooser.
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QtDebug>
#include <cmath>
#include <stdexcept>

#include "app/TMainForm.h"
#include "map/TGeocoder.h"
#include "map/TMapCoordinates.h"
#include "map/TMapPageHost.h"
#include "map/TMapTools.h"
#include "map/forms/TMapToolsForm.h"
#include "map/forms/TMapView.h"
#include "options/TAPPlanguages.h"
#include "reports/forms/TExportRunner.h"
#include "storage/TSettingsFile.h"
#include "widgets/TStringGrid.h"

namespace vantrel {

// A call the host refuses by throwing ends here as a log warning, so a handler that sends several
// calls goes on with the rest.
void TMapToolsForm::PageCall(const QString &function, const QJsonArray &args) {
  try {
    FHost->RunPageCall(function, args);
  } catch (const std::exception &e) {
    qWarning().noquote() << "map page call refused:" << e.what();
  }
}

void TMapToolsForm::PageIsReady() {
  // Start: the checked geofences without zooming, then the checked POIs.
  GeoFenceStringGridClick(0, 0);
  PoisStringGridClick(0, 0);
}

// --- column chooser and grid ----------------------------------------------------------------

void TMapToolsForm::columnsReset() {
  // Translation must have filled the chooser first: its item count is what is asked of the
  // settings.
  const TSettingsFile settings = TSettingsFile::OfProgram();
  const QVector<bool> shown = settings.ReadColumns(SettingsKeys::LiveTrackingColumns, ColumnsCheckListBox->count());
  for (int i = 0; i < ColumnsCheckListBox->count(); ++i)
    ColumnsCheckListBox->item(i)->setCheckState(shown[i] ? Qt::Checked : Qt::Unchecked);
}

void TMapToolsForm::GridReset() {
  columnsReset();
  TrackingStringGrid->ClearFilter();
  const TTrackingCells titles = TrackingGridTitles(CurrentLanguageTexts());
  TrackingStringGrid->Reset(TrackingGridColumns, QStringList(titles.begin(), titles.end()));
  TrackingStringGrid->SetTitleChecked(false);
  TrackingStringGrid->SetCellAlignment(Qt::AlignCenter);
  TrackingStringGrid->AutoSizeColumns();
  // Chooser item i stands for grid column i + 2, since Translation fills the chooser from column 2
  // on: item 3 is column 5.
  for (int i = 0; i < TrackingChooserCount; ++i)
    TrackingStringGrid->setColumnHidden(i + 2, ColumnsCheckListBox->item(i)->checkState() != Qt::Checked);
}

// Three checked columns end at the message with grid and settings untouched; four go on.
void TMapToolsForm::ApplySettingsBtnClick() {
  QVector<bool> shown;
  for (int i = 0; i < ColumnsCheckListBox->count(); ++i)
    shown << (ColumnsCheckListBox->item(i)->checkState() == Qt::Checked);
  if (shown.count(true) < 4) {
    QMessageBox::information(FMain ? static_cast<QWidget *>(FMain) : this, QString(),
                             QString(Lang.messages_labels.columnslimit).replace("%s", "4"));
    return;
  }
  TrackingStringGrid->ShowAllColumns();
  for (int i = 0; i < shown.size(); ++i) TrackingStringGrid->setColumnHidden(i + 2, !shown[i]);
  // The grid has changed by now, so a failed write leaves the new columns on view, unsaved.
  try {
    TSettingsFile::OfProgram().WriteColumns(SettingsKeys::LiveTrackingColumns, shown, false);
  } catch (const EIniFileError &e) {
    QMessageBox::warning(FMain ? static_cast<QWidget *>(FMain) : this, QString(), QString::fromUtf8(e.what()));
  }
}

// --- drawing tools -------------------------------------------------------------------------

void TMapToolsForm::ApplyTool(int item, bool runCalls) {
  const TToolSelection tool = ToolSelection(item);
  if (runCalls)
    for (const QString &call : tool.calls) PageCall(call);
  GetAreaButton->setEnabled(tool.getAreaEnabled);
  // A tool without a value here leaves the Info button as it was.
  if (tool.infoEnabled) InfoButton->setEnabled(*tool.infoEnabled);
  for (QLineEdit *e : {AreaTxt, AreaMeter, AreaFeet, AreaMile}) e->setVisible(tool.areaShown);
}

// Runs on the combo box's activated signal, which Qt emits for the user's choice and not for
// setCurrentIndex.
void TMapToolsForm::DrawingToolsComboBoxChange() {
  ApplyTool(DrawingToolsComboBox->currentIndex(), true);
}

void TMapToolsForm::ShowButtonClick() {
  for (const QString &call : ToolShowCalls(DrawingToolsComboBox->currentIndex())) PageCall(call);
}

void TMapToolsForm::HideButtonClick() {
  for (const QString &call : ToolHideCalls(DrawingToolsComboBox->currentIndex())) PageCall(call);
}

// The index is read before the combo box is set back, since it decides which delete calls are
// sent.
void TMapToolsForm::DeleteButtonClick() {
  for (const QString &call : ToolDeleteCalls(DrawingToolsComboBox->currentIndex())) PageCall(call);
  PageCall("DisableClick");
  DrawingToolsComboBox->setCurrentIndex(0);
  // setCurrentIndex emits no activated signal, so the first entry's calls and button states are
  // applied by hand.
  ApplyTool(0, true);
}

void TMapToolsForm::InfoButtonClick() {
  PageCall("toggle");
}

// The page answers through its mirrored fields (FieldChanged fills the boxes).
void TMapToolsForm::GetAreaButtonClick() {
  PageCall("calcArea");
}

// Writes a value reported by the page into its box with the unit: AreaFeet with 120 gives "120
// Feet²". Names outside the table change nothing.
void TMapToolsForm::FieldChanged(const QString &name, const QString &value) {
  const std::pair<const char *, std::pair<QLineEdit *, const char *>> boxes[] = {
      {"Area", {AreaTxt, "  Kilometers\u00B2"}},
      {"AreaMeter", {AreaMeter, "  Meters\u00B2"}},
      {"AreaFeet", {AreaFeet, "  Feet\u00B2"}},
      {"AreaMile", {AreaMile, "  Miles\u00B2"}}};
  for (const auto &[field, box] : boxes)
    if (name == QLatin1String(field)) box.first->setText(value + QString::fromUtf8(box.second));
}

// --- map options ----------------------------------------------------------------------------

void TMapToolsForm::RefreshButtonClick() {
  if (!FView) return;
  FView->ReloadPage();
  // A reloaded page has lost what earlier calls set, so the tiles and start view are sent again.
  ConfigurePage();
}

void TMapToolsForm::ClearButtonClick() {
  PageCall("DisableClick");
  DrawingToolsComboBox->setCurrentIndex(0);
  for (const QString &call : ClearCalls()) PageCall(call);
}

void TMapToolsForm::SaveMapButtonClick() {
  const QDate today = QDate::currentDate();
  // Month and day are not padded: the fifth of March gives a name ending in -3-5.jpg.
  const QString proposed = QStringLiteral("%1-%2-%3.jpg").arg(today.year()).arg(today.month()).arg(today.day());
  // Opened, not run: the button's action returns at once (a screen reader waits for it).
  QWidget *parent = FMain ? static_cast<QWidget *>(FMain) : this;
  AskSaveFileName(parent, Lang.commands_block.save, proposed, QStringLiteral("jpeg (*.jpg)"), QStringLiteral("jpg"),
                  [this, parent](const QString &file) {
                    QString error;
                    if (!SaveMapTo(file, &error)) ShowExportMessage(parent, true, error);
                  });
}

bool TMapToolsForm::SaveMapTo(const QString &file, QString *error) {
  // Without a view there is no picture to take. The error pointer may be null, and the reason is
  // then dropped.
  if (!FView || !FHost->IsReady()) {
    if (error) *error = QStringLiteral("The map is not loaded.");
    return false;
  }
  // QSaveFile writes to a temporary file and puts it in place on commit, so a failed open,
  // encoding or write leaves an existing file of that name as it was.
  QSaveFile out(file);
  if (out.open(QIODevice::WriteOnly) && FView->Picture().save(&out, "JPG") && out.commit()) return true;
  if (error)
    *error = file + ": " + (out.errorString().isEmpty() ? QStringLiteral("cannot be written") : out.errorString());
  return false;
}

// --- location -------------------------------------------------------------------------------

void TMapToolsForm::SetLocationStatus(const QString &text) {
  LocationStatus->setText(text);
}

// Converts the texts of the notation chosen by radio button, rewrites the boxes of all three
// notations from the result, then asks the geocoder for the address of the decimal pair.
void TMapToolsForm::GeocodingBtnClick() {
  // Values go in by position, so their order has to match the fields of TCoordinateTexts.
  TCoordinateTexts t{Latitude->text(),         Longitude->text(),        latDtxt->text(),  latMtxt->text(),
                     latStxt->text(),          longDtxt->text(),         longMtxt->text(), longStxt->text(),
                     DLattxt->text(),          MlatTxt->text(),          DlongTxt->text(), MlongTxt->text(),
                     LATNStxt->currentIndex(), LongWEtxt->currentIndex()};
  const TNotation notation = dmsRadio->isChecked()  ? TNotation::DegreesMinutesSeconds
                             : dmRadio->isChecked() ? TNotation::DegreesMinutes
                                                    : TNotation::Decimal;
  try {
    // A text that is not a number makes this throw; the return comes before the boxes are written,
    // so the input stays as typed.
    t = ConvertCoordinates(t, notation, QLocale());
  } catch (const std::exception &) {
    SetLocationStatus(QStringLiteral("Please enter the coordinates as numbers."));
    return;
  }
  const std::pair<QLineEdit *, QString *> edits[] = {
      {Latitude, &t.Latitude}, {Longitude, &t.Longitude}, {latDtxt, &t.latD},   {latMtxt, &t.latM},
      {latStxt, &t.latS},      {longDtxt, &t.longD},      {longMtxt, &t.longM}, {longStxt, &t.longS},
      {DLattxt, &t.DLat},      {MlatTxt, &t.MLat},        {DlongTxt, &t.DLong}, {MlongTxt, &t.MLong}};
  for (const auto &[edit, text] : edits) edit->setText(*text);
  LATNStxt->setCurrentIndex(t.LatHemisphere);
  LongWEtxt->setCurrentIndex(t.LongHemisphere);
  // The texts were converted with this same locale. Reading them with a fixed decimal point would
  // fail on 25,3.
  const double lat = QLocale().toDouble(t.Latitude), lng = QLocale().toDouble(t.Longitude);
  // The limits themselves pass: latitude 90 is accepted, 90.5 is refused. The boxes already show
  // the converted values by then.
  if (std::fabs(lat) > 90 || std::fabs(lng) > 180) {
    SetLocationStatus(QStringLiteral("The position lies outside the map."));
    return;
  }
  PageCall("deletecodeLatLng");
  if (!FGeocoder->Configured()) {
    AddressText->clear();
    SetLocationStatus(TGeocoder::NotConfiguredText());
    return;
  }
  SetLocationStatus(QString());
  // The position is captured by value, so the answer is placed where it was asked for even if the
  // boxes have been edited meanwhile.
  FGeocoder->Reverse(lat, lng, [this, lat, lng](const TGeocoder::TAnswer &answer) {
    GeocodingNotice(answer);
    if (!answer.ok) {
      SetLocationStatus(answer.error);
      return;
    }
    AddressText->setText(answer.address);
    PageCall("codeLatLng", {lat, lng, answer.address});
  });
}

// Earlier results are cleared first, so an empty query or a failed search leaves no old places to
// choose from. A place found reaches the map through GoToPlace.
void TMapToolsForm::ButtonGotoAddressClick() {
  PageCall("deleteMarkersAddress");
  AddressResultsList->clear();
  AddressResultsList->hide();
  FSearchPlaces = {};
  const QString query = AddressQuery(MemoAddress->toPlainText());
  if (query.isEmpty()) return;
  if (!FGeocoder->Configured()) {
    SetLocationStatus(TGeocoder::NotConfiguredText());
    return;
  }
  SetLocationStatus(QString());
  // Holds the latest query: the answer compares its own copy with it, and GoToPlace sends it to
  // the page with the position.
  FSearchText = query;
  FGeocoder->Search(query, [this, query](const TGeocoder::TAnswer &answer) {
    if (query != FSearchText) return;  // a later search replaced this one
    GeocodingNotice(answer);
    if (!answer.ok) {
      SetLocationStatus(answer.error);
      return;
    }
    if (answer.places.empty()) {
      SetLocationStatus(QStringLiteral("No place was found for \"%1\".").arg(query));
      return;
    }
    // List rows and FSearchPlaces are filled and cleared together, so row n is entry n. GoToPlace
    // relies on that and on the order name, latitude, longitude.
    for (const TGeoPlace &p : answer.places) {
      FSearchPlaces.append(QJsonArray{p.name, p.lat, p.lng});
      AddressResultsList->addItem(p.name);
    }
    // One match is used at once; among several the user picks.
    if (answer.places.size() == 1)
      GoToPlace(0);
    else {
      AddressResultsList->show();
      SetLocationStatus(QStringLiteral("%1 places were found; choose one.").arg(answer.places.size()));
    }
  });
}

void TMapToolsForm::GoToPlace(int index) {
  if (index < 0 || index >= FSearchPlaces.size()) return;
  const QJsonArray place = FSearchPlaces[index].toArray();
  PageCall("deleteMarkersAddress");
  AddressText->setText(place[0].toString());
  PageCall("codeAddress", {FSearchText, place[1], place[2]});
}

// --- geofence and POI lists -------------------------------------------------------------------

void TMapToolsForm::draw_geofencesList() {
  // The columns are number, check box, name and id. The hidden id links a row to its entry in
  // GeoFencesDic; the click handler and FirstCheckedKey read it from column 3.
  GeoFenceStringGrid->Reset(4, {"", "", Lang.gprs_labels.geofence, ""});
  GeoFenceStringGrid->HideColumn(3);
  if (!AppSettings.ActiveUser.id.isEmpty())
    for (auto &[id, g] : GeoFencesDic.ToArray()) GeoFenceStringGrid->Table().AddRow(QStringList{"", "", g.name, g.id});
  GeoFenceStringGrid->SortByColumn(2);
  // Rows must be in the grid before they are checked, and checked before the click handler below
  // draws them.
  GeoFenceStringGrid->SetAllChecked(true);
  GeoFenceStringGrid->SetTitleChecked(true);
  GeoFenceStringGrid->Refresh();
  GeoFenceStringGrid->AutoSizeColumns();
  // Drawn at once, whether the page or the list was ready first.
  GeoFenceStringGridClick(0, 0);
}

// Same steps and columns as draw_geofencesList, fed from PoisDic. A change of columns concerns
// both, BuildListPanels and the click handlers.
void TMapToolsForm::draw_PoisList() {
  PoisStringGrid->Reset(4, {"", "", Lang.pois_labels.poiname, ""});
  PoisStringGrid->HideColumn(3);
  if (!AppSettings.ActiveUser.id.isEmpty())
    for (auto &[id, p] : PoisDic.ToArray()) PoisStringGrid->Table().AddRow(QStringList{"", "", p.name, p.id});
  PoisStringGrid->SortByColumn(2);
  PoisStringGrid->SetAllChecked(true);
  PoisStringGrid->SetTitleChecked(true);
  PoisStringGrid->Refresh();
  PoisStringGrid->AutoSizeColumns();
  PoisStringGridClick(0, 0);
}

// Sends all checked fences to the page anew, whichever row was clicked; col and row decide just
// the zoom. A check box click arrives as (1, row) and zooms, while the title check box (1, -1) and
// the redraws from code (0, 0) do not.
void TMapToolsForm::GeoFenceStringGridClick(int col, int row) {
  TStringGrid *g = GeoFenceStringGrid;
  if (g->RowCount() > 0) {
    PageCall("T2deleteGeoFence");
    PageCall("T1deleteGeoFence");
  }
  for (int r = 0; r < g->RowCount(); ++r) {
    if (!g->Checked(r)) continue;
    const TGFObj fence = GeoFencesDic.Value(g->Cell(3, r));
    if (fence.id.isEmpty()) continue;
    PageCall("create_geoFencePolygon", {fence.data, "0"});
    // A click on a data cell (not the title row or the number column) also zooms.
    if (col > 0 && row >= 0) PageCall("ZoomToPolygon", {fence.data});
  }
  // Editing takes one item, so none or two checked rows disable the button.
  GeoFenceEditButton->setEnabled(g->CheckedCount() == 1);
}

void TMapToolsForm::PoisStringGridClick(int, int) {
  TStringGrid *g = PoisStringGrid;
  if (g->RowCount() > 0) PageCall("MarkerPOI.google_DeletePOILocation");
  for (int r = 0; r < g->RowCount(); ++r) {
    if (!g->Checked(r)) continue;
    const TPOIObj poi = PoisDic.Value(g->Cell(3, r));
    const auto lat = ParseLatitude(poi.lat), lng = ParseLongitude(poi.lon);
    if (!lat || !lng) continue;  // a stored position that is not a number is not drawn
    PageCall("MarkerPOI.google_getPOILocation", {*lat, *lng, poi.name, poi.img});
  }
  EditPoiButton->setEnabled(g->CheckedCount() == 1);
}

// Returns the hidden id of the first checked row, or an empty string. Edit is enabled for exactly
// one checked row, so the first is the one meant.
static QString FirstCheckedKey(const TStringGrid *grid) {
  for (int r = 0; r < grid->RowCount(); ++r)
    if (grid->Checked(r)) return grid->Cell(3, r);
  return {};
}

// The editors set the page up for themselves (outline to change, POI placing).
void TMapToolsForm::GeoFenceEdit(TOperationType mode) {
  emit GeoFenceEditorRequested(mode, mode == TOperationType::otEdit ? FirstCheckedKey(GeoFenceStringGrid) : QString());
}

void TMapToolsForm::PoiEdit(TOperationType mode) {
  emit PoiEditorRequested(mode, mode == TOperationType::otEdit ? FirstCheckedKey(PoisStringGrid) : QString());
}

// --- tracking grid ----------------------------------------------------------------------------

void TMapToolsForm::TrackingStringGridClick(int, int row) {
  if (row < 0 || row >= TrackingStringGrid->RowCount()) return;
  const auto lat = ParseLatitude(TrackingStringGrid->Cell(TrackingLatColumn, row));
  const auto lng = ParseLongitude(TrackingStringGrid->Cell(TrackingLngColumn, row));
  if (!lat || !lng) return;
  PageCall("RealTimeSetCenter", {*lat, *lng});
  PageCall("RealTimeZoomTo", {16});
}

void TMapToolsForm::TrackingStringGridDblClick(int, int row) {
  if (row < 0 || row >= TrackingStringGrid->RowCount()) return;
  const auto lat = ParseLatitude(TrackingStringGrid->Cell(TrackingLatColumn, row));
  const auto lng = ParseLongitude(TrackingStringGrid->Cell(TrackingLngColumn, row));
  if (!lat || !lng) return;
  const QString unit = TrackingStringGrid->Cell(TrackingUnitColumn, row);
  // Serves the immediate text and the later answer alike. It holds copies, because the local
  // variables are gone when an answer arrives.
  auto write = [this, row, unit, lat = *lat, lng = *lng](const QString &text) {
    // The answer goes to the row it was asked for, if that row still shows the same vehicle and place.
    TStringGrid *g = TrackingStringGrid;
    // Comparing parsed numbers for equality works here, as an unchanged cell parses to the same
    // value. A cell that no longer parses gives an empty value, which is unequal, and the text is
    // dropped.
    if (row >= g->RowCount() || g->Cell(TrackingUnitColumn, row) != unit ||
        ParseLatitude(g->Cell(TrackingLatColumn, row)) != lat || ParseLongitude(g->Cell(TrackingLngColumn, row)) != lng)
      return;
    g->SetCell(TrackingAddressColumn, row, text);
    g->AutoSizeColumns();
    emit AddressWritten(row, text);
  };
  if (!FGeocoder->Configured()) {
    write(TGeocoder::NotConfiguredText());
    return;
  }
  FGeocoder->Reverse(*lat, *lng, [this, write](const TGeocoder::TAnswer &answer) {
    GeocodingNotice(answer);
    // There is no test of answer.ok: a failed lookup also puts its text into the cell.
    write(AddressOrWhy(answer));
  });
}

}  // namespace vantrel
