#pragma once
// One application object for the simulator's tests: a GUI one (offscreen),
// because map tiles are painted with text.
#include <QGuiApplication>

namespace vantrel::sim {

inline QCoreApplication *App() {
  static int argc = 1;
  static char name[] = "test_sim";
  static char *argv[] = {name, nullptr};
  if (!QCoreApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
  }
  return QCoreApplication::instance();
}

}  // namespace vantrel::sim
