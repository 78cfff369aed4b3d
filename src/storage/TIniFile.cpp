/*
 * Reads and edits INI text files, keeping nothing in memory between calls except the file name. A
 * read loads and parses the file again; a write loads the lines, changes the ones concerned and
 * replaces the whole file, so comments, blank lines and order survive. The typed methods only
 * convert to and from text and go through ReadString and WriteString, which take the lock shared
 * by all instances. A file that cannot be read looks empty to the reading methods, while the
 * writing ones throw EIniFileError and leave it alone.
 */
#include "storage/TIniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>
#include <mutex>

namespace vantrel {

namespace {

// Read-modify-write of one file must not interleave between threads.
std::mutex &FileLock() {
  // One mutex serves all files and instances in the process. It is not recursive, so a method
  // holding it must not call another one that locks; this is why the typed readers and writers
  // take no lock themselves.
  static std::mutex lock;
  return lock;
}

// The file's lines and how it was stored, so a write keeps its encoding.
struct TIniText {
  QStringList lines;
  QStringConverter::Encoding encoding = QStringConverter::Utf8;
  bool mark = false;  // began with a byte-order mark
  QString problem;  // why the file cannot be read; empty when it was read (or is missing)
};

// A missing file gives no lines and no problem, so reads fall back to defaults and a first write
// can create it.
TIniText LoadText(const QString &fileName) {
  TIniText text;
  QFile file(fileName);
  if (!file.exists()) return text;
  if (!file.open(QIODevice::ReadOnly)) {
    text.problem = QStringLiteral("%1 cannot be read: %2").arg(fileName, file.errorString());
    return text;
  }
  const QByteArray bytes = file.readAll();
  // Only a mark names UTF-16; without one the file is UTF-8, and anything that
  // does not decode cleanly (UTF-16 without a mark, another code page, binary
  // junk) is refused rather than guessed at.
  if (const auto marked = QStringConverter::encodingForData(bytes)) {
    text.encoding = *marked;
    text.mark = true;
  }
  const bool utf16 = text.encoding == QStringConverter::Utf16LE || text.encoding == QStringConverter::Utf16BE;
  QStringDecoder decoder(text.encoding, QStringDecoder::Flag::Stateless);
  QString decoded = decoder.decode(bytes);
  // A mark left in the text would stick to the first line, and a "[name]" there would no longer
  // start with a bracket.
  if (text.mark && decoded.startsWith(QChar(0xFEFF))) decoded.remove(0, 1);
  // UTF-32 marks are recognised above but refused here. The zero character check catches UTF-16
  // without a mark: "A" stored as the bytes 41 00 is valid UTF-8, but decodes to "A" plus a zero
  // character.
  if ((text.encoding != QStringConverter::Utf8 && !utf16) || decoder.hasError() || (utf16 && bytes.size() % 2) ||
      decoded.contains(QChar(0))) {
    text.problem = QStringLiteral("%1 cannot be read: it is neither UTF-8 text nor UTF-16 text with a byte-order mark")
                       .arg(fileName);
    return text;
  }
  text.lines = decoded.split('\n');
  for (QString &line : text.lines)
    if (line.endsWith('\r')) line.chop(1);
  // Text ending in a line break splits into one empty string too many: "a\n" gives "a" and "".
  // SaveText ends each line with a break, so keeping it would add a blank line on every write.
  if (!text.lines.isEmpty() && text.lines.last().isEmpty()) text.lines.removeLast();
  return text;
}

QStringList LoadLines(const QString &fileName) { return LoadText(fileName).lines; }

// A write starts here: the lines of a file that was read, or a refusal that
// leaves an unreadable file byte for byte as it is.
TIniText LoadForWrite(const QString &fileName) {
  TIniText text = LoadText(fileName);
  if (!text.problem.isEmpty()) throw EIniFileError(text.problem + QStringLiteral("; it was left as it was"));
  return text;
}

void SaveText(const QString &fileName, const TIniText &text) {
  QString joined;
  for (const QString &line : text.lines) joined += line + '\n';
  QStringEncoder encoder(text.encoding, text.mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
  const QByteArray data = encoder.encode(joined);
  // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed write
  // leaves the old content in place.
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
    throw EIniFileError(QStringLiteral("%1 could not be written: %2").arg(fileName, file.errorString()));
}

// "[name]" -> name; a null string for any other line.
QString SectionName(const QString &line) {
  // Text after the bracket is ignored: "[ Main ] x" gives "Main". A line without a closing bracket
  // is neither a header nor an entry.
  const QString t = line.trimmed();
  if (!t.startsWith('[')) return {};
  const qsizetype close = t.indexOf(']');
  if (close < 0) return {};
  return t.mid(1, close - 1).trimmed();
}

bool IsComment(const QString &trimmed) { return trimmed.startsWith(';') || trimmed.startsWith('#'); }

// Splits "key=value"; false for lines that are not entries.
bool SplitEntry(const QString &line, QString &key, QString &value) {
  const QString t = line.trimmed();
  if (t.isEmpty() || IsComment(t) || t.startsWith('[')) return false;
  // The first '=' splits, so "url=a=b" gives the value "a=b". A result of 0 means an empty key, -1
  // no '=' at all.
  const qsizetype eq = t.indexOf('=');
  if (eq <= 0) return false;
  key = t.left(eq).trimmed();
  value = t.mid(eq + 1).trimmed();
  return !key.isEmpty();
}

bool SameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Lines [first, end) of the first section with that name; first = -1 when absent.
void FindSection(const QStringList &lines, const QString &section, qsizetype &first, qsizetype &end) {
  // The header sits at first - 1, and first equals end for a section without lines. With "[A]",
  // "x=1", "[B]", looking for A gives first = 1 and end = 2.
  first = -1;
  end = lines.size();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString name = SectionName(lines[i]);
    if (name.isNull()) continue;
    if (first >= 0) {
      end = i;
      return;
    }
    if (SameName(name, section)) first = i + 1;
  }
}

// Returns the index of the first match, so the earliest of duplicate keys wins; value may be null
// when only the position matters.
qsizetype FindKey(const QStringList &lines, qsizetype first, qsizetype end, const QString &ident, QString *value) {
  QString key, v;
  for (qsizetype i = first; i < end; ++i)
    if (SplitEntry(lines[i], key, v) && SameName(key, ident)) {
      if (value) *value = v;
      return i;
    }
  return -1;
}

QString OneLine(QString value) {
  // The pair goes first so that it becomes one space, not two. A break left in a value would turn
  // its remainder into a separate line of the file.
  value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  value.replace('\r', ' ');
  value.replace('\n', ' ');
  return value.trimmed();
}

}  // namespace

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName)) {}

