#pragma once
// One report tab: the main grid, the pager of historical results, and the
// right panel with the info and summary grids behind a splitter. The tab
// shows a finished report; it never changes the report's record table.
#include <QWidget>
#include <memory>

#include "records/TrackerModels.h"
#include "reports/SearchChoices.h"
#include "reports/TDataPager.h"
#include "reports/TSearchDriver.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QToolButton;

namespace vantrel {

class TStringGrid;

// What the tab's display and colour rules read from the search window.
struct TTabLooks {
  TLangText Lang;
  int TimeZone = 0;
  int64_t HighlightSeconds = 7200;
  double MileageLimit = 50;
};

class TReportTabPage : public QWidget {
  Q_OBJECT
 public:
  // id: the tracker id the tab and its pager are known by.
  TReportTabPage(const QString &id, TReportTabPtr tab, TTabLooks looks, QWidget *parent = nullptr);

  const QString &Id() const { return FId; }
  const TReportTab &Report() const { return *FTab; }
  const TReportTabPtr &SharedReport() const { return FTab; }
  // The column chooser's states the tab shows (item k governs column k + 1).
  const QList<bool> &ShownColumns() const { return FColumns; }
  bool Historical() const { return FTab->ReportIndex == 0; }
  int DataRowCount() const;  // rows of the report (visible ones)
  TDataPager &Pager() { return FPager; }
  const TDataPager &Pager() const { return FPager; }

  // Shows the pager's current page (historical tabs).
  void ShowPage();
  // Column k + 1 of the main grid shown when states[k].
  void ApplyColumns(const QList<bool> &states);
  // Replaces the on/off grid's row filter.
  void SetMainFilter(const TRowFilter &filter);
  void SetLooks(const TTabLooks &looks);

  TStringGrid *agrid, *infogrid, *bgrid;
  QWidget *pager, *infopanel;
  QSplitter *Splitter;
  QToolButton *PagerFirst, *PagerPrev, *PagerNext, *PagerLast;
  QLineEdit *PagerFrom;
  QLabel *PagerFromLabel, *PagerToLabel, *PagerTo, *PagerViewLabel;
  QComboBox *PagerLimitCount;

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void BuildPager();
  void MirrorPagerArrows();
  void FillInfo();
  void SetHooks();

  QString FId;
  TReportTabPtr FTab;
  TTabLooks FLooks;
  TColumnDefs FDefs;
  TDataPager FPager;
  QList<bool> FColumns;  // the column chooser's states
  int FSizedFor = 0;     // the page size the columns were last sized for
};

}  // namespace vantrel
