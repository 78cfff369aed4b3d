#pragma once
// What every window's print and export commands share: the save dialog, the
// output work on a worker behind a window-modal progress window with Cancel,
// and the message telling that the file is complete or why it failed.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

#include "reports/TExportJob.h"
#include "reports/TReportPrinter.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vantrel {

class TExportProgressForm : public QDialog {
  Q_OBJECT
 public:
  explicit TExportProgressForm(const QString &caption, QWidget *parent = nullptr);
  QProgressBar *ProgressBar;
  QLabel *StateLabel;
  QPushButton *CancelButton;
  TExportJob Job;
};

// Runs work behind the progress window (object name "ExportProgressForm"); on
// success done() runs, a failure is told with its reason, a cancel says nothing.
void RunExportJob(QWidget *parent, const QString &caption, TExportJob::TWork work, std::function<void()> done);

// A save dialog (object name "ExportSaveDialog") proposing name in the last
// folder used; chosen(path) gets the name with suffix added when it has none.
void AskSaveFileName(QWidget *parent, const QString &title, const QString &name, const QString &filter,
                     const QString &suffix, std::function<void(const QString &path)> chosen);

// An information or error message (object name "ExportMessageBox").
void ShowExportMessage(QWidget *parent, bool failed, const QString &text);

// Paginates document on a worker, then opens the preview with its pages.
void OpenPrintPreview(QWidget *parent, const QString &caption, TPrintDocument document);

}  // namespace vantrel
