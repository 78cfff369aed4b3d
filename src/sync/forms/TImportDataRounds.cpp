// Rounds of the synchronisation window: the guard, starting and stopping by
// hand, the automatic schedule and its timers, and the exit steps.
#include <QCheckBox>
#include <QFutureWatcher>
#include <QLabel>
#include <QStorageInfo>
#include <QtConcurrent/QtConcurrentRun>

#include "app/TMainForm.h"
#include "options/TAPPlanguages.h"
#include "options/TOptionsValues.h"
#include "storage/SharedModel.h"
#include "storage/TSettingsFile.h"
#include "sync/SyncGuard.h"
#include "sync/TSyncRunLock.h"
#include "sync/TSyncSession.h"
#include "sync/forms/FormMessages.h"
#include "sync/forms/TImportDataForm.h"
#include "widgets/TStringGrid.h"

namespace vantrel {

void TImportDataForm::RunGuard(std::function<void(bool able)> then) {
  const QStringList folders = FolderPaths();
  if (folders.isEmpty() || ShownAccount().isEmpty()) {
    AppSettings.SyncAble = false;
    then(false);
    return;
  }
  FGuardBusy = true;
  const QString accountPath = AppSettings.Path;
  const double limit = OptionsLive.DbSizeLimit;
  // The folder walk can take long on a big data folder: off the UI thread.
  auto *watcher = new QFutureWatcher<TGuardResult>(this);
  connect(watcher, &QFutureWatcher<TGuardResult>::finished, this, [this, watcher, then] {
    watcher->deleteLater();
    FGuardBusy = false;
    const TGuardResult result = watcher->result();
    AppSettings.SyncAble = result.Able();
    if (!result.Able()) GuardFailed(result);
    emit GuardChecked(result.Able());
    then(result.Able());
  });
  watcher->setFuture(
      QtConcurrent::run([folders, accountPath, limit] { return CheckSyncAbility(folders, true, accountPath, limit); }));
}

void TImportDataForm::GuardFailed(const TGuardResult &result) {
  if (result.Verdict == TGuardVerdict::gvNoFolderOrAccount) return;
  QString text;
  if (result.Verdict == TGuardVerdict::gvDiskFull) {
    const QStorageInfo drive(AppSettings.Path);
    text = Lang.common_labels._drive + " " + drive.rootPath() + " " + Lang.messages_labels.freespace;
  } else {
    text = Lang.messages_labels.databasesize;
  }
  AppSettings.StopSync = true;
  if (FSession && FSession->IsRunning()) FSession->StopSyn();
  if (FGuardBox) return;  // one box at a time; the timers wait for it
  QMessageBox *box = OpenMessage(this, QMessageBox::Information, text);
  FGuardBox = box;
  PauseTimers(box);
  emit GuardMessageShown(box);
}

void TImportDataForm::PauseTimers(QMessageBox *box) {
  const bool sync = SyncTimer.isActive(), check = TimerCheck.isActive();
  SyncTimer.stop();
  TimerCheck.stop();
  connect(box, &QMessageBox::finished, this, [this, sync, check] {
    if (sync && AutoMode()) SyncTimer.start();
    if (check && Running()) TimerCheck.start();
  });
}

void TImportDataForm::btnSyncClick() {
  if (FGuardBusy || FStopping) return;
  RunGuard([this](bool able) {
    if (able) SyncClickAfterGuard();
  });
}

void TImportDataForm::SyncClickAfterGuard() {
  const bool running = Running();
  if (!AutoMode()) {
    if (running)
      StopRound();
    else
      StartRound();
    return;
  }
  if (running || SyncTimer.isActive()) {
    if (running) StopRound();
    SyncTimer.stop();
    SetIdleCaption();
    return;
  }
  StartRound();
  // A round refused because another one of this account runs elsewhere is
  // simply tried again at the next tick.
  SyncTimer.setInterval(OptionsLive.SyncTimer * 60000);
  SyncTimer.start();
}

void TImportDataForm::StartRound() {
  QStringList queue;
  for (int r = 0; r < SyncStringGrid->RowCount(); ++r)
    if (SyncStringGrid->Checked(r)) queue << SyncStringGrid->Cell(slId, r);
  const QString account = ShownAccount();
  const auto stored = ConfigDatabase ? ConfigDatabase->Account(account) : std::nullopt;
  if (!stored) return;
  try {
    if (!FSession->Start(TSyncRunSetup::FromAppSettings(account, stored->db, FolderPaths()), queue)) return;
  } catch (const ESyncBusy &busy) {
    // Another synchronisation of this account runs elsewhere: no round here
    // (an automatic one is tried again at the next tick).
    SyncStatusLabel->setText(busy.Message());
    return;
  } catch (const std::exception &e) {
    SyncStatusLabel->setText(QString::fromUtf8(e.what()));
    return;
  }
  FRoundIds = QSet<QString>(queue.begin(), queue.end());
  FWritten.clear();
  FNotices.clear();
  SyncStatusLabel->clear();
  TimerCheck.start();
  SetRunningControls(true);
}

void TImportDataForm::StopRound() {
  FStopping = true;
  FMainForm->SyncFiltersMenuButton->setEnabled(false);
  FMainForm->btnSync->setEnabled(false);
  FMainForm->chkAutoSync->setEnabled(false);
  FSession->StopSyn();  // progress keeps arriving while it waits
  AppSettings.StopSync = false;
  TimerCheck.stop();
  FStopping = false;
  SetRunningControls(false);
}

void TImportDataForm::SyncTimerTick() {
  // A tick while a round runs (or a guard or stop is on its way) changes nothing.
  if (Running() || FGuardBusy || FStopping) return;
  if (!AutoMode()) {
    SyncTimer.stop();
    return;
  }
  RunGuard([this](bool able) {
    if (able && !Running() && AutoMode()) StartRound();
  });
}

void TImportDataForm::TimerCheckTick() {
  if (FGuardBusy) return;
  RunGuard([this](bool able) {
    if (able) return;
    TimerCheck.stop();
    SetIdleCaption();
  });
}

void TImportDataForm::chkAutoSyncClick() {
  const bool on = FMainForm->chkAutoSync->isChecked();
  try {
    TSettingsFile::OfProgram().SetAutoSync(on);
  } catch (const std::exception &e) {
    SyncStatusLabel->setText(QString::fromUtf8(e.what()));
  }
  if (on && Running()) {
    // Switched on during a round: that round goes on and the schedule
    // starts (the click's stop path would end the round).
    SyncTimer.setInterval(OptionsLive.SyncTimer * 60000);
    SyncTimer.start();
    return;
  }
  if (on) {
    btnSyncClick();
    return;
  }
  SyncTimer.stop();
  if (!Running()) SetIdleCaption();
}

void TImportDataForm::SetIdleCaption() {
  FMainForm->btnSync->setText(AutoMode() && SyncTimer.isActive() ? Lang.common_labels._continue
                                                                 : Lang.sync_block.sync_button);
  FMainForm->btnSync->setAccessibleName(FMainForm->btnSync->text());
}

void TImportDataForm::SetRunningControls(bool running) {
  if (running) {
    FMainForm->btnSync->setText(Lang.common_labels._stop);
    FMainForm->btnSync->setAccessibleName(FMainForm->btnSync->text());
  } else {
    SetIdleCaption();
  }
  FMainForm->SyncFiltersMenuButton->setEnabled(!running);
  FMainForm->DataFolderButton->setEnabled(!running);
  UpdateFolderControls();
}

void TImportDataForm::StopForExit() {
  SyncTimer.stop();
  TimerCheck.stop();
  if (!FSession) return;
  // Step 5: stop a run unless its stop is already on its way, and wait for it.
  if (FSession->IsRunning() && !(AppSettings.SyncWork && AppSettings.StopSync)) FSession->StopSyn();
  // Step 6: the running-downloads list goes with its session.
  FSession.reset();
}

}  // namespace vantrel
