/*
 * Shows one finished report in a main grid, with an info grid and, for on/off reports, a summary
 * grid beside it. The constructor builds the widgets, installs the display hooks and then fills
 * the main grid by kind: a page of records for a historical report, or all rows at once for a
 * fleet or on/off report. The pager controls change FPager and then call ShowPage, which rebuilds
 * the grid from that state and applies FColumns again. Cells hold raw values; the hooks turn them
 * into text and colour from FLooks, so new looks need a repaint and no refill.
 */
#include "reports/forms/TReportTabPage.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "reports/FleetSummary.h"
#include "reports/ReportDisplay.h"
#include "reports/Reports.h"
#include "widgets/TStringGrid.h"

namespace vantrel {

namespace {

QColor ToneColor(TCellTone tone) {
  switch (tone) {
    case TCellTone::Green:
      return QColor(0, 128, 0);
    case TCellTone::Red:
      return QColor(Qt::red);
    case TCellTone::Default:
      break;
  }
  // A default-constructed QColor is invalid, so the Default tone yields no colour at all rather
  // than black.
  return {};
}

TStringGrid *NewGrid(const QString &name, const QString &accessible, QWidget *parent) {
  auto *g = new TStringGrid(parent);
  g->setObjectName(name);
  g->setAccessibleName(accessible);
  return g;
}

// The grid's context menu: copy the selected cells as shown (Ctrl+C works in the grid itself).
void AddCopyMenu(TStringGrid *grid, const QString &name) {
  auto *copy = new QAction(QObject::tr("Copy"), grid);
  copy->setObjectName(name);
  copy->setShortcut(QKeySequence::Copy);
  // The main and summary grids of a tab each carry a Copy action with the same keys. Widget
  // context ties each to its own grid's focus; with Qt's default window context the two would be
  // ambiguous and neither would fire.
  copy->setShortcutContext(Qt::WidgetShortcut);
  QObject::connect(copy, &QAction::triggered, grid, [grid] { grid->CopySelection(); });
  grid->addAction(copy);
  grid->setContextMenuPolicy(Qt::ActionsContextMenu);
}

}  // namespace

// The tab and looks arguments are moved into members, so the body must read FTab and FLooks. The
// id is appended to the object names, which keeps the widgets of several open tabs apart.
TReportTabPage::TReportTabPage(const QString &id, TReportTabPtr tab, TTabLooks looks, QWidget *parent)
    : QWidget(parent), FId(id), FTab(std::move(tab)), FLooks(std::move(looks)) {
  setObjectName("tabsheet" + id);
  FDefs = BuildColumnDefs(FTab->Model, FLooks.Lang);
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Splitter = new QSplitter(Qt::Horizontal, this);
  Splitter->setObjectName("splitter" + id);
  Splitter->setAccessibleName(tr("Report and summary"));
  layout->addWidget(Splitter);

  auto *mainpanel = new QWidget(Splitter);
  mainpanel->setObjectName("mainpanel" + id);
  auto *mainLayout = new QVBoxLayout(mainpanel);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  agrid = NewGrid("agrid" + id, FTab->Caption, mainpanel);
  agrid->SetNumbering(true);
  agrid->SetFixedColumn(true);
  agrid->SetBanding(true);
  agrid->SetSortOnTitleClick(false);
  mainLayout->addWidget(agrid, 1);
  pager = new QWidget(mainpanel);
  pager->setObjectName("pager" + id);
  pager->setFixedHeight(40);
  mainLayout->addWidget(pager);
  // Built for every kind of report, even those that hide the pager further down, because
  // MirrorPagerArrows uses the buttons on any change of layout direction.
  BuildPager();

  infopanel = new QWidget(Splitter);
  infopanel->setObjectName("infopanel" + id);
  auto *infoLayout = new QVBoxLayout(infopanel);
  infoLayout->setContentsMargins(0, 0, 0, 0);
  infogrid = NewGrid("infogrid" + id, tr("Report information"), infopanel);
  infogrid->SetTitleRowVisible(false);
  infogrid->SetSortOnTitleClick(false);
  infoLayout->addWidget(infogrid);
  bgrid = NewGrid("bgrid" + id, tr("Summary"), infopanel);
  bgrid->SetFixedColumn(true);
  bgrid->SetSortOnTitleClick(false);
  infoLayout->addWidget(bgrid, 1);
  AddCopyMenu(agrid, "Copy1" + id);
  AddCopyMenu(bgrid, "Copy2" + id);
  infoLayout->addStretch(0);  // keeps the info grid at the top while the summary grid is hidden
  // Only the main panel stretches: when the window grows, the right panel keeps its width. The
  // sizes set next are shared out in proportion if the splitter is not 1045 pixels wide.
  Splitter->setStretchFactor(0, 1);
  Splitter->setSizes({800, 245});

  FillInfo();
  SetHooks();  // before the first sizing, which measures the shown texts
  if (Historical()) {
    bgrid->hide();
    // A report without a record table counts as 0 rows. ShowPage then returns at once, so the
    // pager's labels keep the texts they were built with.
    PagerReset(FPager, FTab->Records ? FTab->Records->DataRowCount() : 0, FTab->LimitRecords);
    FPager.id = id;
    ShowPage();
  } else if (FTab->Fleet) {
    // One row per vehicle and the totals row; sorted by any column on a title click.
    pager->hide();
    bgrid->hide();
    const TTextTable &rows = FTab->Main.Rows;
    agrid->Reset(FleetColumnCount, FleetTitles(FLooks.Lang));
    for (int r = 0; r < rows.RowCount(); ++r) agrid->Table().AddRow(rows.Row(r));
    agrid->SetSortOnTitleClick(true);
    agrid->SetFixedLastRows(1);  // the totals
    agrid->HideColumn(fcRowKind);
    if (!FleetColumnInUse(*FTab, fcDay)) agrid->HideColumn(fcDay);
    agrid->Refresh();
    agrid->AutoSizeColumns();
  } else {
    pager->hide();
    const TTextTable &rows = FTab->Main.Rows;
    // Columns 20 and 21 carry the grid filter's data: kept, not shown.
    agrid->Reset(std::max(16, rows.ColCount()), OperationsTitles(FLooks.Lang));
    for (int r = 0; r < rows.RowCount(); ++r) agrid->Table().AddRow(rows.Row(r));
    agrid->SetFilter(rows.Filter());
    // The first 16 columns, 0 to 15, stay in view. A table of 22 columns gets 16 to 21 hidden; for
    // one of 16 or fewer, max() above makes a 16-column grid and this loop hides nothing.
    for (int c = 16; c < agrid->ColCount(); ++c) agrid->HideColumn(c);
    agrid->Refresh();
    agrid->AutoSizeColumns();
    const auto &summary = FTab->Summary;
    if (!summary.empty()) {
      // Row 0 of the summary gives both the titles and the column count, so the data starts at row
      // 1. The empty check above protects this access.
      bgrid->Reset(summary[0].size(), summary[0]);
      for (size_t r = 1; r < summary.size(); ++r) bgrid->AddRow(summary[r]);
      bgrid->AutoSizeColumns();
    }
  }
}

void TReportTabPage::BuildPager() {
  auto *row = new QHBoxLayout(pager);
  row->setContentsMargins(4, 2, 4, 2);
  auto button = [&](QToolButton *&b, const char *name, const QString &text, Qt::ArrowType arrow) {
    b = new QToolButton(pager);
    b->setObjectName(name + FId);
    b->setArrowType(arrow);
    b->setText(text);
    b->setToolTip(text);
    b->setAccessibleName(text);
    row->addWidget(b);
  };
  button(PagerFirst, "PagerFirst", tr("First page"), Qt::NoArrow);
  // The helper has already used the long text for the tooltip and the accessible name; this
  // replaces just the face of the button, which has no arrow.
  PagerFirst->setText(QStringLiteral("|<"));
  button(PagerPrev, "PagerPrev", tr("Previous page"), Qt::LeftArrow);
  PagerFromLabel = new QLabel(QStringLiteral(" Page "), pager);
  row->addWidget(PagerFromLabel);
  PagerFrom = new QLineEdit(QStringLiteral("1"), pager);
  PagerFrom->setObjectName("PagerFrom" + FId);
  PagerFrom->setAccessibleName(tr("Page number"));
  PagerFrom->setFixedWidth(70);
  PagerFrom->setAlignment(Qt::AlignCenter);
  PagerFromLabel->setBuddy(PagerFrom);
  row->addWidget(PagerFrom);
  PagerToLabel = new QLabel(" " + FLooks.Lang(u"common_labels", u"_of") + " ", pager);
  row->addWidget(PagerToLabel);
  PagerTo = new QLabel(QStringLiteral(" n/a "), pager);
  PagerTo->setObjectName("PagerTo" + FId);
  PagerTo->setAccessibleName(tr("Pages"));
  row->addWidget(PagerTo);
  button(PagerNext, "PagerNext", tr("Next page"), Qt::RightArrow);
  button(PagerLast, "PagerLast", tr("Last page"), Qt::NoArrow);
  PagerLast->setText(QStringLiteral(">|"));
  MirrorPagerArrows();
  PagerLimitCount = new QComboBox(pager);
  PagerLimitCount->setObjectName("PagerLimitCount" + FId);
  PagerLimitCount->setAccessibleName(tr("Rows per page"));
  for (const int size : PagerSizes) PagerLimitCount->addItem(QString::number(size));
  // findText gives -1 for a size that is not offered, which would leave the box without a
  // selection; max() picks the first entry instead.
  PagerLimitCount->setCurrentIndex(std::max(0, PagerLimitCount->findText(QString::number(FTab->LimitRecords))));
  row->addWidget(PagerLimitCount);
  row->addStretch(1);
  PagerViewLabel = new QLabel(QStringLiteral("n/a"), pager);
  PagerViewLabel->setObjectName("PagerViewLabel" + FId);
  PagerViewLabel->setAccessibleName(tr("Rows shown"));
  row->addWidget(PagerViewLabel);

  // The free functions need the vantrel:: prefix because the button members of the same names hide
  // them inside the class. Each one moves FPager, and ShowPage then draws whatever page it stands
  // on.
  connect(PagerFirst, &QToolButton::clicked, this, [this] { vantrel::PagerFirst(FPager), ShowPage(); });
  connect(PagerPrev, &QToolButton::clicked, this, [this] { vantrel::PagerPrev(FPager), ShowPage(); });
  connect(PagerNext, &QToolButton::clicked, this, [this] { vantrel::PagerNext(FPager), ShowPage(); });
  connect(PagerLast, &QToolButton::clicked, this, [this] { vantrel::PagerLast(FPager), ShowPage(); });
  // Whatever PagerGoTo makes of the typed text, ShowPage writes FPager.Page back into the edit, so
  // the edit ends up showing the real page.
  connect(PagerFrom, &QLineEdit::returnPressed, this, [this] { PagerGoTo(FPager, PagerFrom->text()), ShowPage(); });
  // Connected after the starting size is selected, so that building the pager does not draw a page
  // before the rest of the tab exists.
  connect(PagerLimitCount, &QComboBox::currentTextChanged, this,
          [this](const QString &text) { PagerSetLimit(FPager, text.toInt()), ShowPage(); });
}

void TReportTabPage::MirrorPagerArrows() {
  // Arrows point the way the pages go in the reading direction (the texts of
  // First and Last are mirrored by the text layout itself).
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  PagerPrev->setArrowType(rtl ? Qt::RightArrow : Qt::LeftArrow);
  PagerNext->setArrowType(rtl ? Qt::LeftArrow : Qt::RightArrow);
}

// The tab inherits its direction from the tab control, whose direction can change with the
// language while tabs are open; the arrows set in BuildPager would then point the wrong way.
void TReportTabPage::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LayoutDirectionChange) MirrorPagerArrows();
}

