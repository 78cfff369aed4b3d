#pragma once
// The web view that shows the map page. It runs what the page host hands it,
// puts the host on the page's web channel, and passes the page's console
// messages to the host (errors are logged there).
#include <QPointer>
#include <QWebEngineView>

namespace vantrel {

class TMapPageHost;

class TMapView : public QWebEngineView {
  Q_OBJECT
 public:
  TMapView(TMapPageHost *host, QWidget *parent = nullptr);
  ~TMapView() override;

  // Loads the page; every (re)load makes the host queue calls until the page is ready.
  void LoadPage(const QUrl &url);
  void ReloadPage();
  // The view as a picture, as it is on screen.
  QImage Picture();

 private:
  QPointer<TMapPageHost> FHost;
};

}  // namespace vantrel
