#pragma once
// The map window. It is never shown itself: its browser panel (the map above
// the tracking grid) goes into the main window's map tab and its other panels
// (geofences, POIs, drawing, location, map options, map columns) into the map
// page's drop-downs. Every call into the page goes through the page host.
#include <QJsonArray>
#include <QWidget>
#include <set>

#include "map/TGeocoder.h"
#include "map/TrackingMap.h"
#include "storage/SharedModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;

namespace vantrel {

class TMainForm;
class TMapPageHost;
class TMapView;
class TServiceProbe;
class TStringGrid;

class TMapToolsForm : public QWidget, public ITrackingMap {
  Q_OBJECT
 public:
  // browser false: no web view (the page host is then driven by its owner).
  explicit TMapToolsForm(QWidget *parent = nullptr, bool browser = true);

  // Lends the panels to the main window's drop-downs and puts the browser panel in its map tab.
  void Attach(TMainForm *main);

  TMapPageHost *Host() const { return FHost; }
  TGeocoder *Geocoder() const { return FGeocoder; }
  TMapView *View() const { return FView; }
  // A page call; a call the host refuses is logged and skipped, as a failed statement ends nothing else.
  void PageCall(const QString &function, const QJsonArray &args = {}) override;

  // --- what live tracking, replay and the editors use (ITrackingMap) ------------------------
  QString PageValue(const QString &field) const override;
  void SendReplayPath(TReplayPathReader reader, const QString &colour) override;
  void AskPageValue(const QString &function, const QString &field,
                    std::function<void(const QString &value)> answer) override;
  int TrackingRowCount() const override;
  QString TrackingCell(int col, int row) const override;
  int WriteTrackingRow(int row, const TTrackingCells &cells) override;
  bool TrackingRowFollowed(int row) const override;
  void RemoveTrackingRow(int row) override;
  void ResetTrackingGrid() override;
  void ClearMap() override;
  std::vector<TGFObj> CheckedGeofences() const override;

  // --- operations -------------------------------------------------------------------------
  void Translation();
  void columnsReset();
  void GridReset();
  void ApplySettingsBtnClick();
  void DrawingToolsComboBoxChange();
  void ShowButtonClick();
  void HideButtonClick();
  void DeleteButtonClick();
  void InfoButtonClick();
  void GetAreaButtonClick();
  void GeocodingBtnClick();
  void ButtonGotoAddressClick();
  void GoToPlace(int index);  // one of the places the last search found
  void RefreshButtonClick();
  void SaveMapButtonClick();
  bool SaveMapTo(const QString &file, QString *error = nullptr);
  void ClearButtonClick();
  void draw_geofencesList();
  void draw_PoisList();
  void GeoFenceStringGridClick(int col, int row);
  void PoisStringGridClick(int col, int row);
  void TrackingStringGridClick(int col, int row);
  void TrackingStringGridDblClick(int col, int row);

  // --- for other windows ----------------------------------------------------------------------
  // Marks the position on the map with its address once the lookup answers
  // (with no text when it fails, the map area then saying why).
  void ShowLocation(double lat, double lng);
  // The address of a position, or why there is none, as text for a message.
  void AddressOf(double lat, double lng, std::function<void(const QString &text)> done);

  // --- panels and controls -----------------------------------------------------------------
  QWidget *BrowserPanel, *MapPanel, *TrackingGridPanel;
  QSplitter *AdvSplitter1;
  TStringGrid *TrackingStringGrid;
  QWidget *GeoFencesPanel, *PoisPanel, *DrawingPanel, *LocationPanel, *MapOptionsPanel, *MapColumnsPanel;
  QPushButton *GeoFenceEditButton, *NewGeoFenceButton, *EditPoiButton, *NewPoiButton;
  QLineEdit *GeofenceSearchEdit, *PoiSearchEdit;
  TStringGrid *GeoFenceStringGrid, *PoisStringGrid;
  QComboBox *DrawingToolsComboBox;
  QPushButton *ShowButton, *HideButton, *DeleteButton, *InfoButton, *GetAreaButton;
  QLineEdit *AreaTxt, *AreaMeter, *AreaFeet, *AreaMile;
  QRadioButton *decRadio, *dmsRadio, *dmRadio;
  QLineEdit *Latitude, *Longitude, *latDtxt, *latMtxt, *latStxt, *longDtxt, *longMtxt, *longStxt, *DLattxt, *MlatTxt,
      *DlongTxt, *MlongTxt, *AddressText;
  QComboBox *LATNStxt, *LongWEtxt;
  QPlainTextEdit *MemoAddress;
  QPushButton *GeocodingBtn, *ButtonGotoAddress;
  QListWidget *AddressResultsList;  // the places of a search with more than one match
  QLabel *LocationStatus;           // what the address tools have to say
  QCheckBox *CheckBoxStreeView, *UICheckBox, *CheckBoxTraffic, *CheckBoxBicycling;
  QPushButton *RefreshButton, *SaveMapButton, *ClearButton;
  QListWidget *ColumnsCheckListBox;
  QPushButton *ApplySettingsBtn;

 signals:
  // The editors of POIs and geofences open on these (new or edit, and the name edited).
  // key: the edited item's id (column 3 of its list), empty for a new one.
  void GeoFenceEditorRequested(vantrel::TOperationType mode, const QString &key);
  void PoiEditorRequested(vantrel::TOperationType mode, const QString &key);
  // A double-clicked row's address arrived (or its lookup failed: the text says why).
  void AddressWritten(int row, const QString &text);

 private:
  void BuildBrowserPanel(bool browser);
  void BuildListPanels();
  void BuildDrawingPanel();
  void BuildLocationPanel();
  void BuildOptionsPanels();
  void ConfigurePage();
  void PageIsReady();
  void ApplyTool(int item, bool runCalls);
  void FieldChanged(const QString &name, const QString &value);
  void GeoFenceEdit(TOperationType mode);
  void PoiEdit(TOperationType mode);
  void SetLocationStatus(const QString &text);
  // The map area says why the map or an address lookup failed.
  void TilesFailed(const QString &tileUrl);
  void GeocodingNotice(const TGeocoder::TAnswer &answer);  // shown on a failure, ended by an answer
  QString GeocodingFailureText(const TGeocoder::TAnswer &answer) const;
  static QString AddressOrWhy(const TGeocoder::TAnswer &answer);
  void FitSplitter();
  bool eventFilter(QObject *watched, QEvent *event) override;
  void RefreshTrackingGridSoon();

  TMapPageHost *FHost;
  TGeocoder *FGeocoder;
  TServiceProbe *FTileProbe;
  QString FTileUrl;           // the tile template the page was configured with
  bool FTileProbing = false;  // one check at a time
  bool FAddressNoticeShown = false;
  TMapView *FView = nullptr;
  TMainForm *FMain = nullptr;
  QList<QLabel *> FLatCaptions, FLngCaptions, FDegreeCaptions, FMinuteCaptions, FSecondCaptions;
  QString FSearchText;       // the address of the last search
  QJsonArray FSearchPlaces;  // its places: [name, lat, lng]
  bool FTrackingRefreshQueued = false;
  bool FTrackingRowsChanged = false;  // since the last redraw
  std::set<int> FTrackingRowsWritten;  // table rows with new values since the last redraw
};

}  // namespace vantrel
