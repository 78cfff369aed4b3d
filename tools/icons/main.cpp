// vantrel-icons: writes the program's emblem as hicolor theme icons
// (DIR/<N>x<N>/apps/vantrel.png), drawn by the same code as the window icon.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "widgets/TRibbonIcons.h"

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fputs("usage: vantrel-icons DIR\n", stderr);
    return 1;
  }
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[1])).arg(size);
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    vantrel::PaintEmblem(p, QRectF(0, 0, size, size));
    p.end();
    if (!QDir().mkpath(folder) || !image.save(folder + "/vantrel.png")) {
      std::fprintf(stderr, "vantrel-icons: cannot write %s\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
