// The search window's output commands: print preview and the workbook of all
// tabs, both reading the tabs as they are shown.
#include <QDateTime>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QToolButton>

#include "app/TMainForm.h"
#include "options/TAPPlanguages.h"
#include "reports/SearchChoices.h"
#include "reports/forms/TExportRunner.h"
#include "reports/forms/TSearchPanelsForm.h"
#include "storage/SharedModel.h"
#include "widgets/TStringGrid.h"

namespace vantrel {

void TSearchPanelsForm::BuildOutputTools() {
  QLayout *tools = ToolsPanel->layout();
  PrintPreviewToolBarButton = new QToolButton(ToolsPanel);
  PrintPreviewToolBarButton->setObjectName("PrintPreviewToolBarButton");
  ExportToExcelToolBarButton = new QToolButton(ToolsPanel);
  ExportToExcelToolBarButton->setObjectName("ExportToExcelToolBarButton");
  for (QToolButton *b : {PrintPreviewToolBarButton, ExportToExcelToolBarButton}) {
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setEnabled(false);  // until a tab shows rows
    tools->addWidget(b);
  }
  connect(PrintPreviewToolBarButton, &QToolButton::clicked, this, &TSearchPanelsForm::PrintPreviewToolBarButtonClick);
  connect(ExportToExcelToolBarButton, &QToolButton::clicked, this, &TSearchPanelsForm::ExportToExcelToolBarButtonClick);
}

TReportSheet TSearchPanelsForm::SheetOf(const TReportTabPage &page) const {
  TTabView view;
  view.Columns = page.ShownColumns();
  if (page.Historical()) {
    // The page on screen, as the grid shows it.
    const TDataPager &pager = page.Pager();
    view.FirstRecord = std::max(pager.FromRecord - 1, 0);
    view.RecordCount = std::max(pager.ToRecord - pager.FromRecord + 1, 0);
  } else {
    view.Rows = page.agrid->SharedTable();  // its rows under the grid's current filter
  }
  return ReportSheetOf(page.SharedReport(), view, LangSnapshot(Lang), AppSettings.TimeZone);
}

void TSearchPanelsForm::PrintPreviewToolBarButtonClick() {
  const TReportTabPage *page = ActiveTab();
  if (!page) return;
  try {
    OpenPrintPreview(FMain ? static_cast<QWidget *>(FMain) : this, Lang.commands_block.printpreview,
                     PrintDocumentOf(SheetOf(*page), SheetLabels(LangSnapshot(Lang))));
  } catch (const std::exception &e) {
    ShowExportMessage(this, true, QString::fromUtf8(e.what()));
  }
}

void TSearchPanelsForm::ExportToExcelToolBarButtonClick() {
  if (!OPageControl->count()) return;
  QWidget *parent = FMain ? static_cast<QWidget *>(FMain) : this;
  AskSaveFileName(parent, Lang.commands_block.exporttoexcel,
                  ExportFileName("OperationData_", QDateTime::currentDateTime()),
                  QStringLiteral("Excel Workbook *.xlsx (*.xlsx)"), QStringLiteral("xlsx"),
                  [this, parent](const QString &path) {
                    // The sheets are read as the tabs show them now; the work copies nothing more.
                    std::vector<TReportSheet> sheets;
                    for (int i = 0; i < OPageControl->count(); ++i)
                      if (auto *page = qobject_cast<TReportTabPage *>(OPageControl->widget(i)))
                        sheets.push_back(SheetOf(*page));
                    const TSheetLabels labels = SheetLabels(LangSnapshot(Lang));
                    RunExportJob(
                        parent, Lang.commands_block.exporttoexcel,
                        [sheets = std::move(sheets), labels, chart = FChartImage, path](const TJobProgress &progress) {
                          ExportReportsToWorkbook(sheets, labels, chart, path, progress);
                        },
                        [parent] { ShowExportMessage(parent, false, Lang.messages_labels.exportcompleted); });
                  });
}

}  // namespace vantrel