// Lets a caller tell an unreadable file from a missing or empty one, since the reading methods
// return defaults for both.
QString TIniFile::Problem() const {
  std::lock_guard g(FileLock());
  return LoadText(FFileName).problem;
}

QString TIniFile::ReadString(const QString &Section, const QString &Ident, const QString &Default) const {
  std::lock_guard g(FileLock());
  const QStringList lines = LoadLines(FFileName);
  qsizetype first, end;
  FindSection(lines, Section, first, end);
  QString value;
  // A key present with nothing after '=' returns an empty string, not Default.
  if (first < 0 || FindKey(lines, first, end, Ident, &value) < 0) return Default;
  return value;
}

void TIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value) {
  const QString key = Ident.trimmed();
  if (key.isEmpty() || key.contains('=') || key.startsWith('[') || key.contains('\n'))
    throw EIniFileError(QStringLiteral("Invalid key name \"%1\"").arg(Ident));
  const QString entry = key + '=' + OneLine(Value);
  std::lock_guard g(FileLock());
  TIniText text = LoadForWrite(FFileName);
  QStringList &lines = text.lines;
  qsizetype first, end;
  FindSection(lines, Section, first, end);
  if (first < 0) {
    lines << '[' + Section.trimmed() + ']' << entry;
  } else {
    const qsizetype at = FindKey(lines, first, end, key, nullptr);
    if (at >= 0) {
      QString oldKey, oldValue;
      SplitEntry(lines[at], oldKey, oldValue);
      lines[at] = oldKey + '=' + OneLine(Value);  // the key keeps its spelling
    } else {
      // With "[A]", "x=1", "", "[B]", end is 3 and insert moves back to 2, so the blank line still
      // separates the sections.
      qsizetype insert = end;  // after the section's last non-blank line
      while (insert > first && lines[insert - 1].trimmed().isEmpty()) --insert;
      lines.insert(insert, entry);
    }
  }
  SaveText(FFileName, text);
}

int TIniFile::ReadInteger(const QString &Section, const QString &Ident, int Default) const {
  bool ok = false;
  // A missing key, empty text, a non-number and a value outside the int range all fail the
  // conversion and give Default.
  const int value = ReadString(Section, Ident, QString()).toInt(&ok, 10);
  return ok ? value : Default;
}

