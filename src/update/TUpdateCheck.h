#pragma once
// One update check: GET <base>/info.txt, clean and validate the version text,
// compare it with the installed version. Asynchronous, with a timeout; one
// check at a time.
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "update/TVersionText.h"

namespace vantrel {

struct TUpdateCheckResult {
  bool ok = false;
  QString error;    // why the check failed (ok false)
  TVersion server;  // the cleaned server version (ok true)
  TVersion installed;
  bool newer = false;  // server > installed
};

class TUpdateCheck : public QObject {
  Q_OBJECT
 public:
  explicit TUpdateCheck(QObject *parent = nullptr);
  ~TUpdateCheck() override;
  // Milliseconds without any data before the check gives up (default 20 s).
  void SetTimeout(int ms) { FTimeoutMs = ms; }
  // Starts a check of baseUrl against installedText. False when one is
  // already running (nothing started). A bad address or installed version
  // ends the check at once, reported through Finished.
  bool Start(const QString &baseUrl, const QString &installedText);
  bool Running() const { return FBusy; }
  // Ends a running check without a Finished signal.
  void Abort();

 signals:
  void Finished(const vantrel::TUpdateCheckResult &result);

 private:
  void Done(TUpdateCheckResult result);
  void OnFinished();
  QNetworkAccessManager FNet;
  QPointer<QNetworkReply> FReply;
  QTimer FTimer;
  int FTimeoutMs = 20000;
  bool FBusy = false;  // from Start until Finished (also while a refusal waits to be reported)
  TVersion FInstalled;
};

// The update base address: trimmed, without trailing "/"; empty when it is
// not an http(s) address. why receives the reason then.
QString CleanUpdateUrl(const QString &url, QString *why);

}  // namespace vantrel
