// The details list's export and printing, through the report output.
#include <QDateTime>

#include "app/TMainForm.h"
#include "details/forms/TDetailsFrm.h"
#include "options/TAPPlanguages.h"
#include "options/TTranslationRegistry.h"
#include "reports/ReportSheets.h"
#include "reports/WorkbookExport.h"
#include "reports/forms/TExportRunner.h"
#include "widgets/TStringGrid.h"

namespace vantrel {

// Takes a snapshot: the texts are copied out of the grid into a new object under shared ownership,
// so an export or preview can keep it while the grid is rebuilt.
std::shared_ptr<TListGrid> TDetailsFrm::ShownList() const {
  // The columns on screen (not the row numbers), each cell as shown.
  std::vector<int> columns;
  // Grows in step with the column numbers, so title n belongs to cell n of each row.
  QStringList titles;
  for (int c = 1; c < DetailsStringGrid->ColCount(); ++c)
    if (!DetailsStringGrid->ColumnHidden(c)) columns.push_back(c), titles << DetailsStringGrid->ColumnTitle(c);
  std::vector<QStringList> rows;
  rows.reserve(static_cast<size_t>(DetailsStringGrid->VisibleRowCount()));
  // Here i counts the visible rows, and VisibleRow turns it into the row number that ShownCell
  // takes. Rows that are not visible stay out, and the order is the one on screen.
  for (int i = 0; i < DetailsStringGrid->VisibleRowCount(); ++i) {
    QStringList row;
    for (int c : columns) row << DetailsStringGrid->ShownCell(c, DetailsStringGrid->VisibleRow(i));
    rows.push_back(std::move(row));
  }
  return std::make_shared<TListGrid>(titles, rows);
}

QString TDetailsFrm::ReportTitle() const {
  return FMode == TDetailsMode::Users ? Lang.detailsreports_block.users_button
                                      : Lang.detailsreports_block.trackers_button;
}

void TDetailsFrm::ExportToExcelToolBarButtonClick() {
  QWidget *parent = FMain;  // the list's tools live in the main window
  // The job starts from the callback, which receives the chosen path.
  AskSaveFileName(parent, Lang.common_labels._save, ExportFileName(ReportTitle(), QDateTime::currentDateTime()),
                  QStringLiteral("Excel Workbook *.xlsx (*.xlsx)"), QStringLiteral("xlsx"),
                  [this, parent](const QString &path) {
                    // The captures call ShownList and ReportTitle while the job is being put
                    // together, so the job itself works on copies and reads no widgets.
                    RunExportJob(
                        parent, Lang.detailstools_block.tools_header,
                        [grid = ShownList(), title = ReportTitle(), path](const TJobProgress &progress) {
                          ExportGridToWorkbook(*grid, title, path, {}, progress);
                        },
                        [parent] { ShowExportMessage(parent, false, Lang.messages_labels.exportcompleted); });
                  });
}

void TDetailsFrm::PrintPreviewToolBarButtonClick() {
  // Errors end in a message here, because Qt does not support exceptions leaving a slot.
  try {
    TPrintDocument doc;
    doc.Title = ReportTitle();
    doc.Sections.push_back({ShownList(), true});
    doc.RightToLeft = LanguageDirection() == Qt::RightToLeft;
    doc.Creator = Lang.main.apptitle;
    OpenPrintPreview(FMain, Lang.detailstools_block.tools_header, std::move(doc));
  } catch (const std::exception &e) {
    ShowExportMessage(FMain, true, QString::fromUtf8(e.what()));
  }
}

}  // namespace vantrel
