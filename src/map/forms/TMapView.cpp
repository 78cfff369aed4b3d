/*
 * The view wires a web page to its page host in both directions. The host is put on a web channel
 * as "host" so that the page's scripts can reach it, and the host's RunScript is pointed at the
 * page so that the host can run scripts there. Console messages and load starts go to the host as
 * well. The wiring is done in the constructor before an address is loaded, and the destructor
 * takes RunScript away again.
 */
#include "map/forms/TMapView.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "map/TMapPageHost.h"

namespace vantrel {

namespace {

class TMapWebPage : public QWebEnginePage {
 public:
  TMapWebPage(TMapPageHost *host, QObject *parent) : QWebEnginePage(parent), FHost(host) {}

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                const QString &source) override {
    FHost->ConsoleMessage(level == ErrorMessageLevel, message, line, source);
  }

 private:
  TMapPageHost *FHost;
};

// The channel's page side, from Qt's own resources, put in before the page's scripts run.
QWebEngineScript ChannelScript() {
  QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  file.open(QIODevice::ReadOnly);
  QWebEngineScript script;
  script.setName(QStringLiteral("qwebchannel"));
  script.setSourceCode(QString::fromUtf8(file.readAll()));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  return script;
}

}  // namespace

TMapView::TMapView(TMapPageHost *host, QWidget *parent) : QWebEngineView(parent), FHost(host) {
  auto *page = new TMapWebPage(host, this);
  // Tiles come from the configured address while the page is a local file.
  page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
  page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
  page->scripts().insert(ChannelScript());
  auto *channel = new QWebChannel(page);
  channel->registerObject(QStringLiteral("host"), host);
  page->setWebChannel(channel);
  setPage(page);
  // The lambda holds the bare page pointer, which is good only while this view lives; the
  // destructor therefore clears it.
  host->RunScript = [page](const QString &script) { page->runJavaScript(script); };
  connect(page, &QWebEnginePage::loadStarted, host, [host] { host->PageLoading(); });
  setAccessibleName(QStringLiteral("Map"));
}

TMapView::~TMapView() {
  // The pointer is guarded because the host may be destroyed first, in which case there is nothing
  // to unhook.
  if (FHost) FHost->RunScript = nullptr;
}

void TMapView::LoadPage(const QUrl &url) {
  // The host is told before the load begins, so a call made right after this one is already
  // treated as made to a loading page.
  FHost->PageLoading();
  load(url);
}

void TMapView::ReloadPage() {
  FHost->PageLoading();
  reload();
}

QImage TMapView::Picture() {
  return grab().toImage();
}

}  // namespace vantrel
