#pragma once
// Row filter conditions, the syntax every list and report grid uses:
//   "=1", "=0", "=text"  equal (the text may hold "*" and "?" wildcards; "=*" is any text)
//   "> 0", ">=24", "<5", "<=5", "<>x"  numeric comparison (a cell or operand that is
//                                      not a number never matches)
//   "*text*"             wildcard match without an operator
// Text comparisons are case-insensitive unless the filter says otherwise.
#include <QString>
#include <string_view>
#include <vector>

namespace vantrel {

class TFilterCondition {
 public:
  TFilterCondition(int column, const QString &condition, bool caseSensitive = false);
  int Column() const { return FColumn; }
  const QString &Text() const { return FText; }
  bool Matches(std::string_view cell) const;

 private:
  enum class Op { Equal, NotEqual, Greater, GreaterEqual, Less, LessEqual, Wildcard };
  int FColumn;
  QString FText;
  Op FOp = Op::Wildcard;
  bool FCaseSensitive;
  bool FHasWildcard = false;
  bool FNumeric = false;
  double FNumber = 0;
  QString FOperand;      // for wildcard and non-ASCII matching
  std::string FOperandUtf8;  // exact / ASCII fast path
};

class TRowFilter {
 public:
  enum class TJoin { And, Or };
  TRowFilter() = default;
  explicit TRowFilter(TJoin join) : FJoin(join) {}
  void Add(int column, const QString &condition, bool caseSensitive = false) {
    FConditions.emplace_back(column, condition, caseSensitive);
  }
  bool IsEmpty() const { return FConditions.empty(); }
  TJoin Join() const { return FJoin; }
  void SetJoin(TJoin join) { FJoin = join; }
  const std::vector<TFilterCondition> &Conditions() const { return FConditions; }
  void Clear() { FConditions.clear(); }
  // cellAt(column) gives the row's cell bytes.
  template <typename CellAt>
  bool Matches(CellAt &&cellAt) const {
    if (FConditions.empty()) return true;
    if (FJoin == TJoin::And) {
      for (const auto &c : FConditions)
        if (!c.Matches(cellAt(c.Column()))) return false;
      return true;
    }
    for (const auto &c : FConditions)
      if (c.Matches(cellAt(c.Column()))) return true;
    return false;
  }

 private:
  TJoin FJoin = TJoin::And;
  std::vector<TFilterCondition> FConditions;
};

// Parses a whole cell as a number (leading/trailing blanks allowed).
bool ParseNumber(std::string_view text, double &out);
// "*" any run, "?" one character.
bool WildcardMatch(const QString &text, const QString &pattern, Qt::CaseSensitivity cs);
// Byte helpers of the in-place cell compares: cells of plain ASCII need no decoding.
bool IsAscii(std::string_view s);
inline int AsciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

}  // namespace vantrel
