// The synchronisation list's export and printing, through the report output.
#include <QDateTime>

#include "app/TMainForm.h"
#include "options/TAPPlanguages.h"
#include "options/TTranslationRegistry.h"
#include "reports/ReportSheets.h"
#include "reports/forms/TExportRunner.h"
#include "sync/SyncList.h"
#include "sync/forms/TImportDataForm.h"
#include "widgets/TStringGrid.h"

namespace vantrel {

namespace {

// Columns 2 to 7 of every row as stored, copied on this thread: the list
// changes under a running round while the output work reads its copy.
std::shared_ptr<TListGrid> SyncListGrid(const TStringGrid &grid) {
  QStringList titles;
  for (int c = slVehicle; c < slColumnCount; ++c) titles << grid.ColumnTitle(c);
  std::vector<QStringList> rows;
  rows.reserve(static_cast<size_t>(grid.RowCount()));
  for (int r = 0; r < grid.RowCount(); ++r) {
    QStringList row;
    for (int c = slVehicle; c < slColumnCount; ++c) row << grid.Cell(c, r);
    rows.push_back(std::move(row));
  }
  return std::make_shared<TListGrid>(titles, rows);
}

}  // namespace

void TImportDataForm::ExportToExcelToolBarButtonClick() {
  QWidget *parent = FMainForm;  // the list's tools live in the main window
  AskSaveFileName(parent, Lang.synctools_block.exporttoexcel, ExportFileName("Sync_", QDateTime::currentDateTime()),
                  QStringLiteral("Excel Workbook *.xlsx (*.xlsx)"), QStringLiteral("xlsx"),
                  [this, parent](const QString &path) {
                    RunExportJob(
                        parent, Lang.synctools_block.exporttoexcel,
                        [grid = SyncListGrid(*SyncStringGrid), path](const TJobProgress &progress) {
                          ExportGridToWorkbook(*grid, QStringLiteral("Sync"), path, {}, progress);
                        },
                        [parent] { ShowExportMessage(parent, false, Lang.messages_labels.exportcompleted); });
                  });
}

void TImportDataForm::PrintPreviewToolBarButtonClick() {
  try {
    TPrintDocument doc;
    doc.Title = Lang.sync_block.bar;
    doc.Sections.push_back({SyncListGrid(*SyncStringGrid), true});
    doc.RightToLeft = LanguageDirection() == Qt::RightToLeft;
    doc.Creator = Lang.main.apptitle;
    OpenPrintPreview(FMainForm, Lang.synctools_block.printpreview, std::move(doc));
  } catch (const std::exception &e) {
    ShowExportMessage(FMainForm, true, QString::fromUtf8(e.what()));
  }
}

}  // namespace vantrel
