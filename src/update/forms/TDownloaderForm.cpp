/*
 * Shows a running package download and passes the finished file on for installation. Download
 * resets the display and starts FDownload, whose signals then drive the window: OnStarted sets the
 * clock and meter to zero, OnProgress feeds them, and OnFinished hides the window and either hands
 * the package over or shows an error. Closing the window goes through reject, which cancels the
 * transfer first. Translation sets the visible texts again when the language changes.
 */
#include "update/forms/TDownloaderForm.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

#include "Units/FunctionsUnit.h"
#include "options/TAPPlanguages.h"
#include "options/TTranslationRegistry.h"
#include "storage/TSettingsFile.h"
#include "update/TInstallHandOff.h"

namespace vantrel {

TDownloaderForm::TDownloaderForm(QWidget *parent) : QDialog(parent) {
  setObjectName("DownloaderForm");
  setWindowTitle("Downloader");
  setMinimumWidth(460);
  FileNameLabel = new QLabel(this);
  FileNameLabel->setObjectName("FileNameLabel");
  FileNameLabel->setWordWrap(true);
  FileNameLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  SizeReceivedLabel = new QLabel("Size Received", this);
  SizeReceived = new QLabel(this);
  SizeReceived->setObjectName("SizeReceived");
  SpeedDownloadLabel = new QLabel("Download Speed", this);
  SpeedDownload = new QLabel(this);
  SpeedDownload->setObjectName("SpeedDownload");
  DownloadProgressBar = new QProgressBar(this);
  DownloadProgressBar->setObjectName("DownloadProgressBar");
  DownloadProgressBar->setRange(0, 100);
  CloseButton = new QPushButton("Close", this);
  CloseButton->setObjectName("CloseButton");
  for (QLabel *l : {FileNameLabel, SizeReceived, SpeedDownload}) l->setAccessibleName(l->objectName());
  SizeReceived->setAccessibleName(SizeReceivedLabel->text());
  SpeedDownload->setAccessibleName(SpeedDownloadLabel->text());

  auto *grid = new QGridLayout(this);
  grid->addWidget(FileNameLabel, 0, 0, 1, 2);
  grid->addWidget(SizeReceivedLabel, 1, 0);
  grid->addWidget(SizeReceived, 1, 1);
  grid->addWidget(SpeedDownloadLabel, 2, 0);
  grid->addWidget(SpeedDownload, 2, 1);
  grid->addWidget(DownloadProgressBar, 3, 0, 1, 2);
  grid->addWidget(CloseButton, 4, 1, Qt::AlignRight);
  grid->setColumnStretch(1, 1);

  // reject also handles Escape and the window's own close button, so these ways of closing stop
  // the transfer too.
  connect(CloseButton, &QPushButton::clicked, this, &TDownloaderForm::reject);
  connect(&FDownload, &TPackageDownload::Started, this, &TDownloaderForm::OnStarted);
  connect(&FDownload, &TPackageDownload::Progress, this, &TDownloaderForm::OnProgress);
  connect(&FDownload, &TPackageDownload::Finished, this, &TDownloaderForm::OnFinished);
  // A transfer never outlives the program: on exit it stops and its folder goes.
  connect(qApp, &QCoreApplication::aboutToQuit, &FDownload, &TPackageDownload::Cancel);
  RegisterTranslation(TTranslationSlot::DownloadWindow, this, [this] { Translation(); });
  // Called once directly, so the window has its texts in the current language from the beginning.
  Translation();
}

void TDownloaderForm::Translation() {
  const auto &c = Lang.common_labels;
  // The title set in the constructor stays when the language has no text for it.
  if (!c._download.isEmpty()) setWindowTitle(c._download);
  SizeReceivedLabel->setText(c._sizereceived);
  SpeedDownloadLabel->setText(c._downloadspeed);
  CloseButton->setText(c._close);
  CloseButton->setAccessibleName(c._close);
  SizeReceived->setAccessibleName(c._sizereceived);
  SpeedDownload->setAccessibleName(c._downloadspeed);
  DownloadProgressBar->setAccessibleName(c._download);
  setLayoutDirection(LanguageDirection());
}

void TDownloaderForm::Download(const QString &baseUrl, const TVersion &version) {
  // Returns before the labels are touched, so a second request leaves the display of the running
  // transfer alone.
  if (FDownload.Running()) return;  // one transfer at a time
  // The address stands here only until OnStarted replaces it with the path of the local file.
  FileNameLabel->setText(TPackageDownload::PackageUrl(baseUrl, version));
  SizeReceived->clear();
  SpeedDownload->clear();
  DownloadProgressBar->setValue(0);
  show();
  raise();
  FDownload.Start(baseUrl, version);
}

void TDownloaderForm::OnStarted(const QString &path, qint64 total) {
  FileNameLabel->setText(path);
  FClock.start();
  // The clock has just been started, so 0 is the meter's starting time and OnProgress can pass
  // elapsed() on the same scale.
  FMeter.Begin(total, 0);
  SizeReceived->setText(FormatSize(0) + " / " + FormatSize(total));
}

void TDownloaderForm::OnProgress(qint64 received, qint64 total) {
  const TTransferMeter::TReading r = FMeter.Work(received, uint64_t(FClock.elapsed()));
  DownloadProgressBar->setValue(r.percent);
  SizeReceived->setText(FormatSize(r.received) + " / " + FormatSize(total));
  SpeedDownload->setText(FormatSize(r.bytesPerSecond) + "/s");
}

void TDownloaderForm::OnFinished(bool ok, const QString &path, const QString &error) {
  if (!ok) {
    hide();
    // A cancel is the user's own doing or part of the program's exit, so it brings up no message.
    // The text must equal the one TPackageDownload::Cancel passes on.
    if (error != QLatin1String("cancelled")) ShowError("The update could not be downloaded: " + error);
    return;
  }
  QString why;
  // Success means only that the install command was started; whether the installation itself
  // succeeds is not known here.
  if (!HandOverPackage(TSettingsFile::OfProgram().InstallCommand(), path, &why)) {
    hide();
    // The verified package stays on disk after a failed hand-over, so the message gives its path
    // for installing it by hand.
    ShowError("The update was downloaded to " + path + " but could not be installed: " + why);
    return;
  }
  hide();
  emit PackageHandedOver(path);
}

void TDownloaderForm::ShowError(const QString &text) {
  // Only the latest error is kept on screen. The box also deletes itself when closed, so ErrorBox
  // has to become null by itself then, or this would delete it twice.
  delete ErrorBox;
  // The parent is this window's parent, because this window is hidden by the time the box appears
  // and would keep a child of its own out of sight.
  ErrorBox = new QMessageBox(QMessageBox::Warning, windowTitle(), text, QMessageBox::Ok, parentWidget());
  ErrorBox->setAttribute(Qt::WA_DeleteOnClose);
  ErrorBox->show();  // not exec(): no nested event loop
}

void TDownloaderForm::reject() {
  // For a running transfer this emits Finished before it returns, so OnFinished has already hidden
  // the window when QDialog::reject runs. Without a transfer it does nothing and the dialog just
  // closes.
  FDownload.Cancel();
  QDialog::reject();
}

}  // namespace vantrel
