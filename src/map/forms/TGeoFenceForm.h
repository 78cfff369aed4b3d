#pragma once
// The geofence editor: a name for the polygon drawn on the map. Saves and
// deletes through TMapItemStore; the trackers a geofence applies to stay.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "map/forms/TMapItemEditor.h"

namespace vantrel {

class TGeoFenceForm : public TMapItemEditor {
  Q_OBJECT
 public:
  TGeoFenceForm(ITrackingMap &map, QWidget *parent = nullptr);
  void ShowNew();
  // Edits a geofence of GeoFencesDic: its outline is put on the map to change.
  void ShowEdit(const QString &geofenceId);
  void Translation();

  TOperationType operation = TOperationType::otNew;
  QString GeoNewName;  // name of the geofence being edited
  QLineEdit *GeoFenceNameEdit;
  QPushButton *SaveGeoFenceButton, *ClearGeoFenceButton, *DeleteGeoFenceButton, *CloseButton;

 protected:
  void closeEvent(QCloseEvent *event) override;

 private:
  void ClearAction();  // removes the drawing and starts a new polygon
  void CloseAction();  // removes the drawing and releases map clicks
  void SaveClick();
  void DeleteClick();
  void Open();

  QLabel *FNameLabel;
  QString FId;
};

}  // namespace vantrel
