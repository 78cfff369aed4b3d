/*
 * Keeps table rows as length-prefixed byte blobs in large blocks and reaches them through FRows, a
 * list of 64-bit references that also hold the check marks. Adding a row writes its blob at the
 * end of the last block; sorting, inserting and removing rearrange references while the blobs stay
 * put. An edited row is written anew and its old bytes are counted as dead, until
 * CompactWhenWasteful copies the live rows into fresh blocks. FVisible lists the row numbers that
 * pass the filter, so operations that shift row numbers end with Refilter.
 */
#include "storage/TTextTable.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "storage/TRowFilter.h"

namespace vantrel {

namespace {
// Cell i of a "\0"-joined row blob.
std::string_view CellOf(const char *data, size_t size, int col) {
  // Skips one separator per column before the wanted one. In "a\0b\0c", column 1 starts after the
  // first separator and is "b"; column 5 runs out of separators and comes back empty, which is how
  // rows shorter than the table are read.
  const char *p = data;
  const char *end = data + size;
  for (int i = 0; i < col; ++i) {
    const void *z = std::memchr(p, '\0', static_cast<size_t>(end - p));
    if (!z) return {};
    p = static_cast<const char *>(z) + 1;
  }
  const void *z = std::memchr(p, '\0', static_cast<size_t>(end - p));
  // The last cell has no separator after it and ends with the blob.
  return {p, z ? static_cast<size_t>(static_cast<const char *>(z) - p) : static_cast<size_t>(end - p)};
}
}  // namespace

// Frees the blocks, so views handed out earlier become invalid. The column count stays.
void TTextTable::Clear() {
  FBlocks.clear();
  FBlockSizes.clear();
  FUsed = 0;
  FDeadBytes = 0;
  FRows.clear();
  FRows.shrink_to_fit();
  FCheckedCount = 0;
  FFilter.Clear();
  FFiltered = false;
  FVisible.clear();
}

char *TTextTable::Reserve(size_t size, uint64_t &ref) {
  const size_t need = size + sizeof(uint32_t);
  // A row is not split across blocks: when the rest of the last block is too small, it is left
  // unused and a new block starts. A row larger than BlockSize gets a block of its own size.
  if (FBlocks.empty() || FUsed + need > FBlockSizes.back()) {
    const size_t blockSize = std::max(BlockSize, need);
    FBlocks.push_back(std::make_unique<char[]>(blockSize));
    FBlockSizes.push_back(blockSize);
    FUsed = 0;
  }
  char *dest = FBlocks.back().get() + FUsed;
  const uint32_t len = static_cast<uint32_t>(size);
  std::memcpy(dest, &len, sizeof len);
  // The block number goes in the upper half and the offset in the lower, so offset 100 in block 2
  // is (2 << 32) | 100. Bit 63 stays clear for the check mark, which makes new rows unchecked.
  ref = (static_cast<uint64_t>(FBlocks.size() - 1) << 32) | FUsed;
  FUsed += need;
  return dest + sizeof len;
}

uint64_t TTextTable::Store(const char *data, size_t size) {
  uint64_t ref;
  std::memcpy(Reserve(size, ref), data, size);
  return ref;
}

const char *TTextTable::RowData(int row, size_t &size) const {
  if (row < 0 || row >= RowCount()) throw std::out_of_range("row index out of range");
  // The check mark must be masked off first, or it would be read as part of the block number.
  const uint64_t ref = FRows[static_cast<size_t>(row)] & ~CheckBit;
  const char *p = FBlocks[static_cast<size_t>(ref >> 32)].get() + (ref & 0xffffffffu);
  uint32_t len;
  // Blobs are packed without padding: a 3-byte row at offset 0 puts the next prefix at offset 7.
  // Hence the copy instead of a direct read through an integer pointer.
  std::memcpy(&len, p, sizeof len);
  size = len;
  return p + sizeof len;
}

std::string TTextTable::JoinCells(const std::vector<std::string_view> &cells) const {
  std::string blob;
  const size_t n = std::min(cells.size(), static_cast<size_t>(FColCount));
  size_t total = n;
  for (size_t i = 0; i < n; ++i) total += cells[i].size();
  blob.reserve(total);
  for (size_t i = 0; i < n; ++i) {
    if (i) blob.push_back('\0');
    // A NUL inside a value would split the cell; it never occurs in text data.
    for (char c : cells[i]) blob.push_back(c == '\0' ? ' ' : c);
  }
  return blob;
}

int TTextTable::AddRow(const std::vector<std::string_view> &cells) {
  return AddRow(cells.data(), static_cast<int>(cells.size()));
}

int TTextTable::AddRow(const std::string_view *cells, int count) {
  const size_t n = static_cast<size_t>(std::clamp(count, 0, FColCount));
  // One separator fewer than cells, with zero cells handled apart because the unsigned subtraction
  // would wrap. The cells "ab", "" and "c" need 3 + 2 = 5 bytes, and the loop below must write
  // exactly this many.
  size_t total = n ? n - 1 : 0;
  for (size_t i = 0; i < n; ++i) total += cells[i].size();
  uint64_t ref;
  char *p = Reserve(total, ref);
  for (size_t i = 0; i < n; ++i) {
    if (i) *p++ = '\0';
    const std::string_view cell = cells[i];
    if (cell.empty()) continue;  // an empty view may have no address, which memcpy must not be given
    std::memcpy(p, cell.data(), cell.size());
    // A NUL inside a value would split the cell; it never occurs in text data.
    for (char *z = p, *end = p + cell.size(); (z = static_cast<char *>(std::memchr(z, '\0', static_cast<size_t>(end - z))));)
      *z++ = ' ';
    p += cell.size();
  }
  FRows.push_back(ref);
  const int row = RowCount() - 1;
  // The row must already be in FRows, since the test reads it from there. Its number is the
  // highest, so appending it keeps FVisible in ascending order.
  if (FFiltered && IsRowVisible(row)) FVisible.push_back(row);
  return row;
}

int TTextTable::AddRow(const QStringList &cells) {
  // These buffers own the bytes that the views point to and must live until AddRow has copied
  // them.
  std::vector<QByteArray> utf8;
  utf8.reserve(cells.size());
  for (const QString &c : cells) utf8.push_back(c.toUtf8());
  std::vector<std::string_view> views;
  views.reserve(utf8.size());
  for (const QByteArray &b : utf8) views.emplace_back(b.constData(), static_cast<size_t>(b.size()));
  return AddRow(views);
}

void TTextTable::InsertRow(int index, const QStringList &cells) {
  AddRow(cells);
  const uint64_t ref = FRows.back();
  FRows.pop_back();
  // The row was appended first and its reference is now moved into place. With the reference
  // popped, RowCount is the old count, so an index equal to it still means the end. Refilter then
  // replaces the visible list, whose numbers may have shifted.
  FRows.insert(FRows.begin() + std::clamp(index, 0, RowCount()), ref);
  Refilter();
}

void TTextTable::RemoveRow(int index) {
  if (index < 0 || index >= RowCount()) return;
  // The mark and the blob size are read through the reference, so both are accounted for before it
  // is erased. Compacting comes after the erase, so that the removed row is not copied along.
  if (Checked(index)) --FCheckedCount;
  Discard(index);
  FRows.erase(FRows.begin() + index);
  CompactWhenWasteful();
  Refilter();
}

std::string_view TTextTable::CellBytes(int col, int row) const {
  // A column outside the table reads as empty, whereas a row outside it makes RowData throw.
  if (col < 0 || col >= FColCount) return {};
  size_t size;
  const char *data = RowData(row, size);
  return CellOf(data, size, col);
}

void TTextTable::RowCells(int row, std::vector<std::string_view> &cells) const {
  // Resets a vector reused from another row, so cells missing from this blob do not keep old
  // views.
  cells.assign(static_cast<size_t>(FColCount), std::string_view());
  size_t size;
  const char *p = RowData(row, size);
  const char *end = p + size;
  if (size == 0 && FColCount > 0) return;
  for (int c = 0; c < FColCount; ++c) {
    const void *z = std::memchr(p, '\0', static_cast<size_t>(end - p));
    const char *stop = z ? static_cast<const char *>(z) : end;
    cells[static_cast<size_t>(c)] = std::string_view(p, static_cast<size_t>(stop - p));
    if (!z) break;
    p = stop + 1;
  }
}

QString TTextTable::Cell(int col, int row) const {
  const std::string_view v = CellBytes(col, row);
  return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
}

QStringList TTextTable::Row(int row) const {
  QStringList out;
  out.reserve(FColCount);
  // Each call scans the row from its start again; RowCells avoids that for wide rows.
  for (int c = 0; c < FColCount; ++c) out << Cell(c, row);
  return out;
}

// Changing one cell rewrites the whole row at the end of the arena. The visible list is not
// updated here, so under an active filter it stays as it was until Refilter runs.
void TTextTable::SetCell(int col, int row, std::string_view value) {
  if (col < 0 || col >= FColCount) throw std::out_of_range("column index out of range");
  std::vector<std::string> copies(static_cast<size_t>(FColCount));
  for (int c = 0; c < FColCount; ++c) copies[static_cast<size_t>(c)] = std::string(CellBytes(c, row));
  copies[static_cast<size_t>(col)] = std::string(value);
  std::vector<std::string_view> views(copies.begin(), copies.end());
  const std::string blob = JoinCells(views);
  // Must come before the reference is replaced, because it measures the old blob.
  Discard(row);
  uint64_t &ref = FRows[static_cast<size_t>(row)];
  const uint64_t check = ref & CheckBit;
  // Store returns an unmarked reference, so the saved check bit is put back.
  ref = Store(blob.data(), blob.size()) | check;
  CompactWhenWasteful();
}

void TTextTable::SetRow(int row, const QStringList &cells) {
  if (row < 0 || row >= RowCount()) throw std::out_of_range("row index out of range");
  std::vector<QByteArray> utf8;
  utf8.reserve(static_cast<size_t>(cells.size()));
  for (const QString &c : cells) utf8.push_back(c.toUtf8());
  std::vector<std::string_view> views;
  views.reserve(utf8.size());
  for (const QByteArray &b : utf8) views.emplace_back(b.constData(), static_cast<size_t>(b.size()));
  const std::string blob = JoinCells(views);
  Discard(row);
  uint64_t &ref = FRows[static_cast<size_t>(row)];
  const uint64_t check = ref & CheckBit;
  ref = Store(blob.data(), blob.size()) | check;
  CompactWhenWasteful();
}

void TTextTable::Discard(int row) {
  size_t size;
  RowData(row, size);
  FDeadBytes += size + sizeof(uint32_t);
}

void TTextTable::CompactWhenWasteful() {
  size_t capacity = 0;
  for (size_t s : FBlockSizes) capacity += s;
  // Both limits must be reached: at least one full BlockSize of dead bytes, and at least half of
  // the total capacity. With three standard blocks, one block of dead bytes is left alone, while
  // one and a half triggers the copy.
  if (FDeadBytes < BlockSize || FDeadBytes * 2 < capacity) return;
  std::vector<std::unique_ptr<char[]>> blocks;
  std::vector<size_t> sizes;
  // The old blocks move to a local and stay alive while Store fills new ones. They are freed on
  // return, which invalidates earlier cell views.
  blocks.swap(FBlocks);
  sizes.swap(FBlockSizes);
  FUsed = 0;
  FDeadBytes = 0;
  for (uint64_t &ref : FRows) {
    const uint64_t check = ref & CheckBit, at = ref & ~CheckBit;
    const char *p = blocks[static_cast<size_t>(at >> 32)].get() + (at & 0xffffffffu);
    uint32_t len;
    std::memcpy(&len, p, sizeof len);
    ref = Store(p + sizeof len, len) | check;
  }
}

void TTextTable::SetCell(int col, int row, const QString &value) {
  const QByteArray utf8 = value.toUtf8();
  SetCell(col, row, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void TTextTable::SortByColumn(int col, bool ascending, bool numeric, int fixedLast) {
  // Keys are taken once: a million rows would otherwise decode each cell ~20
  // times. ASCII cells (nearly all) compare in place in the arena, which does
  // not change while sorting; only other text is decoded.
  struct Key {
    uint64_t ref;
    double number;
    std::string_view bytes;
    uint64_t prefix;  // first 8 bytes in lower case, big-endian: most compares end here
    bool isNumber;
    bool ascii;
  };
  // With 10 rows and fixedLast 1, rows 0 to 8 are sorted. A fixedLast above the row count sorts
  // nothing, and a negative one counts as 0.
  const int sorted = std::max(RowCount() - std::max(fixedLast, 0), 0);
  std::vector<Key> keys;
  keys.reserve(static_cast<size_t>(sorted));
  for (int r = 0; r < sorted; ++r) {
    const std::string_view cell = CellBytes(col, r);
    // The reference is taken with its check bit, so the mark travels with the row.
    Key key{FRows[static_cast<size_t>(r)], 0, cell, 0, false, true};
    if (numeric) key.isNumber = ParseNumber(cell, key.number);
    if (!key.isNumber) key.ascii = IsAscii(cell);
    // Short cells are padded with zero bytes, which puts "ab" before "abc" just as the full
    // comparison does. Equal prefixes decide nothing yet, as longer cells may differ later.
    for (size_t i = 0; i < 8; ++i)
      key.prefix = (key.prefix << 8) | (i < cell.size() ? AsciiLower(static_cast<unsigned char>(cell[i])) : 0u);
    keys.push_back(key);
  }
  auto compareText = [](const Key &a, const Key &b) {
    if (a.ascii && b.ascii) {
      // Case-insensitive like QString's: both sides folded to lower case.
      if (a.prefix != b.prefix) return a.prefix < b.prefix ? -1 : 1;
      const size_t n = std::min(a.bytes.size(), b.bytes.size());
      for (size_t i = 0; i < n; ++i) {
        const int x = AsciiLower(static_cast<unsigned char>(a.bytes[i]));
        const int y = AsciiLower(static_cast<unsigned char>(b.bytes[i]));
        if (x != y) return x < y ? -1 : 1;
      }
      return a.bytes.size() == b.bytes.size() ? 0 : (a.bytes.size() < b.bytes.size() ? -1 : 1);
    }
    return QString::fromUtf8(a.bytes.data(), static_cast<qsizetype>(a.bytes.size()))
        .compare(QString::fromUtf8(b.bytes.data(), static_cast<qsizetype>(b.bytes.size())), Qt::CaseInsensitive);
  };
  auto less = [&](const Key &a, const Key &b) {
    // The direction is not applied here, so non-numbers follow the numbers in descending order
    // too.
    if (numeric && a.isNumber != b.isNumber) return a.isNumber;  // non-numbers last
    if (a.isNumber && b.isNumber) return ascending ? a.number < b.number : b.number < a.number;
    const int cmp = compareText(a, b);
    // Descending tests for greater instead of negating the ascending result: equal cells must give
    // false both ways, or the ordering would be invalid for the sort.
    return ascending ? cmp < 0 : cmp > 0;
  };
  std::stable_sort(keys.begin(), keys.end(), less);
  for (size_t i = 0; i < keys.size(); ++i) FRows[i] = keys[i].ref;
  Refilter();
}

void TTextTable::SetChecked(int row, bool checked) {
  uint64_t &ref = FRows.at(static_cast<size_t>(row));
  // Setting a mark to the state it already has must not change the count.
  if (((ref & CheckBit) != 0) == checked) return;
  ref ^= CheckBit;
  FCheckedCount += checked ? 1 : -1;
}

void TTextTable::SetAllChecked(bool checked) {
  // Rows hidden by the filter are marked as well.
  for (uint64_t &ref : FRows) ref = checked ? (ref | CheckBit) : (ref & ~CheckBit);
  FCheckedCount = checked ? RowCount() : 0;
}

bool TTextTable::IsRowVisible(int row) const {
  if (!FFiltered) return true;
  size_t size;
  const char *data = RowData(row, size);
  return FFilter.Matches([&](int col) { return CellOf(data, size, col); });
}

void TTextTable::SetFilter(const TRowFilter &filter) {
  FFilter = filter;
  // An empty filter counts as none, so visible positions equal row numbers and no list is kept.
  FFiltered = !filter.IsEmpty();
  Refilter();
}

void TTextTable::ClearFilter() {
  FFilter.Clear();
  FFiltered = false;
  FVisible.clear();
  FVisible.shrink_to_fit();
}

void TTextTable::Refilter() {
  FVisible.clear();
  if (!FFiltered) return;
  for (int r = 0; r < RowCount(); ++r)
    if (IsRowVisible(r)) FVisible.push_back(r);
}

// Counts reserved capacity, so dead bytes and unused block ends are included.
size_t TTextTable::MemoryBytes() const {
  size_t total = FRows.capacity() * sizeof(uint64_t) + FVisible.capacity() * sizeof(int);
  for (size_t s : FBlockSizes) total += s;
  return total;
}

}  // namespace vantrel