void TIniFile::WriteInteger(const QString &Section, const QString &Ident, int Value) {
  WriteString(Section, Ident, QString::number(Value));
}

double TIniFile::ReadFloat(const QString &Section, const QString &Ident, double Default) const {
  QString text = ReadString(Section, Ident, QString());
  // A lone comma counts as the decimal sign: "3,5" reads as 3.5. "1,234.5" keeps its comma, fails
  // to convert and gives Default.
  if (text.contains(',') && !text.contains('.')) text.replace(',', '.');
  bool ok = false;
  const double value = text.toDouble(&ok);  // C locale
  return ok && std::isfinite(value) ? value : Default;
}

void TIniFile::WriteFloat(const QString &Section, const QString &Ident, double Value) {
  // Fifteen significant digits keep 0.1 as "0.1"; a value that needs 16 or 17 digits reads back
  // slightly rounded.
  WriteString(Section, Ident, QString::number(Value, 'g', 15));
}

bool TIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default) const {
  const QString text = ReadString(Section, Ident, QString());
  if (SameName(text, QStringLiteral("true"))) return true;
  if (SameName(text, QStringLiteral("false"))) return false;
  // Other text must be a number: "2" is true, while "yes" falls back to Default, passed through as
  // 1 or 0.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value) {
  WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

TDateTime TIniFile::ReadDateTime(const QString &Section, const QString &Ident, TDateTime Default) const {
  const QString text = ReadString(Section, Ident, QString());
  if (text.isEmpty()) return Default;
  // The whole text must fit a format; a date alone means midnight. TextToDateTime is tried only
  // when none of these fits.
  for (const char *format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd"}) {
    const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
    if (dt.isValid()) return ToDateTime(dt);
  }
  TDateTime value = 0;
  if (TextToDateTime(text, value)) return value;
  return Default;
}

void TIniFile::WriteDateTime(const QString &Section, const QString &Ident, TDateTime Value) {
  // Uses the first format ReadDateTime tries; fractions of a second are dropped.
  WriteString(Section, Ident, FromDateTime(Value).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}

bool TIniFile::SectionExists(const QString &Section) const {
  std::lock_guard g(FileLock());
  qsizetype first, end;
  FindSection(LoadLines(FFileName), Section, first, end);
  return first >= 0;
}

bool TIniFile::ValueExists(const QString &Section, const QString &Ident) const {
  std::lock_guard g(FileLock());
  const QStringList lines = LoadLines(FFileName);
  qsizetype first, end;
  FindSection(lines, Section, first, end);
  return first >= 0 && FindKey(lines, first, end, Ident, nullptr) >= 0;
}

QStringList TIniFile::ReadSections() const {
  std::lock_guard g(FileLock());
  QStringList out;
  for (const QString &line : LoadLines(FFileName)) {
    const QString name = SectionName(line);
    if (!name.isNull()) out << name;
  }
  return out;
}

QStringList TIniFile::ReadSection(const QString &Section) const {
  std::lock_guard g(FileLock());
  const QStringList lines = LoadLines(FFileName);
  qsizetype first, end;
  FindSection(lines, Section, first, end);
  QStringList keys;
  QString key, value;
  // Starting at end skips the loop for an absent section, where first is -1.
  for (qsizetype i = first < 0 ? end : first; i < end; ++i)
    if (SplitEntry(lines[i], key, value)) keys << key;
  return keys;
}

void TIniFile::EraseSection(const QString &Section) {
  std::lock_guard g(FileLock());
  TIniText text = LoadForWrite(FFileName);
  QStringList &lines = text.lines;
  qsizetype first, end;
  bool changed = false;
  // Lookups see only the first section of a name, so erasing just that one would bring a later
  // duplicate into view. The search restarts each time because erasing shifts the indexes; first -
  // 1 takes the header along.
  for (FindSection(lines, Section, first, end); first >= 0; FindSection(lines, Section, first, end)) {
    lines.erase(lines.begin() + (first - 1), lines.begin() + end);
    changed = true;
  }
  if (changed) SaveText(FFileName, text);
}

void TIniFile::DeleteKey(const QString &Section, const QString &Ident) {
  std::lock_guard g(FileLock());
  TIniText text = LoadForWrite(FFileName);
  qsizetype first, end;
  FindSection(text.lines, Section, first, end);
  const qsizetype at = first < 0 ? -1 : FindKey(text.lines, first, end, Ident, nullptr);
  // Nothing to delete means the file is not rewritten.
  if (at < 0) return;
  text.lines.removeAt(at);
  SaveText(FFileName, text);
}

}  // namespace vantrel
