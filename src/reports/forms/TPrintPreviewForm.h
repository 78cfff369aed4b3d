#pragma once
// The print preview: one page of a paginated report at a time, painted when it
// is shown (so the first page opens at once and memory stays flat whatever the
// page count), with page turning, zoom, printing and PDF export of the same pages.
#include <QDialog>
#include <memory>

#include "reports/TReportPrinter.h"

class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace vantrel {

class TPrintPreviewForm : public QDialog {
  Q_OBJECT
 public:
  TPrintPreviewForm(std::shared_ptr<const TReportPrinter> report, QWidget *parent = nullptr);

  int Page() const { return FPage; }  // 0-based
  void ShowPage(int page);
  void PrintButtonClick();
  void PdfButtonClick();
  const TReportPrinter &Report() const { return *FReport; }

  QToolButton *FirstButton, *PrevButton, *NextButton, *LastButton, *PrintButton, *PdfButton;
  QSpinBox *PageEdit;
  QLabel *PageCountLabel, *PageView;
  QComboBox *ZoomComboBox;
  QScrollArea *Scroll;

 protected:
  // At page width the page is drawn for the page area's size, once it has one.
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void Render();
  double PixelsPerInch() const;

  std::shared_ptr<const TReportPrinter> FReport;
  int FPage = 0;
};

}  // namespace vantrel
