#pragma once
// The POI editor: name, description and one of 21 pictures; the position is
// where the user clicks the map. Saves and deletes through TMapItemStore.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "map/forms/TMapItemEditor.h"

namespace vantrel {

class TPOIForm : public TMapItemEditor {
  Q_OBJECT
 public:
  TPOIForm(ITrackingMap &map, QWidget *parent = nullptr);
  void ShowNew();
  // Edits a POI of PoisDic: its name, picture, description and position are loaded.
  void ShowEdit(const QString &poiId);
  void Translation();

  TOperationType operation = TOperationType::otNew;
  QString POINewName;  // name of the POI being edited
  QLineEdit *POINameEdit;
  QPlainTextEdit *POIDescMemo;
  QListWidget *POIImagePicker;
  QPushButton *SavePOIButton, *ClearPOIButton, *DeletePOIButton, *ClosePOIButton;

 protected:
  void closeEvent(QCloseEvent *event) override;

 private:
  void SendPoi();      // the name and picture the next map click uses
  void ClearAction();  // removes the placed marker and arms placing again
  void CloseAction();  // removes the marker and releases map clicks
  void SaveClick();
  void DeleteClick();
  void Open();

  QLabel *FNameLabel;
  QString FId, FLat, FLon;  // the edited POI's id and stored position
};

}  // namespace vantrel
