#pragma once
// Program start: single instance, splash, the windows in their fixed order,
// the message loop.
#include <QApplication>

namespace vantrel {

// An exception that reaches the message loop is dropped without a message:
// the program goes on.
class TApplication : public QApplication {
 public:
  TApplication(int &argc, char **argv);
  bool notify(QObject *receiver, QEvent *event) override;
};

// The application title: the caption of the program's own message boxes.
QString ApplicationTitle();

// Creates the windows in their order (the main window first) and shows the
// main window maximised. The application object must exist.
void CreateWindows();

// The whole run; returns the process exit code.
int RunApplication(int argc, char **argv);

}  // namespace vantrel
