#pragma once
// Version texts of the update server and of this program: four dot-separated
// whole numbers (major.minor.release.build), compared part by part.
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

namespace vantrel {

struct TVersion {
  std::array<uint32_t, 4> parts{};
  QString Text() const;  // "a.b.c.d"
  auto operator<=>(const TVersion &) const = default;
};

// The largest value one part may hold.
constexpr uint32_t MaxVersionPart = 2147483647u;

// What the server sent, made safe: a leading byte-order mark and surrounding
// white space (line ends) dropped, then exactly four parts of digits only,
// each 0..MaxVersionPart. Anything else (an error page, "2.1", "2.1.0.x")
// gives nothing. The cleaned text is the one that goes into addresses.
std::optional<TVersion> ParseVersionText(const QByteArray &raw);
std::optional<TVersion> ParseVersionText(const QString &text);

// True when server is a later version than installed.
inline bool IsNewerVersion(const TVersion &server, const TVersion &installed) {
  return server > installed;
}

// The Debian architecture this program was built for ("amd64", "arm64", ...).
QString PackageArchitecture();
// The package file the update server offers for a version: "vantrel_<a.b.c.d>_<arch>.deb".
QString PackageFileName(const TVersion &version);
// The package's name in the package manager.
inline constexpr const char *PackageName = "vantrel";

}  // namespace vantrel
