#pragma once
// Windows that show texts from Lang register their Translation here; a
// language change re-captions them all through TranslationAll.
#include <QObject>
#include <Qt>
#include <functional>

namespace vantrel {

// The order in which TranslationAll re-captions the windows.
enum class TTranslationSlot {
  MainWindow,
  SearchWindow,
  MapWindow,
  UpdateWindow,
  OptionsWindow,
  SyncWindow,
  TrackingReplay,
  GeoFenceEditor,
  PoiEditor,
  LiveTracking,
  DetailsWindow,
  AccountDialog,
  DownloadWindow,
};

// Registers owner's Translation (copies texts from Lang onto its controls). The
// entry goes away with owner; registering the same owner again replaces it.
void RegisterTranslation(TTranslationSlot slot, QObject *owner, std::function<void()> translation);
void UnregisterTranslation(QObject *owner);

// The reading direction of the loaded language (AppSettings.RightToLeft).
Qt::LayoutDirection LanguageDirection();

// Applies the reading direction to the application (every window that does not
// set its own follows it), then calls each registered Translation in slot
// order (registration order within a slot).
void TranslationAll();

}  // namespace vantrel
