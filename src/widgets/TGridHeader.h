#pragma once
// Title row of the grid: column titles, a check box in the check column that
// sets every row, and header clicks that ask for sorting.
#include <QHeaderView>

namespace vantrel {

class TGridHeader : public QHeaderView {
  Q_OBJECT
 public:
  explicit TGridHeader(QWidget *parent = nullptr);

 signals:
  void CheckBoxClicked();
  void TitleClicked(int col);

 protected:
  void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;

 private:
  bool HasCheckBox(int logicalIndex) const;
  int FPressed = -1;
  QPoint FPressPos;
};

}  // namespace vantrel