// A historical tab counts the whole record table, not the page on show. The other kinds count the
// rows the grid's filter lets through, so a filter can bring the result down to 0.
int TReportTabPage::DataRowCount() const {
  if (Historical()) return FTab->Records ? FTab->Records->DataRowCount() : 0;
  return agrid->VisibleRowCount();
}

void TReportTabPage::ShowPage() {
  if (!Historical() || !FTab->Records) return;
  const TResultGrid &records = *FTab->Records;
  const QStringList items = ColumnChooserItems(true, FDefs, FLooks.Lang);
  // One column more than the chooser has items: column 0 comes first with an empty title, so item
  // k lands in column k + 1, the offset ApplyColumns relies on.
  const int cols = static_cast<int>(items.size()) + 1;
  QStringList titles{QString()};
  titles += items;
  agrid->Reset(cols, titles);
  // Only the page's rows are copied: at most 50 whatever the record count.
  std::vector<std::string_view> cells;
  // FromRecord and ToRecord are 1-based and inclusive, while DataRow counts from 0. A page of
  // records 51 to 100 therefore reads data rows 50 to 99.
  for (int i = FPager.FromRecord; i <= FPager.ToRecord; ++i) {
    records.Rows.RowCells(records.DataRow(i - 1), cells);
    // Cells beyond the titled columns are cut off; a shorter row is passed on as it is.
    if (static_cast<int>(cells.size()) > cols) cells.resize(static_cast<size_t>(cols));
    agrid->Table().AddRow(cells);
  }
  // Numbering continues across pages: the page that begins at record 51 numbers its first row 51.
  agrid->SetNumbering(true, FPager.FromRecord);
  agrid->Refresh();
  ApplyColumns(FColumns);
  PagerFrom->setText(QString::number(FPager.Page));
  PagerTo->setText(" " + QString::number(FPager.ToPage) + " ");
  PagerViewLabel->setText(QStringLiteral(" %1 %2 - %3 %4 %5")
                              .arg(FLooks.Lang(u"common_labels", u"_view"))
                              .arg(FPager.FromRecord)
                              .arg(FPager.ToRecord)
                              .arg(FLooks.Lang(u"common_labels", u"_of"))
                              .arg(FPager.RecordsCount));
  PagerFirst->setEnabled(FPager.FirstPrevEnabled);
  PagerPrev->setEnabled(FPager.FirstPrevEnabled);
  PagerNext->setEnabled(FPager.NextLastEnabled);
  PagerLast->setEnabled(FPager.NextLastEnabled);
  // Sized on the first page of a page size only: measuring every cell's shown
  // text on each turn would cost more than the turn itself.
  if (FSizedFor != FPager.LimitRecords) {
    // FSizedFor starts at 0, so the first page gets measured. Turning pages at 20 rows keeps those
    // widths; changing to 50 rows measures once more.
    agrid->AutoSizeColumns();
    FSizedFor = FPager.LimitRecords;
  }
}

