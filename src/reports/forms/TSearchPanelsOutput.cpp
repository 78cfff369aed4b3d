// The search window's output commands: print preview and the workbook of all
// tabs, both reading the tabs as they are shown, and the export menu's tracks
// (GPX or KML of every tab or the active one).
#include <QDateTime>
#include <QHBoxLayout>
#include <QMenu>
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

// The three output buttons start disabled here; OPageControlChange enables them later, when the
// active tab has rows.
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

  ExportTracksToolBarButton = new QToolButton(ToolsPanel);
  ExportTracksToolBarButton->setObjectName("ExportTracksToolBarButton");
  ExportTracksToolBarButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // InstantPopup opens the menu on a press, so the button needs no click handler of its own; the
  // work hangs on the four actions.
  ExportTracksToolBarButton->setPopupMode(QToolButton::InstantPopup);
  ExportTracksToolBarButton->setEnabled(false);
  auto *menu = new QMenu(ExportTracksToolBarButton);
  menu->setObjectName("ExportTracksMenu");
  // The action pointer is taken by reference so that each call fills the member it names. The
  // connection copies format and allTabs, since both parameters are gone by the time the user
  // picks an entry: GpxActiveTabAction ends in ExportTracks(Gpx, false).
  auto add = [&](QAction *&action, const char *name, TTrackFormat format, bool allTabs) {
    action = menu->addAction(QString());
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [this, format, allTabs] { ExportTracks(format, allTabs); });
  };
  add(GpxAllTabsAction, "GpxAllTabsAction", TTrackFormat::Gpx, true);
  add(GpxActiveTabAction, "GpxActiveTabAction", TTrackFormat::Gpx, false);
  menu->addSeparator();
  add(KmlAllTabsAction, "KmlAllTabsAction", TTrackFormat::Kml, true);
  add(KmlActiveTabAction, "KmlActiveTabAction", TTrackFormat::Kml, false);
  ExportTracksToolBarButton->setMenu(menu);
  tools->addWidget(ExportTracksToolBarButton);
}

// Preview and workbook both describe a tab through this method, so they agree on its columns and
// rows. A historical tab is given as a record range, any other as the table its grid shares.
TReportSheet TSearchPanelsForm::SheetOf(const TReportTabPage &page) const {
  TTabView view;
  view.Columns = page.ShownColumns();
  if (page.Historical()) {
    // The page on screen, as the grid shows it.
    const TDataPager &pager = page.Pager();
    // The pager counts records from 1 with both ends included, the view from 0 with a count:
    // records 101 to 200 become FirstRecord 100 and RecordCount 100. The lower bound of 0 keeps an
    // empty range, such as 1 to 0, from giving negative numbers.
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
  // An exception must not leave a slot and pass through Qt's event loop, so a failure to build or
  // open the preview ends as a message.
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
                    // Tabs become sheets in their order on screen, whether or not they hold rows.
                    // This runs once a path is chosen, unlike ExportTracks, which collects its
                    // tabs before it asks.
                    for (int i = 0; i < OPageControl->count(); ++i)
                      if (auto *page = qobject_cast<TReportTabPage *>(OPageControl->widget(i)))
                        sheets.push_back(SheetOf(*page));
                    const TSheetLabels labels = SheetLabels(LangSnapshot(Lang));
                    // The job owns the sheets, moved into it, and its own labels, chart image and
                    // path. It therefore reads no widget, and FreeTabs may delete the pages while
                    // it works.
                    RunExportJob(
                        parent, Lang.commands_block.exporttoexcel,
                        [sheets = std::move(sheets), labels, chart = FChartImage, path](const TJobProgress &progress) {
                          ExportReportsToWorkbook(sheets, labels, chart, path, progress);
                        },
                        [parent] { ShowExportMessage(parent, false, Lang.messages_labels.exportcompleted); });
                  });
}

void TSearchPanelsForm::ExportTracks(TTrackFormat format, bool allTabs) {
  // Taken now and shared with the worker: an on/off tab's periods are its grid's
  // rows under its filter; a search while the dialog is open replaces nothing here.
  std::vector<TReportTabPtr> reports;
  // Runs parallel to reports: the same index means the same tab, so both must be filled together.
  // A null entry marks a historical tab, which has no filtered table to hand over.
  std::vector<std::shared_ptr<const TTextTable>> rows;
  for (int i = 0; i < OPageControl->count(); ++i) {
    const auto *page = qobject_cast<const TReportTabPage *>(OPageControl->widget(i));
    // With three tabs open and allTabs false, two are skipped here and both lists end with one
    // entry.
    if (!page || (!allTabs && page != ActiveTab())) continue;
    reports.push_back(page->SharedReport());
    rows.push_back(page->Historical() ? nullptr : page->agrid->SharedTable());
  }
  if (reports.empty()) return;
  QWidget *parent = FMain ? static_cast<QWidget *>(FMain) : this;
  const QString filter =
      format == TTrackFormat::Gpx ? QStringLiteral("GPX 1.1 (*.gpx)") : QStringLiteral("KML 2.2 (*.kml)");
  AskSaveFileName(
      parent, Lang.commands_block.exporttracks, ExportFileName("Tracks_", QDateTime::currentDateTime()), filter,
      TrackFormatSuffix(format), [parent, reports, rows, format](const QString &path) {
        // Shared by the two functions below: the work writes the counts and the completion reads
        // them afterwards. Neither can refer to a local variable, because this callback may have
        // returned by then.
        auto counts = std::make_shared<TTrackCounts>();
        RunExportJob(
            parent, Lang.commands_block.exporttracks,
            [reports, rows, format, path, counts, lang = LangSnapshot(Lang)](const TJobProgress &progress) {
              std::vector<TTrackTab> tabs;
              // TTrackTab gets plain pointers without ownership. The reports and rows captured by
              // this function keep the objects alive until WriteTrackFile returns.
              for (size_t i = 0; i < reports.size(); ++i) tabs.push_back({reports[i].get(), rows[i].get()});
              *counts = WriteTrackFile(format, tabs, lang, path, progress);
            },
            [parent, counts] {
              QString text = Lang.messages_labels.exportcompleted;
              // The second line appears only when something was left out; with LeftOut at 3, the
              // "%s" of the translated text becomes "3".
              if (counts->LeftOut > 0)
                text += "\n" +
                        QString(Lang.messages_labels.withoutposition).replace("%s", QString::number(counts->LeftOut));
              ShowExportMessage(parent, false, text);
            });
      });
}

}  // namespace vantrel
