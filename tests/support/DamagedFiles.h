#pragma once
// Faults of the world for the storage and synchronisation tests: record files
// damaged the two ways disks and copies damage them, and a small disk that
// fills up.
#include <QString>
#include <QTemporaryDir>

namespace vantrel::test {

// Cuts the file to half its length (a copy or a write that stopped half-way).
void TruncateToHalf(const QString &file);
// Overwrites 4 KB in the middle of the file with junk (a bad sector, a stray write).
void OverwriteMiddlePage(const QString &file);

// A tmpfs of sizeKB mounted on the folder at (a temporary one when empty),
// unmounted by the destructor. Mounting needs root; Mounted() says whether it
// worked and Reason() why not, so a test can skip cleanly.
class TSmallDisk {
 public:
  explicit TSmallDisk(int sizeKB, const QString &at = {});
  ~TSmallDisk();
  TSmallDisk(const TSmallDisk &) = delete;
  TSmallDisk &operator=(const TSmallDisk &) = delete;
  bool Mounted() const { return FMounted; }
  const QString &Reason() const { return FReason; }
  const QString &Path() const { return FPath; }
  // Writes a filler file until the disk has no byte left.
  void Fill();

 private:
  QTemporaryDir FDir;
  QString FPath;
  bool FMounted = false;
  QString FReason;
};

}  // namespace vantrel::test
