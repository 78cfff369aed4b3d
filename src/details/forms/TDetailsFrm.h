#pragma once
// The account details panel on the main window's Account Details page: the
// users or the trackers of the active account (AccountDetails builds the
// rows), the days left before each expiry coloured against three thresholds.
#include <QDate>
#include <QWidget>
#include <functional>
#include <memory>

#include "details/AccountDetails.h"
#include "reports/ShownGrid.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace vantrel {

class TMainForm;
class TStringGrid;

class TDetailsFrm : public QWidget {
  Q_OBJECT
 public:
  // Puts the grid into the main window's details tab, lends the threshold and
  // tools panels to its drop-downs, wires its two report buttons and shows the
  // users report.
  explicit TDetailsFrm(TMainForm *main);

  // Whether a data folder is listed (default: the configuration's folders).
  std::function<bool()> HaveDataFolders;
  // The day the days are counted from (default: today's local date).
  std::function<QDate()> Today;

  TDetailsMode Mode() const { return FMode; }
  void UsersButtonClick();
  void TrackersButtonClick();
  // Builds the grid of the current mode again.
  void Rebuild();
  void Translation();
  // The list as shown, exported to a workbook or printed.
  void ExportToExcelToolBarButtonClick();
  void PrintPreviewToolBarButtonClick();

  TStringGrid *DetailsStringGrid;
  QWidget *highlightPanel, *ToolsPanel;
  QGroupBox *TrackersThresholdsGroup, *UsersThresholdsGroup;
  QLabel *TrackerExpiryAlarmLabel, *RegExpiryAlarmLabel, *UserExpiryAlarmLabel;
  QLineEdit *TrackerExpiryAlarmTxt, *RegExpiryAlarmTxt, *UserExpiryAlarmTxt;
  QToolButton *PrintPreviewToolBarButton, *ExportToExcelToolBarButton;

 private:
  void BuildPanels();
  void GridReset();
  QColor CellColor(int col, const QString &raw) const;
  std::shared_ptr<TListGrid> ShownList() const;
  QString ReportTitle() const;

  TMainForm *FMain;
  TDetailsMode FMode = TDetailsMode::Users;
};

}  // namespace vantrel
