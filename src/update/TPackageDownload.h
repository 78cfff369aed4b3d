#pragma once
// Download of an announced package, verified before anyone sees it:
// <base>/<version>/64/<package file> streamed into a fresh temporary folder
// while it is hashed, then accepted only when the status was 200, the bytes
// received equal Content-Length, the SHA-256 equals the served digest
// (<file>.sha256) and dpkg-deb shows our package name, the announced version
// and this architecture. Any failure or a cancel removes the folder.
// Asynchronous, one transfer at a time, with an inactivity timeout.
#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "update/TVersionText.h"

namespace vantrel {

class TPackageDownload : public QObject {
  Q_OBJECT
 public:
  explicit TPackageDownload(QObject *parent = nullptr);
  ~TPackageDownload() override;
  // Milliseconds without any data before the transfer gives up (default 30 s).
  void SetTimeout(int ms) { FTimeoutMs = ms; }
  // Starts the transfer; the temporary folder is made under parentFolder
  // (empty: the system's temp folder). False when one is already running.
  bool Start(const QString &baseUrl, const TVersion &version, const QString &parentFolder = {});
  bool Running() const { return FRunning; }
  // Stops a running transfer; Finished reports it as cancelled.
  void Cancel();
  // The address of the package for a version (base cleaned as for the check).
  static QString PackageUrl(const QString &baseUrl, const TVersion &version);

 signals:
  // The package is being received into filePath; total bytes from Content-Length.
  void Started(const QString &filePath, qint64 total);
  void Progress(qint64 received, qint64 total);
  // ok: filePath is the verified package; its temporary folder is left in
  // place for the caller. Otherwise error says why (cancelled: "cancelled")
  // and the folder is gone.
  void Finished(bool ok, const QString &filePath, const QString &error);

 private:
  void GetDigest();
  void OnDigestFinished();
  void GetPackage();
  bool CheckHeaders();
  void OnPackageData();
  void OnPackageFinished();
  void CheckPackageFields();
  void Fail(const QString &error);
  void DropReply();

  QNetworkAccessManager FNet;
  QPointer<QNetworkReply> FReply;
  QTimer FTimer;
  int FTimeoutMs = 30000;
  bool FRunning = false;
  bool FHeadersChecked = false;
  QString FUrl;
  TVersion FVersion;
  std::unique_ptr<QTemporaryDir> FDir;
  QFile FFile;
  QCryptographicHash FHash{QCryptographicHash::Sha256};
  QByteArray FExpectedDigest;  // lower-case hex
  qint64 FTotal = 0;
  qint64 FReceived = 0;
  QProcess *FFields = nullptr;
};

}  // namespace vantrel
