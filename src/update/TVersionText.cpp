/*
 * Converts version texts to four numbers and back, and builds the package file name from them.
 * Addresses and file names use Text(), so they hold the parsed numbers and not the received
 * characters.
 */
#include "update/TVersionText.h"

#include <QStringList>

namespace vantrel {

QString TVersion::Text() const {
  return QStringLiteral("%1.%2.%3.%4").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
}

std::optional<TVersion> ParseVersionText(const QString &text) {
  QString cleaned = text;
  // Removed before trimming, because trimmed() does not count the mark as white space.
  if (cleaned.startsWith(QChar(0xFEFF))) cleaned.remove(0, 1);
  cleaned = cleaned.trimmed();
  const QStringList parts = cleaned.split('.');
  if (parts.size() != 4) return std::nullopt;
  TVersion v;
  for (int i = 0; i < 4; ++i) {
    const QString &part = parts[i];
    // Digits only: toULongLong alone would accept a sign or surrounding spaces.
    if (part.isEmpty() || part.size() > 10) return std::nullopt;
    for (QChar c : part)
      if (c < '0' || c > '9') return std::nullopt;
    const qulonglong value = part.toULongLong();
    if (value > MaxVersionPart) return std::nullopt;
    v.parts[i] = uint32_t(value);
  }
  return v;
}

std::optional<TVersion> ParseVersionText(const QByteArray &raw) {
  // A version text is short; anything longer is not one (an error page, say).
  if (raw.size() > 64) return std::nullopt;
  return ParseVersionText(QString::fromUtf8(raw));
}

QString PackageArchitecture() {
#if defined(__x86_64__)
  return QStringLiteral("amd64");
#elif defined(__aarch64__)
  return QStringLiteral("arm64");
#elif defined(__i386__)
  return QStringLiteral("i386");
#else
#error "unknown Debian architecture for this build"
#endif
}

QString PackageFileName(const TVersion &version) {
  return QStringLiteral("%1_%2_%3.deb").arg(QLatin1String(PackageName), version.Text(), PackageArchitecture());
}

}  // namespace vantrel
