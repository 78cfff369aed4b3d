/*
 * Runs a version check and shows its result, then passes an accepted new version to the download
 * window. Showing the window queues a manual check, while an automatic one calls Checking()
 * directly. Checking() records the time, reads the update address and starts FCheck, whose
 * Finished signal brings the result to OnCheckFinished(). FManual carries the kind of check across
 * that wait and decides whether a failure reaches the labels. FBaseUrl and NewVer are left behind
 * by the check for DownloadBtnClick().
 */
#include "update/forms/TUpdaterForm.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "options/TAPPlanguages.h"
#include "options/TOptionsValues.h"
#include "options/TTranslationRegistry.h"
#include "storage/TSettingsFile.h"
#include "update/TVersionInfo.h"
#include "update/forms/TDownloaderForm.h"

namespace vantrel {

TUpdaterForm::TUpdaterForm(TDownloaderForm *downloader, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      FDownloader(downloader) {
  setObjectName("UpdaterForm");
  setWindowTitle("Check Update");
  setMinimumWidth(400);
  lblCurrentVersion = new QLabel(this);
  lblCurrentVersion->setObjectName("lblCurrentVersion");
  lblVersao = new QLabel(this);
  lblVersao->setObjectName("lblVersao");
  lblVersao->setWordWrap(true);
  DownloadBtn = new QPushButton("Download", this);
  DownloadBtn->setObjectName("DownloadBtn");
  DownloadBtn->setVisible(false);
  auto *column = new QVBoxLayout(this);
  column->addWidget(lblCurrentVersion);
  column->addWidget(lblVersao);
  column->addWidget(DownloadBtn, 0, Qt::AlignRight);
  connect(DownloadBtn, &QPushButton::clicked, this, &TUpdaterForm::DownloadBtnClick);
  connect(&FCheck, &TUpdateCheck::Finished, this, &TUpdaterForm::OnCheckFinished);
  RegisterTranslation(TTranslationSlot::UpdateWindow, this, [this] { Translation(); });
  Translation();
}

void TUpdaterForm::Translation() {
  // An empty translation leaves the title as it was, so the window is never left without one.
  if (!Lang.main.checkupdate.isEmpty()) setWindowTitle(Lang.main.checkupdate);
  DownloadBtn->setText(Lang.messages_labels.downlaod);
  DownloadBtn->setAccessibleName(DownloadBtn->text());
  // The two lines are empty until a check has run; their names say what they will hold.
  lblCurrentVersion->setAccessibleName(Lang.messages_labels.currentversion);
  lblVersao->setAccessibleName(Lang.main.checkupdate);
  setLayoutDirection(LanguageDirection());
}

void TUpdaterForm::showEvent(QShowEvent *event) {
  QDialog::showEvent(event);
  if (FShownByCheck) {  // the check that found the new version showed it
    FShownByCheck = false;
    return;
  }
  // Queued, so the window is painted before the check starts.
  if (!FCheck.Running())
    QMetaObject::invokeMethod(
        this, [this] { Checking(true); }, Qt::QueuedConnection);
}

void TUpdaterForm::Checking(bool manual) {
  // The call queued by showEvent() can arrive after another check has begun. Returning before
  // FManual is set keeps the running check's own way of reporting failures, and the ignored call
  // emits no CheckDone.
  if (FCheck.Running()) return;
  FManual = manual;
  TSettingsFile settings = TSettingsFile::OfProgram();
  const QString installed = OwnFileVersion();
  lblCurrentVersion->setText(Lang.messages_labels.currentversion + ": " + installed + ".");
  try {
    settings.SetLastCheck(NowDateTime());  // a failed check still counts as one
  } catch (const EIniFileError &e) {
    // The update address lives in the same file: without it there is nothing to check.
    if (manual) {
      lblVersao->setText("Could not check for updates: " + QString::fromUtf8(e.what()));
      DownloadBtn->setVisible(false);
    }
    // FCheck was not started, so OnCheckFinished() will not run for this check; CheckDone has to
    // be emitted here.
    emit CheckDone(false);
    return;
  }
  // Kept in a field so that the download uses the same address as the check that found the
  // version.
  FBaseUrl = settings.UpdateUrl();
  if (manual) lblVersao->setText("Checking for updates…");
  FCheck.Start(FBaseUrl, installed);
}

void TUpdaterForm::OnCheckFinished(const TUpdateCheckResult &r) {
  if (!r.ok) {
    if (FManual) {
      lblVersao->setText("Could not check for updates: " + r.error);
      DownloadBtn->setVisible(false);
    }
    emit CheckDone(false);
    return;
  }
  NewVer = r.server;
  if (r.newer) {
    lblVersao->setText(Lang.messages_labels.newversionavailable + ": " + r.server.Text() + ".");
    DownloadBtn->setVisible(true);
    if (!isVisible()) {
      // Must be set before show(), which calls showEvent() before it returns. Otherwise the window
      // would queue a second, manual check for the result it is just presenting.
      FShownByCheck = true;
      show();
    }
  } else {
    lblVersao->setText(Lang.messages_labels.noupdatesavailable);
    DownloadBtn->setVisible(false);
  }
  emit CheckDone(true);
}

void TUpdaterForm::DownloadBtnClick() {
  hide();
  FDownloader->Download(FBaseUrl, NewVer);
}

}  // namespace vantrel
