#include "support/DamagedFiles.h"

#include <sys/mount.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace vantrel::test {

void TruncateToHalf(const QString &file) {
  QFile f(file);
  if (!f.resize(f.size() / 2)) throw std::runtime_error("cannot truncate " + file.toStdString());
}

void OverwriteMiddlePage(const QString &file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadWrite)) throw std::runtime_error("cannot open " + file.toStdString());
  constexpr qint64 Page = 4096;
  // A whole page in the middle, never the first one (the header): the file
  // still opens, and only reading or writing near that page notices.
  const qint64 at = std::max<qint64>(1, f.size() / Page / 2) * Page;
  f.seek(at);
  f.write(QByteArray(Page, '\x5a'));
}

TSmallDisk::TSmallDisk(int sizeKB, const QString &at) : FPath(at.isEmpty() ? FDir.path() : at) {
  const QByteArray path = QFile::encodeName(FPath);
  const QByteArray options = "size=" + QByteArray::number(sizeKB) + "k";
  if (::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0)
    FMounted = true;
  else
    FReason = QStringLiteral("a tmpfs cannot be mounted here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
}

TSmallDisk::~TSmallDisk() {
  if (FMounted) ::umount2(QFile::encodeName(FPath).constData(), MNT_DETACH);
}

void TSmallDisk::Fill() {
  QFile filler(FPath + QStringLiteral("/filler"));
  if (!filler.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  const QByteArray block(4096, '\0');
  while (filler.write(block) == block.size() && filler.flush()) {
  }
  // The last partial block: byte by byte until nothing more fits.
  while (filler.write("x", 1) == 1 && filler.flush()) {
  }
}

}  // namespace vantrel::test
