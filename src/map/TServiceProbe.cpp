/*
 * Asks a map or address service with a GET and sorts the outcome into a failure kind that can be
 * shown in the user's language. Probe sends the request and, when the reply finishes, passes
 * ReplyFailure's reading to the callback; ServiceNotice words such a failure through FailureCause.
 * IsTileOfTemplate needs no network and only compares addresses.
 */
#include "map/TServiceProbe.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace vantrel {

QNetworkRequest ServiceRequest(const QUrl &url, int timeoutMs) {
  QNetworkRequest request(url);
  // Counts time without any bytes moving, not the total duration, so a slow but steady answer is
  // not cut off.
  request.setTransferTimeout(timeoutMs);
  request.setHeader(QNetworkRequest::UserAgentHeader, "Vantrel/" VANTREL_VERSION);
  return request;
}

TServiceFailure ReplyFailure(const QNetworkReply &reply) {
  // Reads as 0 when no HTTP status arrived, which is how the checks below tell a dead connection
  // from a server's refusal.
  const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // The transfer timeout aborts the reply, which then reads as cancelled.
  if (reply.error() == QNetworkReply::OperationCanceledError || reply.error() == QNetworkReply::TimeoutError)
    return {TServiceFailure::sfTimeout, {}};
  if (reply.error() != QNetworkReply::NoError && status == 0)
    return {TServiceFailure::sfUnreachable, reply.errorString()};
  // Qt also reports a 404 as an error, but its status is not 0, so it passes the check above and
  // ends here with detail "404".
  if (status >= 400) return {TServiceFailure::sfStatus, QString::number(status)};
  return {};
}

QString FailureCause(const TServiceFailure &failure, const TLangText &lang) {
  switch (failure.kind) {
    case TServiceFailure::sfUnreachable:
      return failure.detail;
    case TServiceFailure::sfTimeout:
      return lang(u"maps_labels", u"servicetimeout");
    case TServiceFailure::sfStatus:
      // The translated text carries "%s" where the number goes; without it the text is shown as it
      // stands.
      return lang(u"maps_labels", u"servicestatus").replace(QLatin1String("%s"), failure.detail);
    case TServiceFailure::sfNone:
      break;
  }
  return {};
}

QString ServiceNotice(const QString &headline, const QString &address, const TServiceFailure &failure,
                      const TLangText &lang) {
  return headline + u'\n' + address + u'\n' + FailureCause(failure, lang);
}

bool IsTileOfTemplate(const QUrl &tile, const QString &tileTemplate) {
  // The template's placeholders are not part of its host ("{s}.tile.example" aside).
  const QUrl base(QString(tileTemplate).replace(QLatin1String("{s}"), QLatin1String("a")));
  if (!tile.isValid() || !base.isValid() || base.host().isEmpty()) return false;
  const QString scheme = tile.scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
  // With "{s}" in the template the first host label is ignored: "b.tile.example" matches the base
  // "a.tile.example" because both leave "tile.example". Without it the whole host must match.
  const bool sameHost = tile.host().compare(base.host(), Qt::CaseInsensitive) == 0 ||
                        (tileTemplate.contains(QLatin1String("{s}")) &&
                         tile.host().section(u'.', 1).compare(base.host().section(u'.', 1), Qt::CaseInsensitive) == 0);
  // −1 stands for a port that is not written, so ports are compared as written in the two
  // addresses.
  return scheme == base.scheme().toLower() && sameHost && tile.port(-1) == base.port(-1);
}

TServiceProbe::TServiceProbe(QObject *parent) : QObject(parent), FNet(new QNetworkAccessManager(this)) {}

void TServiceProbe::Probe(const QUrl &url, std::function<void(const TServiceFailure &)> done) {
  QNetworkReply *reply = FNet->get(ServiceRequest(url, FTimeout));
  // Using this as context drops the callback if the probe is destroyed first. Each call has its
  // own reply, so several probes may run at once.
  connect(reply, &QNetworkReply::finished, this, [reply, done] {
    // The reply is still emitting its signal, so it is deleted later from the event loop and stays
    // readable for the next line.
    reply->deleteLater();
    done(ReplyFailure(*reply));
  });
}

}  // namespace vantrel
