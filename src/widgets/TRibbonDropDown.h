#pragma once
// The drop-down of a ribbon menu button (see TRibbon.h).
#include <QFrame>
#include <QPointer>

class QLabel;
class QVBoxLayout;

namespace vantrel {

class TRibbon;
class TRibbonButton;

// The pop-up under a menu button. The header shows a caption; the footer (a
// size grip) can be hidden.
class TRibbonDropDown : public QFrame {
  Q_OBJECT
 public:
  TRibbonDropDown(TRibbon *ribbon, TRibbonButton *button, QWidget *parent);

  TRibbonButton *Button() const { return FButton; }
  // Shows panel from now on; the panel becomes the drop-down's child and stays so.
  void SetPanel(QWidget *panel);
  QWidget *Panel() const { return FPanel; }
  void SetCaption(const QString &caption);
  QString Caption() const;
  void SetFooterVisible(bool on);
  bool FooterVisible() const;

  // Closes every other drop-down of the ribbon, then shows this one under its button.
  void Open();
  bool IsOpen() const { return isVisible(); }

 signals:
  // Before the drop-down shows (after the others closed).
  void AboutToOpen();

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  void FocusPanel();
  void AnnounceFocus();

  TRibbon *FRibbon;
  TRibbonButton *FButton;
  QPointer<QWidget> FPanel;
  QLabel *FHeader;
  QWidget *FFooter;
  QVBoxLayout *FBody;
  QPointer<QWidget> FUnderMouse;  // ribbon button the pointer is over
};

}  // namespace vantrel
