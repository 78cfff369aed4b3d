/*
 * Runs the geofence editor: it puts a polygon on the map page, asks the page for its outline and
 * saves or deletes the geofence through the base class. ShowNew and ShowEdit set the operation and
 * id first, since Open builds the title and the Delete button from them. Saving passes through two
 * asynchronous steps, the page's answer and then the store's edit on another thread, and the
 * window closes only when the edit succeeded.
 */
#include "map/forms/TGeoFenceForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "options/TAPPlanguages.h"
#include "options/TTranslationRegistry.h"
#include "storage/TListsLoader.h"

namespace vantrel {

TGeoFenceForm::TGeoFenceForm(ITrackingMap &map, QWidget *parent) : TMapItemEditor(map, parent) {
  setObjectName(QStringLiteral("GeoFenceForm"));
  FNameLabel = new QLabel(this);
  GeoFenceNameEdit = new QLineEdit(this);
  GeoFenceNameEdit->setObjectName(QStringLiteral("GeoFenceNameEdit"));
  GeoFenceNameEdit->setMaxLength(100);
  const auto button = [this](const char *name) {
    auto *b = new QPushButton(this);
    b->setObjectName(QLatin1String(name));
    // In a dialog, Enter in the name field would otherwise click an auto-default button.
    b->setAutoDefault(false);
    return b;
  };
  SaveGeoFenceButton = button("SaveGeoFenceButton");
  ClearGeoFenceButton = button("ClearGeoFenceButton");
  DeleteGeoFenceButton = button("DeleteGeoFenceButton");
  CloseButton = button("CloseButton");
  auto *name = new QHBoxLayout;
  name->addWidget(FNameLabel);
  name->addWidget(GeoFenceNameEdit, 1);
  auto *buttons = new QHBoxLayout;
  for (QPushButton *b : {SaveGeoFenceButton, ClearGeoFenceButton, DeleteGeoFenceButton, CloseButton})
    buttons->addWidget(b);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(name);
  layout->addLayout(buttons);

  connect(SaveGeoFenceButton, &QPushButton::clicked, this, &TGeoFenceForm::SaveClick);
  connect(ClearGeoFenceButton, &QPushButton::clicked, this, &TGeoFenceForm::ClearAction);
  connect(DeleteGeoFenceButton, &QPushButton::clicked, this, &TGeoFenceForm::DeleteClick);
  connect(CloseButton, &QPushButton::clicked, this, [this] {
    // hide() sends no close event, so the drawing is removed here and not by closeEvent.
    CloseAction();
    hide();
  });
  Translation();
  RegisterTranslation(TTranslationSlot::GeoFenceEditor, this, [this] { Translation(); });
}

void TGeoFenceForm::Translation() {
  setWindowTitle(operation == TOperationType::otEdit ? Lang.common_labels._edit : Lang.common_labels._add);
  FNameLabel->setText(Lang.gprs_labels.geofence);
  GeoFenceNameEdit->setAccessibleName(Lang.gprs_labels.geofence);
  const std::pair<QPushButton *, QString> captions[] = {{SaveGeoFenceButton, Lang.common_labels._save},
                                                        {ClearGeoFenceButton, Lang.common_labels._clear},
                                                        {DeleteGeoFenceButton, Lang.common_labels._delete},
                                                        {CloseButton, Lang.common_labels._close}};
  for (const auto &[b, text] : captions) {
    b->setText(text);
    b->setAccessibleName(text);
  }
}

void TGeoFenceForm::ShowNew() {
  operation = TOperationType::otNew;
  GeoNewName.clear();
  // An empty id marks a geofence not stored yet; DeleteClick does nothing for it.
  FId.clear();
  GeoFenceNameEdit->clear();
  Open();
  ClearAction();
}

void TGeoFenceForm::ShowEdit(const QString &geofenceId) {
  const TGFObj g = GeoFencesDic.Value(geofenceId);
  operation = TOperationType::otEdit;
  GeoNewName = g.name;
  FId = geofenceId;
  GeoFenceNameEdit->setText(g.name);
  Open();
  // Removes an earlier drawing before this outline is sent; the other order would delete the new
  // one.
  CloseAction();
  FMap.PageCall(QStringLiteral("create_geoFencePolygon"), {g.data, QStringLiteral("1")});
}

void TGeoFenceForm::Open() {
  DeleteGeoFenceButton->setVisible(operation == TOperationType::otEdit);
  Translation();
  show();
  raise();
}

void TGeoFenceForm::ClearAction() {
  // Old shapes go before the page starts a new polygon, so only one is on the map.
  CloseAction();
  FMap.PageCall(QStringLiteral("geoFencePolygon"), {});
}

void TGeoFenceForm::CloseAction() {
  FMap.PageCall(QStringLiteral("T2deleteGeoFence"), {});
  FMap.PageCall(QStringLiteral("T1deleteGeoFence"), {});
  FMap.PageCall(QStringLiteral("DisableClick"), {});
}

void TGeoFenceForm::closeEvent(QCloseEvent *event) {
  CloseAction();
  QDialog::closeEvent(event);
}

void TGeoFenceForm::SaveClick() {
  // A name of spaces counts as empty, and a running edit blocks a second save before the page is
  // asked.
  if (GeoFenceNameEdit->text().trimmed().isEmpty() || Busy()) return;
  FMap.AskPageValue(QStringLiteral("GetGeoFenceData"), QStringLiteral("geodata"), [this](const QString &data) {
    if (data.isEmpty()) return;  // nothing drawn
    // The id, name and outline are copied here, on the user-interface thread; the edit runs on a
    // worker thread, which may not read widgets.
    const TGeofenceValues values{FId, GeoFenceNameEdit->text(), data};
    RunEdit([values](TMapItemStore &store) { return store.SaveGeofence(values); },
            [this](const TEditOutcome &o) {
              // After a failure the name and drawing stay, so the user can try again; the base
              // class has already shown the message.
              if (!o.Done) return;
              ListsNotifier().get_Lists(TModules::mGeoFences);
              CloseAction();
              hide();
            });
  });
}

void TGeoFenceForm::DeleteClick() {
  if (FId.isEmpty()) return;
  RunEdit([id = FId](TMapItemStore &store) { return store.DeleteGeofence(id); },
          [this](const TEditOutcome &o) {
            if (!o.Done) return;
            // The lists are asked for again only after the store reports the deletion done.
            ListsNotifier().get_Lists(TModules::mGeoFences);
            ClearAction();  // ready to draw the next one
            hide();
          });
}

}  // namespace vantrel
