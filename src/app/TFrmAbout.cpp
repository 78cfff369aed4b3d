/*
 * Draws a fixed-size picture window that serves as both start-up splash and About box; the two
 * show methods differ in whether the window takes the focus. The version and platform labels start
 * empty and are filled by the code that creates the window.
 */
#include "app/TFrmAbout.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include "widgets/TRibbonIcons.h"

namespace vantrel {

TFrmAbout::TFrmAbout(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
  setObjectName("FrmAbout");
  setFixedSize(640, 478);
  setFocusPolicy(Qt::StrongFocus);  // Escape reaches the window
  setLayoutDirection(Qt::LeftToRight);  // a picture, not a text page
  FPicture = SplashPicture(size());
  VersionLabel = new QLabel(this);
  VersionLabel->setObjectName("VersionLabel");
  VersionLabel->setStyleSheet("color: white; font-size: 13pt; font-weight: bold; background: transparent;");
  VersionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // 342 is the label's width of 300 plus a margin of 42, so the text ends at x = 598 of 640.
  VersionLabel->setGeometry(width() - 342, 420, 300, 26);
  PlatformLabel = new QLabel(this);
  PlatformLabel->setObjectName("PlatformLabel");
  PlatformLabel->setStyleSheet("color: #bee3f8; font-size: 10pt; background: transparent;");
  PlatformLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PlatformLabel->setGeometry(width() - 342, 444, 300, 20);
}

void TFrmAbout::CentreOnScreen() {
  if (const QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void TFrmAbout::ShowAsSplash() {
  // The attribute must be set before show(), and ShowAbout resets it because the same window is
  // reused.
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  CentreOnScreen();
  show();
  // Paints at once instead of waiting for the event loop, which is not yet running during
  // start-up.
  repaint();
}

void TFrmAbout::ShowAbout() {
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  CentreOnScreen();
  show();
  raise();
  activateWindow();
  setFocus();
}

void TFrmAbout::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.drawPixmap(0, 0, FPicture);
}

void TFrmAbout::mousePressEvent(QMouseEvent *) { hide(); }

void TFrmAbout::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) hide();
  else QWidget::keyPressEvent(event);
}

}  // namespace vantrel
