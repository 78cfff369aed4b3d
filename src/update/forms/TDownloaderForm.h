#pragma once
// The download window: the package's path, size received, speed and
// percentage of a running download; Close (or closing the window) cancels it.
// A verified package is handed to [update] InstallCommand and
// PackageHandedOver tells the program to end; a failure is shown in a message.
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include "update/TPackageDownload.h"
#include "update/TTransferMeter.h"

class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;

namespace vantrel {

class TDownloaderForm : public QDialog {
  Q_OBJECT
 public:
  explicit TDownloaderForm(QWidget *parent = nullptr);

  // Shows the window and starts the download of version from baseUrl.
  void Download(const QString &baseUrl, const TVersion &version);
  bool Downloading() const { return FDownload.Running(); }
  void Translation();

  QLabel *FileNameLabel, *SizeReceivedLabel, *SizeReceived, *SpeedDownloadLabel, *SpeedDownload;
  QProgressBar *DownloadProgressBar;
  QPushButton *CloseButton;
  // The last failure message shown (null when none).
  QPointer<QMessageBox> ErrorBox;

 signals:
  // The verified package went to the install command: the program ends.
  void PackageHandedOver(const QString &path);

 protected:
  // Close, Escape and the window's close box all cancel the download.
  void reject() override;

 private:
  void OnStarted(const QString &path, qint64 total);
  void OnProgress(qint64 received, qint64 total);
  void OnFinished(bool ok, const QString &path, const QString &error);
  void ShowError(const QString &text);
  TPackageDownload FDownload;
  TTransferMeter FMeter;
  QElapsedTimer FClock;
};

}  // namespace vantrel
