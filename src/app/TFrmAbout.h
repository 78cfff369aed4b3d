#pragma once
// The about window, also the splash shown while the program starts: a
// borderless picture with the version and platform, centred on the screen.
// Escape or a click hides it.
#include <QWidget>

class QLabel;

namespace vantrel {

class TFrmAbout : public QWidget {
  Q_OBJECT
 public:
  explicit TFrmAbout(QWidget *parent = nullptr);

  QLabel *VersionLabel;
  QLabel *PlatformLabel;

  // Shows the window on top of the others without taking the keyboard focus.
  void ShowAsSplash();
  // Shows it as the About box.
  void ShowAbout();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

 private:
  void CentreOnScreen();
  QPixmap FPicture;
};

}  // namespace vantrel
