#pragma once
// The update window: the installed version, the result of a check, and
// Download when a newer version exists. Showing it runs a check (a manual
// one: a failure is shown); CheckAutomatically runs one without the window,
// which appears only when a newer version is found (a failure stays silent).
#include <QDialog>

#include "update/TUpdateCheck.h"

class QLabel;
class QPushButton;

namespace vantrel {

class TDownloaderForm;

class TUpdaterForm : public QDialog {
  Q_OBJECT
 public:
  TUpdaterForm(TDownloaderForm *downloader, QWidget *parent = nullptr);

  // One check (LastCheck written first). manual: a failure is shown.
  // Ignored while a check runs.
  void Checking(bool manual);
  void CheckAutomatically() { Checking(false); }
  bool CheckRunning() const { return FCheck.Running(); }
  void Translation();

  QLabel *lblCurrentVersion, *lblVersao;
  QPushButton *DownloadBtn;
  TVersion NewVer;

 signals:
  // A check has ended (its result is on the window).
  void CheckDone(bool ok);

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  void OnCheckFinished(const TUpdateCheckResult &r);
  void DownloadBtnClick();
  TUpdateCheck FCheck;
  TDownloaderForm *FDownloader;
  bool FManual = false;
  bool FShownByCheck = false;
  QString FBaseUrl;
};

}  // namespace vantrel
