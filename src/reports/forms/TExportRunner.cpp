/*
 * Takes a print or export command from the file name to the closing message without blocking the
 * caller. The dialogs are opened and left to delete themselves, and the next step runs in a
 * callback: AskSaveFileName passes on the path, RunExportJob starts the work and calls done once
 * it has succeeded. Exceptions thrown in these callbacks end in ShowExportMessage. The folder of
 * the last save is shared by all windows while the program runs.
 */
#include "reports/forms/TExportRunner.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "options/TAPPlanguages.h"
#include "reports/forms/TPrintPreviewForm.h"

namespace vantrel {

namespace {
QString LastFolder = QDir::homePath();  // where the previous save went
}

TExportProgressForm::TExportProgressForm(const QString &caption, QWidget *parent) : QDialog(parent) {
  setObjectName("ExportProgressForm");
  setWindowTitle(caption);
  setAccessibleName(caption);
  setWindowModality(Qt::WindowModal);
  auto *layout = new QVBoxLayout(this);
  StateLabel = new QLabel(caption, this);
  StateLabel->setObjectName("StateLabel");
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName("ProgressBar");
  ProgressBar->setAccessibleName(caption);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  // The built-in word stands in when the language has no text for it.
  CancelButton =
      new QPushButton(Lang.common_labels._cancel.isEmpty() ? tr("Cancel") : Lang.common_labels._cancel, this);
  CancelButton->setObjectName("CancelButton");
  CancelButton->setAccessibleName(CancelButton->text());
  layout->addWidget(StateLabel);
  layout->addWidget(ProgressBar);
  layout->addWidget(CancelButton, 0, Qt::AlignRight);
  resize(360, 110);
  // Cancel only asks the job to stop; the click does not close the window, which goes when the job
  // reports Finished.
  connect(CancelButton, &QPushButton::clicked, &Job, &TExportJob::Cancel);
  connect(&Job, &TExportJob::Progress, ProgressBar, &QProgressBar::setValue);
}

// The form owns the job, so it has to live until Finished arrives. Its handler hides the form,
// then shows the error or calls done.
void RunExportJob(QWidget *parent, const QString &caption, TExportJob::TWork work, std::function<void()> done) {
  auto *form = new TExportProgressForm(caption, parent);
  QObject::connect(&form->Job, &TExportJob::Finished, form,
                   [form, parent, done = std::move(done)](bool cancelled, const QString &error) {
                     form->hide();
                     // The signal comes from Job, a member of the form. Deleting the form here
                     // directly would destroy the sender in the middle of its own signal.
                     form->deleteLater();
                     try {
                       // An error is told even when the job was also cancelled. done may be empty,
                       // as it is for printing.
                       if (!error.isEmpty())
                         ShowExportMessage(parent, true, error);
                       else if (!cancelled && done)
                         done();
                     } catch (const std::exception &e) {
                       ShowExportMessage(parent, true, QString::fromUtf8(e.what()));
                     }
                   });
  form->show();
  // Started last: the handler is connected and the window shown before even the shortest job can
  // finish.
  form->Job.Start(std::move(work));
}

// parent is also the context of the connection, so it must not be null, and chosen is not called
// once parent is gone.
void AskSaveFileName(QWidget *parent, const QString &title, const QString &name, const QString &filter,
                     const QString &suffix, std::function<void(const QString &path)> chosen) {
  auto *dialog = new QFileDialog(parent, title, QDir(LastFolder).filePath(name), filter);
  dialog->setObjectName("ExportSaveDialog");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->selectFile(name);
  QObject::connect(dialog, &QFileDialog::fileSelected, parent,
                   [parent, suffix, chosen = std::move(chosen)](QString path) {
                     // Only the last extension counts, in either case: with "pdf", "May" becomes
                     // "May.pdf" and "May.v2" becomes "May.v2.pdf", while "May.PDF" stays.
                     if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0) path += "." + suffix;
                     // Stored before chosen runs, so the folder is remembered even if the export
                     // then fails.
                     LastFolder = QFileInfo(path).absolutePath();
                     try {
                       chosen(path);
                     } catch (const std::exception &e) {
                       ShowExportMessage(parent, true, QString::fromUtf8(e.what()));
                     }
                   });
  dialog->open();
}

// Returns while the message is still open; the box deletes itself when closed.
void ShowExportMessage(QWidget *parent, bool failed, const QString &text) {
  auto *box = new QMessageBox(failed ? QMessageBox::Critical : QMessageBox::Information, Lang.main.apptitle, text,
                              QMessageBox::Ok, parent);
  box->setObjectName("ExportMessageBox");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setAccessibleName(text);
  box->open();
}

void OpenPrintPreview(QWidget *parent, const QString &caption, TPrintDocument document) {
  // A place both callbacks share: the work puts the finished printer into it, and done, which runs
  // only after success, takes it from there. The work moves document out of its own closure, so it
  // can run only once.
  auto layout = std::make_shared<std::shared_ptr<const TReportPrinter>>();
  RunExportJob(
      parent, caption,
      [layout, document = std::move(document)](const TJobProgress &) mutable {
        *layout = std::make_shared<const TReportPrinter>(std::move(document));
      },
      [parent, caption, layout] {
        auto *preview = new TPrintPreviewForm(*layout, parent);
        preview->setWindowTitle(caption);
        preview->show();
      });
}

}  // namespace vantrel
