#pragma once
// Splits a fuzz input into the pieces a target needs: single bytes and text
// fields separated by 0x01 (the rest of the input when no separator is left).
#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::fuzz {

class TFuzzInput {
 public:
  TFuzzInput(const uint8_t *data, size_t size) : FRest(reinterpret_cast<const char *>(data), size) {}
  uint8_t Byte() {
    if (FRest.empty()) return 0;
    const auto b = static_cast<uint8_t>(FRest.front());
    FRest.remove_prefix(1);
    return b;
  }
  std::string_view Field() {
    const size_t end = FRest.find('\x01');
    const std::string_view f = FRest.substr(0, end);
    FRest.remove_prefix(end == std::string_view::npos ? FRest.size() : end + 1);
    return f;
  }
  QString Text() {
    const std::string_view f = Field();
    return QString::fromUtf8(f.data(), qsizetype(f.size()));
  }
  bool Empty() const { return FRest.empty(); }
  std::string_view Rest() const { return FRest; }

 private:
  std::string_view FRest;
};

// Language texts that are never found, as with a missing language file.
inline QString NoTexts(QStringView, QStringView) { return {}; }

}  // namespace vantrel::fuzz
