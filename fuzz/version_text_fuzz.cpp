// The update server's version text: any bytes, and what a version becomes.
#include <QByteArray>

#include "FuzzInput.h"
#include "update/TVersionText.h"

using namespace vantrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::optional<TVersion> v = ParseVersionText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  if (!v) return 0;
  const QString name = PackageFileName(*v);
  // The version goes into a file name: no folder separators, no parent references.
  if (name.contains('/') || name.contains(QStringLiteral(".."))) __builtin_trap();
  IsNewerVersion(*v, *v);
  return 0;
}
