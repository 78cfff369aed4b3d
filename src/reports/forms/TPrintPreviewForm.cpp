/*
 * Shows a report that is already laid out, one page at a time, and sends the same report to a
 * printer or a PDF. Buttons and page box lead to ShowPage, which sets FPage and the controls;
 * Render then paints that page at the scale PixelsPerInch gives. Printing and PDF go through
 * RunExportJob with their own share of FReport, so the pages outlive this window if a job still
 * needs them.
 */
#include "reports/forms/TPrintPreviewForm.h"

#include <QComboBox>
#include <QEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "options/TAPPlanguages.h"
#include "reports/ReportSheets.h"
#include "reports/forms/TExportRunner.h"

namespace vantrel {

namespace {

// The paper as drawn on screen, A4 landscape; a real printer is set up by
// TReportPrinter::SetUpDevice instead.
constexpr double MarginMm = 10;
constexpr double PaperWidthMm = 297, PaperHeightMm = 210;

// Most of the texts are signs such as "|<", so the tooltip and the accessible name carry the
// words.
QToolButton *Button(QWidget *parent, const char *name, const QString &text, const QString &accessible) {
  auto *b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(accessible);
  b->setAccessibleName(accessible);
  return b;
}

}  // namespace

TPrintPreviewForm::TPrintPreviewForm(std::shared_ptr<const TReportPrinter> report, QWidget *parent)
    : QDialog(parent), FReport(std::move(report)) {
  setObjectName("PrintPreviewForm");
  setAttribute(Qt::WA_DeleteOnClose);
  setAccessibleName(tr("Print preview"));
  auto *layout = new QVBoxLayout(this);
  auto *bar = new QHBoxLayout;
  FirstButton = Button(this, "FirstButton", QStringLiteral("|<"), tr("First page"));
  PrevButton = Button(this, "PrevButton", QStringLiteral("<"), tr("Previous page"));
  PageEdit = new QSpinBox(this);
  PageEdit->setObjectName("PageEdit");
  PageEdit->setAccessibleName(tr("Page number"));
  PageEdit->setRange(1, FReport->PageCount());
  PageCountLabel = new QLabel(QStringLiteral("/ %1").arg(FReport->PageCount()), this);
  PageCountLabel->setObjectName("PageCountLabel");
  PageCountLabel->setAccessibleName(tr("Pages"));
  NextButton = Button(this, "NextButton", QStringLiteral(">"), tr("Next page"));
  LastButton = Button(this, "LastButton", QStringLiteral(">|"), tr("Last page"));
  ZoomComboBox = new QComboBox(this);
  ZoomComboBox->setObjectName("ZoomComboBox");
  ZoomComboBox->setAccessibleName(tr("Zoom"));
  // The item's data is the percentage; 0 marks the width-dependent zoom, for which PixelsPerInch
  // and eventFilter both test.
  ZoomComboBox->addItem(tr("Page width"), 0);
  for (const int percent : {50, 75, 100, 150, 200}) ZoomComboBox->addItem(QStringLiteral("%1 %").arg(percent), percent);
  PrintButton = Button(this, "PrintButton", tr("Print"), tr("Print"));
  PdfButton = Button(this, "PdfButton", QStringLiteral("PDF"), tr("Export to PDF"));
  for (QWidget *w : std::initializer_list<QWidget *>{FirstButton, PrevButton, PageEdit, PageCountLabel, NextButton,
                                                     LastButton, ZoomComboBox, PrintButton, PdfButton})
    bar->addWidget(w);
  // Seven widgets, up to the zoom box, come before the stretch; Print and PDF are pushed to the
  // right edge. A widget added before them changes this index.
  bar->insertStretch(7, 1);
  layout->addLayout(bar);
  Scroll = new QScrollArea(this);
  Scroll->setObjectName("PageScroll");
  Scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  Scroll->setBackgroundRole(QPalette::Dark);
  PageView = new QLabel(Scroll);
  PageView->setObjectName("PageView");
  PageView->setAccessibleName(tr("Page"));
  Scroll->setWidget(PageView);
  layout->addWidget(Scroll, 1);
  resize(1100, 800);

  connect(FirstButton, &QToolButton::clicked, this, [this] { ShowPage(0); });
  connect(PrevButton, &QToolButton::clicked, this, [this] { ShowPage(FPage - 1); });
  connect(NextButton, &QToolButton::clicked, this, [this] { ShowPage(FPage + 1); });
  connect(LastButton, &QToolButton::clicked, this, [this] { ShowPage(FReport->PageCount() - 1); });
  connect(PageEdit, &QSpinBox::valueChanged, this, [this](int page) { ShowPage(page - 1); });
  connect(ZoomComboBox, &QComboBox::currentIndexChanged, this, [this] { Render(); });
  connect(PrintButton, &QToolButton::clicked, this, &TPrintPreviewForm::PrintButtonClick);
  connect(PdfButton, &QToolButton::clicked, this, &TPrintPreviewForm::PdfButtonClick);
  Scroll->installEventFilter(this);
  // No page yet: with FPage at 0, ShowPage(0) would return early and leave the buttons unset.
  FPage = -1;
  ShowPage(0);
}

void TPrintPreviewForm::ShowPage(int page) {
  // The buttons may ask for a page before the first or after the last; clamping takes care of
  // that. It needs a report of at least one page, as the upper bound may not lie below 0.
  page = std::clamp(page, 0, FReport->PageCount() - 1);
  if (page == FPage) return;
  FPage = page;
  {
    // Pages count from 0 here and from 1 in the box. Without the blocker, setting the box would
    // call ShowPage a second time from within.
    const QSignalBlocker quiet(PageEdit);
    PageEdit->setValue(page + 1);
  }
  FirstButton->setEnabled(page > 0);
  PrevButton->setEnabled(page > 0);
  NextButton->setEnabled(page + 1 < FReport->PageCount());
  LastButton->setEnabled(page + 1 < FReport->PageCount());
  // Not before the window is laid out: the page area's first size draws it.
  if (Scroll->isVisible()) Render();
}

// The scale of the page image. 100 % is 96 pixels per inch, so 150 % gives 144. For page width the
// free room is divided by the paper's 11.69 inches: 1169 pixels give about 100.
double TPrintPreviewForm::PixelsPerInch() const {
  const int percent = ZoomComboBox->currentData().toInt();
  if (percent > 0) return 96.0 * percent / 100;
  // Room for a vertical scroll bar whether it shows or not, so showing it never
  // narrows the page (which could hide it again).
  const int room =
      Scroll->width() - 2 * Scroll->frameWidth() - 2 * Scroll->verticalScrollBar()->sizeHint().width();
  // The lower limit keeps the image from becoming empty when the area is tiny or room is negative.
  return std::max(24.0, room / (PaperWidthMm / 25.4));
}

void TPrintPreviewForm::Render() {
  // Only the page in view is held: one image, replaced on every turn.
  const double ppi = PixelsPerInch();
  // At 96 pixels per inch the sheet is 1123 by 794 pixels.
  QImage image(QSize(qRound(PaperWidthMm / 25.4 * ppi), qRound(PaperHeightMm / 25.4 * ppi)), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The margin is in pixels, about 38 at 96 per inch, so it must be applied before scale; after
  // it, the same number would count in report units. PaintPage then draws with its origin inside
  // the margin.
  painter.translate(MarginMm / 25.4 * ppi, MarginMm / 25.4 * ppi);
  painter.scale(ppi / TReportPrinter::UnitsPerInch, ppi / TReportPrinter::UnitsPerInch);
  FReport->PaintPage(painter, FPage);
  // The painter has to let go of the image before it is turned into a pixmap.
  painter.end();
  PageView->setPixmap(QPixmap::fromImage(image));
  // The scroll area does not size its widget by itself, so the label is given the page's size and
  // the scroll bars follow from it.
  PageView->resize(image.size());
  PageView->setAccessibleDescription(QStringLiteral("Page %1/%2").arg(FPage + 1).arg(FReport->PageCount()));
}

// A new size of the scroll area matters only for page width, or when nothing has been drawn yet:
// ShowPage in the constructor leaves the first drawing to this. A fixed percentage keeps its
// image. The event is passed on in either case.
bool TPrintPreviewForm::eventFilter(QObject *watched, QEvent *event) {
  if (watched == Scroll && event->type() == QEvent::Resize &&
      (ZoomComboBox->currentData().toInt() == 0 || PageView->pixmap().isNull()))
    Render();
  return QDialog::eventFilter(watched, event);
}

void TPrintPreviewForm::PrintButtonClick() {
  // Shared because the dialog is deleted on closing while the job still prints: the printer lives
  // until the last closure holding it is gone. It is set up before the dialog is made, so the
  // dialog opens with those settings.
  auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
  TReportPrinter::SetUpDevice(*printer);
  printer->setDocName(FReport->Document().Title);
  auto *dialog = new QPrintDialog(printer.get(), this);
  dialog->setObjectName("PrintDialog");
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // QPrintDialog has an accepted signal of its own that passes the printer; this picks the plain
  // one of QDialog.
  connect(dialog, qOverload<>(&QDialog::accepted), this, [this, printer, report = FReport] {
    RunExportJob(this, windowTitle(),
                 [printer, report](const TJobProgress &progress) { report->Print(*printer, progress); }, {});
  });
  dialog->open();
}

// The proposed name is built from the current time. Nothing is written until a path is chosen;
// then the job writes the PDF, and the message that it is complete appears only after success, as
// RunExportJob itself reports a failure.
void TPrintPreviewForm::PdfButtonClick() {
  const QString name = ExportFileName(QStringLiteral("Report_"), QDateTime::currentDateTime());
  AskSaveFileName(this, Lang.commands_block.save, name, QStringLiteral("PDF *.pdf (*.pdf)"), QStringLiteral("pdf"),
                  [this](const QString &path) {
                    RunExportJob(
                        this, windowTitle(),
                        [report = FReport, path](const TJobProgress &progress) { report->WritePdf(path, progress); },
                        [this] { ShowExportMessage(this, false, Lang.messages_labels.exportcompleted); });
                  });
}

}  // namespace vantrel