void TReportTabPage::ApplyColumns(const QList<bool> &states) {
  // Kept so that ShowPage can apply the same choice after each Reset. ShowPage passes FColumns
  // itself, and assigning it to itself changes nothing.
  FColumns = states;
  // Starting from all columns shown undoes the hiding of an earlier call. Columns past the end of
  // the list stay shown here, so an empty list, as before the first choice, hides none.
  agrid->ShowAllColumns();
  for (int k = 0; k < states.size(); ++k)
    if (!states[k]) agrid->HideColumn(k + 1);
  // Columns past the shown ones carry data for filters and totals.
  if (!Historical())
    for (int c = FTab->Fleet ? FleetShownColumns : 16; c < agrid->ColCount(); ++c) agrid->HideColumn(c);
  // A fleet column that is not in use stays hidden even when its state says shown, which is why
  // this comes after the chooser's states. Column 0 is left out of the check.
  if (FTab->Fleet)
    for (int c = 1; c < FleetShownColumns; ++c)
      if (!FleetColumnInUse(*FTab, c)) agrid->HideColumn(c);
}

void TReportTabPage::SetMainFilter(const TRowFilter &filter) {
  agrid->SetFilter(filter);
}

void TReportTabPage::SetLooks(const TTabLooks &looks) {
  FLooks = looks;
  SetHooks();
  agrid->Model()->RepaintCells();
}

