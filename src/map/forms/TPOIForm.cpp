/*
 * The dialog edits one POI and keeps the map page in step while it is open. ShowNew and ShowEdit
 * fill the fields and end in Open, which arms the page for a placing click; after that each change
 * of name or picture is sent on by SendPoi. Saving reads the clicked position back from the page,
 * and saving and deleting both go through RunEdit, whose outcome decides whether the lists are
 * reloaded and the dialog hides. Ways out of the dialog run CloseAction so that the map stops
 * taking clicks for a POI.
 */
#include "map/forms/TPOIForm.h"

#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>

#include "options/TAPPlanguages.h"
#include "options/TTranslationRegistry.h"
#include "storage/TListsLoader.h"

namespace vantrel {

TPOIForm::TPOIForm(ITrackingMap &map, QWidget *parent) : TMapItemEditor(map, parent) {
  setObjectName(QStringLiteral("POIForm"));
  FNameLabel = new QLabel(this);
  POINameEdit = new QLineEdit(this);
  POINameEdit->setObjectName(QStringLiteral("POINameEdit"));
  POINameEdit->setMaxLength(100);
  POIDescMemo = new QPlainTextEdit(this);
  POIDescMemo->setObjectName(QStringLiteral("POIDescMemo"));
  POIDescMemo->setMaximumHeight(70);
  POIImagePicker = new QListWidget(this);
  POIImagePicker->setObjectName(QStringLiteral("POIImagePicker"));
  POIImagePicker->setViewMode(QListView::IconMode);
  POIImagePicker->setIconSize(QSize(32, 37));
  POIImagePicker->setMovement(QListView::Static);
  POIImagePicker->setFixedHeight(110);
  // Items are added in number order, so an item's row is its picture number; SendPoi, SaveClick
  // and ShowEdit rely on that.
  for (int i = 0; i < PoiImageCount; ++i) {
    const QString file = QDir(AppSettings.AppPath).filePath(QStringLiteral("images/pois/%1.png").arg(i));
    auto *item = new QListWidgetItem(QIcon(file), QString::number(i), POIImagePicker);
    item->setToolTip(QString::number(i));
  }
  // Chosen before the signals are connected, so building the form sends nothing to the page.
  POIImagePicker->setCurrentRow(0);
  const auto button = [this](const char *name) {
    auto *b = new QPushButton(this);
    b->setObjectName(QLatin1String(name));
    // In a dialog, Enter in the name field would otherwise press an auto-default button.
    b->setAutoDefault(false);
    return b;
  };
  SavePOIButton = button("SavePOIButton");
  ClearPOIButton = button("ClearPOIButton");
  DeletePOIButton = button("DeletePOIButton");
  ClosePOIButton = button("ClosePOIButton");

  auto *layout = new QGridLayout(this);
  layout->addWidget(FNameLabel, 0, 0);
  layout->addWidget(POINameEdit, 0, 1);
  layout->addWidget(POIDescMemo, 1, 0, 1, 2);
  layout->addWidget(POIImagePicker, 2, 0, 1, 2);
  auto *buttons = new QHBoxLayout;
  for (QPushButton *b : {SavePOIButton, ClearPOIButton, DeletePOIButton, ClosePOIButton}) buttons->addWidget(b);
  layout->addLayout(buttons, 3, 0, 1, 2);

  connect(POINameEdit, &QLineEdit::textChanged, this, &TPOIForm::SendPoi);
  connect(POIImagePicker, &QListWidget::currentRowChanged, this, &TPOIForm::SendPoi);
  connect(SavePOIButton, &QPushButton::clicked, this, &TPOIForm::SaveClick);
  connect(ClearPOIButton, &QPushButton::clicked, this, &TPOIForm::ClearAction);
  connect(DeletePOIButton, &QPushButton::clicked, this, &TPOIForm::DeleteClick);
  connect(ClosePOIButton, &QPushButton::clicked, this, [this] {
    CloseAction();
    hide();
  });
  Translation();
  RegisterTranslation(TTranslationSlot::PoiEditor, this, [this] { Translation(); });
}

void TPOIForm::Translation() {
  setWindowTitle(operation == TOperationType::otEdit ? Lang.common_labels._edit : Lang.common_labels._add);
  FNameLabel->setText(Lang.pois_labels.poiname);
  POINameEdit->setAccessibleName(Lang.pois_labels.poiname);
  POIDescMemo->setAccessibleName(QStringLiteral("Description"));
  POIImagePicker->setAccessibleName(QStringLiteral("Picture"));
  const std::pair<QPushButton *, QString> captions[] = {{SavePOIButton, Lang.common_labels._save},
                                                        {ClearPOIButton, Lang.common_labels._clear},
                                                        {DeletePOIButton, Lang.common_labels._delete},
                                                        {ClosePOIButton, Lang.common_labels._close}};
  for (const auto &[b, text] : captions) {
    b->setText(text);
    b->setAccessibleName(text);
  }
}

void TPOIForm::ShowNew() {
  operation = TOperationType::otNew;
  POINewName.clear();
  FId.clear(), FLat.clear(), FLon.clear();
  POINameEdit->clear();
  POIDescMemo->clear();
  POIImagePicker->setCurrentRow(0);
  Open();
}

// Setting the name can fire SendPoi while the picture is still the previous POI's. That does no
// lasting harm, since Open ends with a SendPoi that carries the final name and picture.
void TPOIForm::ShowEdit(const QString &poiId) {
  const TPOIObj poi = PoisDic.Value(poiId);
  operation = TOperationType::otEdit;
  POINewName = poi.name;
  FId = poiId, FLat = poi.lat, FLon = poi.lon;
  POINameEdit->setText(poi.name);
  POIDescMemo->setPlainText(poi.desc);
  bool ok = false;
  const int img = poi.img.toInt(&ok);
  // A picture number that is not a number or is out of range falls back to the first picture: "7"
  // selects row 7, while "abc", "-1" or a number equal to PoiImageCount selects row 0.
  POIImagePicker->setCurrentRow(ok && img >= 0 && img < PoiImageCount ? img : 0);
  Open();
}

void TPOIForm::Open() {
  DeletePOIButton->setVisible(operation == TOperationType::otEdit);
  Translation();
  ClearAction();  // arms placing by a map click
  show();
  raise();
}

void TPOIForm::SendPoi() {
  // The current row is -1 when nothing is selected; the page then gets picture 0.
  FMap.PageCall(QStringLiteral("MarkerPOI.setPOI"),
                {QString::number(std::max(0, POIImagePicker->currentRow())), POINameEdit->text()});
}

// The old marker and click handling are dropped before placing is enabled again, and the name and
// picture follow last so that the next click has them. The text fields are left as they are.
void TPOIForm::ClearAction() {
  FMap.PageCall(QStringLiteral("MarkerPOI.google_deleteMarkersPOI"), {});
  FMap.PageCall(QStringLiteral("MarkerPOI.disable_google"), {});
  FMap.PageCall(QStringLiteral("MarkerPOI.google_EnableMarkerPOI"), {});
  SendPoi();
}

void TPOIForm::CloseAction() {
  FMap.PageCall(QStringLiteral("MarkerPOI.google_deleteMarkersPOI"), {});
  FMap.PageCall(QStringLiteral("MarkerPOI.disable_google"), {});
}

// Closing by the window frame comes through here, whereas the Close button only hides the dialog
// and so calls CloseAction itself.
void TPOIForm::closeEvent(QCloseEvent *event) {
  CloseAction();
  QDialog::closeEvent(event);
}

void TPOIForm::SaveClick() {
  if (POINameEdit->text().trimmed().isEmpty()) return;
  // A new click places the POI; without one an edited POI keeps its position.
  QString lat = FMap.PageValue(QStringLiteral("poilat")), lon = FMap.PageValue(QStringLiteral("poilng"));
  // Latitude and longitude are replaced as a pair: if the page gives 51.5 but no longitude, both
  // come from the stored position, so halves of two places are not mixed.
  if (lat.isEmpty() || lon.isEmpty()) lat = FLat, lon = FLon;
  if (lat.isEmpty() || lon.isEmpty()) return;  // no position yet
  // The fields are copied here and the edit works on the copy, not on the widgets. An empty FId
  // goes with a new POI.
  const TPoiValues values{FId, POINameEdit->text(), lat, lon, QString::number(std::max(0, POIImagePicker->currentRow())),
                          POIDescMemo->toPlainText()};
  RunEdit([values](TMapItemStore &store) { return store.SavePoi(values); },
          [this](const TEditOutcome &o) {
            // After a failed edit the dialog stays open with what the user typed, and the marker
            // stays on the map.
            if (!o.Done) return;
            ListsNotifier().get_Lists(TModules::mPois);
            CloseAction();  // a saved POI releases map clicks
            hide();
          });
}

void TPOIForm::DeleteClick() {
  // A new POI has no id yet, so there is nothing stored to delete.
  if (FId.isEmpty()) return;
  RunEdit([id = FId](TMapItemStore &store) { return store.DeletePoi(id); },
          [this](const TEditOutcome &o) {
            if (!o.Done) return;
            ListsNotifier().get_Lists(TModules::mPois);
            CloseAction();
            hide();
          });
}

}  // namespace vantrel
