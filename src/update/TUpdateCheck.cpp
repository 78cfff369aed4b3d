/*
 * Asks the update server for its version text and reports whether it is newer than the installed
 * one. Start validates both inputs and sends the request; OnFinished judges the answer, and Done
 * ends the check. Done releases the reply and the busy flag through Abort before it emits
 * Finished, so a slot may start the next check at once. CleanUpdateUrl also serves the package
 * download, so both accept the same addresses.
 */
#include "update/TUpdateCheck.h"

#include <QNetworkReply>
#include <QUrl>

namespace vantrel {

namespace {
// info.txt holds a few characters; more means something else answered.
constexpr qint64 MaxVersionBody = 1024;

TUpdateCheckResult Failed(const QString &why) {
  TUpdateCheckResult r;
  r.error = why;
  return r;
}
}  // namespace

QString CleanUpdateUrl(const QString &url, QString *why) {
  // Trailing slashes go so that callers can append "/..." without doubling it.
  QString base = url.trimmed();
  while (base.endsWith('/')) base.chop(1);
  const QUrl parsed(base, QUrl::StrictMode);
  // Tested ahead of the general check, so a missing setting gets its own message and not one about
  // a bad address.
  if (base.isEmpty()) {
    if (why) *why = QStringLiteral("no update address is configured ([update] URL in settings.ini)");
    return {};
  }
  if (!parsed.isValid() || (parsed.scheme() != "http" && parsed.scheme() != "https") || parsed.host().isEmpty()) {
    if (why) *why = QStringLiteral("the update address is not an http(s) address: %1").arg(base);
    return {};
  }
  return base;
}

TUpdateCheck::TUpdateCheck(QObject *parent) : QObject(parent) {
  FTimer.setSingleShot(true);
  connect(&FTimer, &QTimer::timeout, this, [this] {
    Done(Failed(QStringLiteral("the update server did not answer within %1 s").arg(FTimeoutMs / 1000.0)));
  });
}

TUpdateCheck::~TUpdateCheck() {
  Abort();
}

bool TUpdateCheck::Start(const QString &baseUrl, const QString &installedText) {
  if (FBusy) return false;
  FBusy = true;
  QString why;
  const QString base = CleanUpdateUrl(baseUrl, &why);
  const std::optional<TVersion> installed = ParseVersionText(installedText);
  if (base.isEmpty() || !installed) {
    // An unknown installed version replaces the reason from CleanUpdateUrl when both inputs are
    // bad.
    if (!installed) why = QStringLiteral("the installed version is unknown (\"%1\")").arg(installedText);
    // Reported after returning, as every other outcome is.
    QMetaObject::invokeMethod(
        this, [this, why] { Done(Failed(why)); }, Qt::QueuedConnection);
    return true;
  }
  FInstalled = *installed;
  QNetworkRequest request(QUrl(base + QStringLiteral("/info.txt")));
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  FReply = FNet.get(request);
  connect(FReply, &QNetworkReply::finished, this, &TUpdateCheck::OnFinished);
  // Ends the check as soon as more than 1024 bytes have arrived; smaller amounts restart the
  // timer, which therefore measures silence.
  connect(FReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
    if (received > MaxVersionBody)
      Done(Failed(QStringLiteral("the update server sent no version text")));
    else
      FTimer.start(FTimeoutMs);
  });
  FTimer.start(FTimeoutMs);
  return true;
}

void TUpdateCheck::Abort() {
  FBusy = false;
  FTimer.stop();
  if (QNetworkReply *reply = FReply) {
    // abort() emits finished at once, so the reply is forgotten and disconnected first, or
    // OnFinished would run for a check that has ended.
    FReply = nullptr;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
  }
}

void TUpdateCheck::Done(TUpdateCheckResult result) {
  Abort();
  emit Finished(result);
}

void TUpdateCheck::OnFinished() {
  QNetworkReply *reply = FReply;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Only an error without an HTTP status is reported as a network error. An answer such as 404
  // also sets error(), but falls through to the message that names the status.
  if (reply->error() != QNetworkReply::NoError && status == 0) return Done(Failed(reply->errorString()));
  if (status != 200) return Done(Failed(QStringLiteral("the update server answered status %1").arg(status)));
  const QByteArray body = reply->read(MaxVersionBody + 1);
  const std::optional<TVersion> server = ParseVersionText(body);
  if (!server) {
    // At most 40 bytes of the answer are quoted, with line breaks folded to spaces, so a whole
    // error page cannot fill the message.
    const QString shown = QString::fromUtf8(body.left(40)).simplified();
    return Done(Failed(QStringLiteral("the update server sent no valid version (\"%1\")").arg(shown)));
  }
  TUpdateCheckResult r;
  r.ok = true;
  r.server = *server;
  r.installed = FInstalled;
  r.newer = IsNewerVersion(*server, FInstalled);
  Done(r);
}

}  // namespace vantrel