// The info grid's title row is hidden, so the fixed height at the end counts data rows and the
// frame alone: 8 rows of 24 pixels with a 1-pixel frame give 194.
void TReportTabPage::FillInfo() {
  const auto &info = FTab->Info;
  infogrid->Reset(2);
  for (const QStringList &row : info) infogrid->AddRow(row);
  // Taken from the second cell of info row 5 and captured by value in the hook. A list of five
  // rows or fewer, or a row with one cell, gives an empty code.
  const QString typeCode = info.size() > 5 ? info[5].value(1) : QString();
  // The hook receives column before row, but InfoDisplayText takes row before column; swapping
  // them would still compile.
  infogrid->SetDisplayTextHook([this, typeCode](int col, int row, const QString &raw) {
    return InfoDisplayText(row, col, raw, typeCode, FLooks.Lang);
  });
  infogrid->AutoSizeColumns();
  // Every info row in view without scrolling.
  infogrid->setFixedHeight(infogrid->verticalHeader()->defaultSectionSize() * static_cast<int>(info.size()) +
                           2 * infogrid->frameWidth());
}

// The lambdas capture this and read FLooks and FDefs at each call, so they follow later changes.
// FDefs must be built before the first text is asked for. Fleet tabs get a text hook and no colour
// hook.
void TReportTabPage::SetHooks() {
  if (Historical()) {
    agrid->SetDisplayTextHook([this](int col, int, const QString &raw) {
      return HistoricalDisplayText(FDefs, col, raw, FLooks.TimeZone, FLooks.Lang);
    });
    // The tone is judged from the text as shown, so the language passed here must be the one the
    // display hook used.
    agrid->SetFontColorHook([this](int, int, const QString &, const QString &shown) {
      return ToneColor(HistoricalCellTone(shown, FLooks.Lang));
    });
  } else if (FTab->Fleet) {
    agrid->SetDisplayTextHook(
        [this](int col, int, const QString &raw) { return FleetDisplayText(col, raw, FLooks.TimeZone); });
  } else {
    agrid->SetDisplayTextHook(
        [this](int col, int, const QString &raw) { return OnOffDisplayText(col, raw, FLooks.TimeZone); });
    // Here the tone comes from the raw value, which is compared with the highlight time and the
    // mileage limit, not from the formatted text.
    agrid->SetFontColorHook([this](int col, int, const QString &raw, const QString &) {
      return ToneColor(OnOffCellTone(col, raw, FLooks.HighlightSeconds, FLooks.MileageLimit));
    });
  }
}

}  // namespace vantrel
