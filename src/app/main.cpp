#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Vantrel Fleet Management Reports");
  window.show();
  return app.exec();
}
