/*
 * Splits a filter text once, in the constructor, into an operator and an operand, then tests UTF-8
 * cells against them as often as needed. The operators ">", ">=", "<" and "<=" compare as doubles
 * through ParseNumber, and the others compare as text. Text stays on the raw bytes while cell and
 * operand are both ASCII, and is decoded to QString otherwise. Both routes share one glob matcher,
 * so "*" and "?" follow the same rules in each.
 */
#include "storage/TRowFilter.h"

#include <cctype>
#include <charconv>

namespace vantrel {

bool ParseNumber(std::string_view text, double &out) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.empty()) return false;
  // from_chars accepts a minus but no leading plus, so "+5" would fail without this.
  if (text.front() == '+') text.remove_prefix(1);
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The number must reach the end of the text: "12 kg" gives false, though out may already hold
  // 12.
  return ec == std::errc() && ptr == text.data() + text.size();
}

namespace {

// Iterative glob ("*", "?") with backtracking to the last "*", over any
// indexable text; same(a, b) compares one pattern character with one text character.
template <class Text, class Same>
bool GlobMatch(const Text &text, const Text &pattern, Same same) {
  using Index = decltype(text.size());
  Index t = 0, p = 0, starP = 0, starT = 0;
  bool haveStar = false;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same(pattern[p], text[t])))) {
      ++t;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      haveStar = true;
      // Let "*" stand for nothing at first, and remember where to resume if that fails.
      starP = p++;
      starT = t;
    } else if (haveStar) {
      // Let the last "*" swallow one more character and retry. With "*ab" on "aab", "b" fails
      // against the second "a", so the match restarts from there and succeeds.
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The same glob on bytes, for ASCII text and pattern (no decoding, no allocation).
bool WildcardMatchAscii(std::string_view text, std::string_view pattern, bool caseSensitive) {
  return GlobMatch(text, pattern, [&](char a, char b) {
    return caseSensitive ? a == b : AsciiLower(static_cast<unsigned char>(a)) == AsciiLower(static_cast<unsigned char>(b));
  });
}

}  // namespace

// Compares UTF-16 units, so "?" takes one QChar and a character stored as a surrogate pair needs
// two.
bool WildcardMatch(const QString &text, const QString &pattern, Qt::CaseSensitivity cs) {
  return GlobMatch(text, pattern, [&](QChar a, QChar b) {
    return cs == Qt::CaseSensitive ? a == b : a.toCaseFolded() == b.toCaseFolded();
  });
}

TFilterCondition::TFilterCondition(int column, const QString &condition, bool caseSensitive)
    : FColumn(column), FText(condition), FCaseSensitive(caseSensitive) {
  QString rest = condition;
  auto take = [&](const char *prefix, Op op) {
    if (!rest.startsWith(QLatin1String(prefix))) return false;
    FOp = op;
    rest = rest.mid(static_cast<qsizetype>(qstrlen(prefix)));
    return true;
  };
  // Two-character operators are tried first; otherwise ">=24" would become ">" with the operand
  // "=24", which is no number.
  if (!(take(">=", Op::GreaterEqual) || take("<=", Op::LessEqual) || take("<>", Op::NotEqual) ||
        take(">", Op::Greater) || take("<", Op::Less) || take("=", Op::Equal) || take("!", Op::NotEqual)))
    FOp = Op::Wildcard;
  // Without an operator, blanks belong to the pattern and are kept.
  FOperand = FOp == Op::Wildcard ? rest : rest.trimmed();
  FOperandUtf8 = FOperand.toStdString();
  FHasWildcard = FOperand.contains('*') || FOperand.contains('?');
  if (FOp == Op::Greater || FOp == Op::GreaterEqual || FOp == Op::Less || FOp == Op::LessEqual)
    FNumeric = ParseNumber(FOperandUtf8, FNumber);
}

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

namespace {
bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  // Folding ASCII case never changes the length, so unequal sizes settle it.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

bool TFilterCondition::Matches(std::string_view cell) const {
  switch (FOp) {
    case Op::Greater:
    case Op::GreaterEqual:
    case Op::Less:
    case Op::LessEqual: {
      double v;
      if (!FNumeric || !ParseNumber(cell, v)) return false;
      if (FOp == Op::Greater) return v > FNumber;
      if (FOp == Op::GreaterEqual) return v >= FNumber;
      if (FOp == Op::Less) return v < FNumber;
      return v <= FNumber;
    }
    case Op::Equal:
    case Op::NotEqual:
    // Equality is on text, not on value: "=5" rejects the cell "5.0" and "<>5" accepts it.
    case Op::Wildcard: {
      bool equal;
      // Without wildcards the whole cell must equal the operand, so an empty operand matches only
      // empty cells.
      if (!FHasWildcard) {
        if (FCaseSensitive) equal = cell == FOperandUtf8;
        else if (IsAscii(cell) && IsAscii(FOperandUtf8)) equal = EqualsAsciiNoCase(cell, FOperandUtf8);
        else equal = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size())).compare(FOperand, Qt::CaseInsensitive) == 0;
      } else if (FOperand == QLatin1String("*")) {
        equal = true;
      } else if (IsAscii(cell) && IsAscii(FOperandUtf8)) {
        // Quick filters run over every row of large lists: keep them off the heap.
        equal = WildcardMatchAscii(cell, FOperandUtf8, FCaseSensitive);
      } else {
        // Decoded first so that "?" covers "é", which is two bytes in UTF-8.
        equal = WildcardMatch(QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size())), FOperand,
                              FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
      }
      return FOp == Op::NotEqual ? !equal : equal;
    }
  }
  return false;
}

}  // namespace vantrel
