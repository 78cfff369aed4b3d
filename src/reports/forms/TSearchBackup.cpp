// The search window's tools panel and its backups: Save writes every open tab
// into one backup file, Load replaces the tabs by a file's. Both run on a
// worker with a progress window that can cancel them; a file that cannot be
// loaded is refused whole and the open tabs stay.
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTabWidget>
#include <QToolButton>
#include <memory>

#include "app/TMainForm.h"
#include "options/TAPPlanguages.h"
#include "reports/ReportBackup.h"
#include "reports/forms/TSearchPanelsForm.h"
#include "storage/TConnection.h"

namespace vantrel {

namespace {

const char *const BackupFilter = "Operation Data Backup (*.obak)";

// Returns at once: the dialog is opened without blocking, and chosen is called later from its
// signal. When the user cancels, chosen is not called at all. The suggested name is used for
// saving alone and is placed in the home folder.
void AskBackupFile(QWidget *parent, bool save, const QString &suggested, std::function<void(const QString &)> chosen) {
  auto *dialog = new QFileDialog(parent, save ? Lang.commands_block.save : Lang.commands_block.load,
                                 save ? QDir::home().filePath(suggested) : QString(), QString::fromLatin1(BackupFilter));
  dialog->setObjectName("BackupFileDialog");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  QObject::connect(dialog, &QFileDialog::fileSelected, parent, [parent, save, chosen = std::move(chosen)](const QString &file) {
    if (!save) return chosen(file);
    // The dialog asked about the name typed; ".obak" added makes another file.
    const QString path = BackupFileName(file);
    // If the name already had its ending, the dialog has asked about that very file and no second
    // question is due. Typing "june" is the other case: the dialog checked "june", but "june.obak"
    // is what gets written.
    if (path == file || !QFileInfo::exists(path)) return chosen(path);
    auto *box = new QMessageBox(QMessageBox::Question, Lang.commands_block.save,
                                QObject::tr("%1 already exists. Replace it?").arg(QDir::toNativeSeparators(path)),
                                QMessageBox::Yes | QMessageBox::No, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The box outlives this call, so the callback and the path are captured by copy. Any answer
    // but Yes, closing the box included, drops the save.
    QObject::connect(box, &QMessageBox::finished, parent, [chosen, path](int answer) {
      if (answer == QMessageBox::Yes) chosen(path);
    });
    box->open();
  });
  dialog->open();
}

}  // namespace

// Must run before BuildChartTool, which adds its button to this panel's layout.
void TSearchPanelsForm::BuildToolsPanel() {
  ToolsPanel = new QWidget(this);
  ToolsPanel->setObjectName("ToolsPanel");
  ToolsPanel->setAccessibleName(tr("Report Tools"));
  auto *layout = new QHBoxLayout(ToolsPanel);
  auto button = [&](QToolButton *&b, const char *name, const QString &text) {
    b = new QToolButton(ToolsPanel);
    b->setObjectName(name);
    b->setText(text);
    b->setAccessibleName(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setEnabled(false);
    layout->addWidget(b);
  };
  button(SaveToolBarButton, "SaveToolBarButton", Lang.commands_block.save);
  button(LoadToolBarButton, "LoadToolBarButton", Lang.commands_block.load);
  // Loading needs no open tab, so it is available from the start; Save waits for UpdateToolButtons
  // to find a tab with rows.
  LoadToolBarButton->setEnabled(true);
  // Kept as a callable member, so another way of choosing the file can be put in place without
  // touching the click handlers.
  ChooseBackupFile = [this](bool save, const QString &suggested, std::function<void(const QString &)> chosen) {
    AskBackupFile(MessageParent(), save, suggested, std::move(chosen));
  };
  connect(SaveToolBarButton, &QToolButton::clicked, this, &TSearchPanelsForm::SaveToolBarButtonClick);
  connect(LoadToolBarButton, &QToolButton::clicked, this, &TSearchPanelsForm::LoadToolBarButtonClick);
  connect(&FBackupJob, &TExportJob::Progress, this, [this](int percent) {
    if (BackupProgress) BackupProgress->setValue(percent);
  });
}

QWidget *TSearchPanelsForm::MessageParent() {
  return FMain ? static_cast<QWidget *>(FMain) : this;
}

// A search and a backup job exclude each other, so either one running turns off Search, Save and
// Load together. Save looks at the active tab alone: with no tab, or with none of its rows
// visible, it is off. Call this after each change in the state of a job.
void TSearchPanelsForm::UpdateToolButtons() {
  const TReportTabPage *page = ActiveTab();
  const bool idle = !FDriver.Running() && !FBackupJob.Running();
  SaveToolBarButton->setEnabled(idle && page && page->DataRowCount() > 0);
  LoadToolBarButton->setEnabled(idle);
  if (FMain) FMain->SearchToolBarButton->setEnabled(idle);
}

// Runs work through FBackupJob and, if it ends without error or cancel, calls done. The callers
// check that no job is running; a second start would leave two Finished handlers waiting for the
// same signal.
void TSearchPanelsForm::StartBackupJob(const QString &title, const QString &failed, TExportJob::TWork work,
                                       std::function<void()> done) {
  // The progress window is made for the first job and reused, so Cancel gets connected once.
  // Title, label and value are set anew for each run.
  if (!BackupProgress) {
    BackupProgress = new QProgressDialog(MessageParent());
    BackupProgress->setObjectName("BackupProgress");
    BackupProgress->setAccessibleName(tr("Backup progress"));
    BackupProgress->setWindowModality(Qt::WindowModal);
    BackupProgress->setRange(0, 100);
    BackupProgress->setMinimumDuration(0);
    // By default the dialog resets and hides itself on reaching 100, while the job may still have
    // work to do. Here it stays until Finished hides it.
    BackupProgress->setAutoReset(false);
    BackupProgress->setAutoClose(false);
    connect(BackupProgress, &QProgressDialog::canceled, &FBackupJob, &TExportJob::Cancel);
  }
  BackupProgress->setWindowTitle(title);
  BackupProgress->setLabelText(title);
  BackupProgress->setValue(0);
  BackupProgress->show();
  // The handler has to disconnect itself, but its connection exists only after connect returns;
  // the shared pointer lets it find the handle later. Without this, each further job would run the
  // old handlers again, with their old titles and callbacks.
  auto connection = std::make_shared<QMetaObject::Connection>();
  *connection =
      connect(&FBackupJob, &TExportJob::Finished, this,
              [this, title, failed, done = std::move(done), connection](bool cancelled, const QString &error) {
                // Comes before the message box, which runs an event loop of its own: a Finished
                // signal arriving there must not reach this handler again.
                disconnect(*connection);
                BackupProgress->hide();
                UpdateToolButtons();
                if (!error.isEmpty()) QMessageBox::critical(MessageParent(), title, failed + ": " + error);
                // A cancelled job shows no error and skips done, but BackupFinished is still sent,
                // with false. On success done runs before the signal, so receivers find the loaded
                // tabs in place.
                const bool ok = !cancelled && error.isEmpty();
                if (ok) done();
                emit BackupFinished(ok);
              });
  // Started after the connection is made, so that a quick job's Finished is not missed. The
  // buttons are updated afterwards because they depend on FBackupJob.Running().
  FBackupJob.Start(std::move(work));
  UpdateToolButtons();
}

void TSearchPanelsForm::SaveToolBarButtonClick() {
  if (FDriver.Running() || FBackupJob.Running() || OPageControl->count() == 0) return;
  ChooseBackupFile(true, DefaultBackupName(QDateTime::currentDateTime()),
                   [this](const QString &chosen) { SaveBackupTo(chosen); });
}

void TSearchPanelsForm::SaveBackupTo(const QString &chosen) {
  // Things may have changed while the dialog was open.
  if (chosen.isEmpty() || FDriver.Running() || FBackupJob.Running() || OPageControl->count() == 0) return;
  const QString path = BackupFileName(chosen);
  // The worker shares the tabs' reports, which never change once shown.
  std::vector<TReportTabPtr> tabs;
  // Holding shared pointers keeps each report alive for the worker even if its tab is closed
  // during the save.
  for (int i = 0; i < OPageControl->count(); ++i)
    if (auto *page = qobject_cast<TReportTabPage *>(OPageControl->widget(i))) tabs.push_back(page->SharedReport());
  // The worker gets a snapshot of the texts instead of reading the global Lang, which may change
  // with the language meanwhile. Its raw pointers stay valid because the lambda owns the tabs
  // list.
  StartBackupJob(
      Lang.commands_block.save, tr("%1 was not saved").arg(QDir::toNativeSeparators(path)),
      [tabs, path, lang = LangSnapshot(Lang)](const TJobProgress &progress) {
        std::vector<const TReportTab *> list;
        for (const TReportTabPtr &t : tabs) list.push_back(t.get());
        SaveBackup(list, path, progress, lang);
      },
      [this] { QMessageBox::information(MessageParent(), QString(), Lang.messages_labels.backupsaved); });
}

void TSearchPanelsForm::LoadToolBarButtonClick() {
  if (FDriver.Running() || FBackupJob.Running()) return;
  ChooseBackupFile(false, QString(), [this](const QString &path) { LoadBackupFrom(path); });
}

void TSearchPanelsForm::LoadBackupFrom(const QString &path) {
  if (path.isEmpty() || FDriver.Running() || FBackupJob.Running()) return;
  const TLangText lang = LangSnapshot(Lang);
  const QString infoPath = SourceProvider().InfoPath;
  // Carries the result from the worker to the window: work fills it, and done reads it after
  // Finished, so the two do not touch it at the same time.
  auto loaded = std::make_shared<std::vector<TReportTab>>();
  StartBackupJob(
      Lang.commands_block.load, tr("%1 was not loaded").arg(QFileInfo(path).fileName()),
      [path, lang, infoPath, loaded](const TJobProgress &progress) {
        *loaded = LoadBackup(path, lang, progress);
        // Replay sources from the account data, on a connection of this thread's own.
        if (infoPath.isEmpty() || !QFileInfo(infoPath).isFile()) return;
        // Reached when the account file exists. Without it the work ends early but not as a
        // failure: the tabs load with no replay source filled in here.
        const auto info = TConnection::Sqlite(infoPath);
        info->Connect(true);
        for (TReportTab &tab : *loaded)
          if (tab.ReportIndex == 0) FillReplaySource(tab, *info);
      },
      [this, loaded] { ShowLoadedTabs(std::move(*loaded)); });
}

// Called after the whole file has loaded, which is why the open tabs can be freed first: a failed
// or cancelled load does not get here.
void TSearchPanelsForm::ShowLoadedTabs(std::vector<TReportTab> tabs) {
  FreeTabs();
  OPageControl->show();
  for (TReportTab &tab : tabs) {
    // The window's type and report follow each tab as a search would have set them,
    // so its columns are chosen for its kind; the last tab's stay selected.
    {
      // With signals on, the new type would start get_trackersList for each loaded tab; the direct
      // call to draw_trackersList below takes its place.
      const QSignalBlocker block(TrackersTypeComboBox);
      TrackersTypeComboBox->setCurrentIndex(static_cast<int>(tab.Model));
    }
    // Has to come between the two selections: it refills the report list for the type just set,
    // and the index below refers to that refilled list.
    draw_trackersList();
    ReportsComboBox->setCurrentIndex(tab.ReportIndex);
    // Read before the next line moves the tab away. A report without a tracker id is known by its
    // unit name.
    const QString id = tab.Criteria.id.isEmpty() ? tab.Unit : tab.Criteria.id;
    AddTab(id, std::make_shared<TReportTab>(std::move(tab)));
  }
  OPageControlChange();
}

}  // namespace vantrel
