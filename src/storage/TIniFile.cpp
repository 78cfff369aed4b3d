#include "storage/TIniFile.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <mutex>

namespace vantrel {

namespace {

// Read-modify-write of one file must not interleave between threads.
std::mutex &FileLock() {
  static std::mutex lock;
  return lock;
}

QStringList LoadLines(const QString &fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(file.readAll());
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  QStringList lines = text.split('\n');
  for (QString &line : lines)
    if (line.endsWith('\r')) line.chop(1);
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

void SaveLines(const QString &fileName, const QStringList &lines) {
  QSaveFile file(fileName);
  QByteArray data;
  for (const QString &line : lines) {
    data += line.toUtf8();
    data += '\n';
  }
  if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
    throw EIniFileError(QStringLiteral("Unable to write to %1").arg(fileName));
}

// "[name]" -> name; a null string for any other line.
QString SectionName(const QString &line) {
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
  const qsizetype eq = t.indexOf('=');
  if (eq <= 0) return false;
  key = t.left(eq).trimmed();
  value = t.mid(eq + 1).trimmed();
  return !key.isEmpty();
}

bool SameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Lines [first, end) of the first section with that name; first = -1 when absent.
void FindSection(const QStringList &lines, const QString &section, qsizetype &first, qsizetype &end) {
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
  value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  value.replace('\r', ' ');
  value.replace('\n', ' ');
  return value.trimmed();
}

}  // namespace

TIniFile::TIniFile(QString fileName) : FFileName(std::move(fileName)) {}

QString TIniFile::ReadString(const QString &Section, const QString &Ident, const QString &Default) const {
  std::lock_guard g(FileLock());
  const QStringList lines = LoadLines(FFileName);
  qsizetype first, end;
  FindSection(lines, Section, first, end);
  QString value;
  if (first < 0 || FindKey(lines, first, end, Ident, &value) < 0) return Default;
  return value;
}

void TIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value) {
  const QString key = Ident.trimmed();
  if (key.isEmpty() || key.contains('=') || key.startsWith('[') || key.contains('\n'))
    throw EIniFileError(QStringLiteral("Invalid key name \"%1\"").arg(Ident));
  const QString entry = key + '=' + OneLine(Value);
  std::lock_guard g(FileLock());
  QStringList lines = LoadLines(FFileName);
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
      qsizetype insert = end;  // after the section's last non-blank line
      while (insert > first && lines[insert - 1].trimmed().isEmpty()) --insert;
      lines.insert(insert, entry);
    }
  }
  SaveLines(FFileName, lines);
}

int TIniFile::ReadInteger(const QString &Section, const QString &Ident, int Default) const {
  bool ok = false;
  const int value = ReadString(Section, Ident, QString()).toInt(&ok, 10);
  return ok ? value : Default;
}

void TIniFile::WriteInteger(const QString &Section, const QString &Ident, int Value) {
  WriteString(Section, Ident, QString::number(Value));
}

double TIniFile::ReadFloat(const QString &Section, const QString &Ident, double Default) const {
  QString text = ReadString(Section, Ident, QString());
  if (text.contains(',') && !text.contains('.')) text.replace(',', '.');
  bool ok = false;
  const double value = text.toDouble(&ok);  // C locale
  return ok && std::isfinite(value) ? value : Default;
}

void TIniFile::WriteFloat(const QString &Section, const QString &Ident, double Value) {
  WriteString(Section, Ident, QString::number(Value, 'g', 15));
}

bool TIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default) const {
  const QString text = ReadString(Section, Ident, QString());
  if (SameName(text, QStringLiteral("true"))) return true;
  if (SameName(text, QStringLiteral("false"))) return false;
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value) {
  WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

TDateTime TIniFile::ReadDateTime(const QString &Section, const QString &Ident, TDateTime Default) const {
  const QString text = ReadString(Section, Ident, QString());
  if (text.isEmpty()) return Default;
  for (const char *format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd"}) {
    const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
    if (dt.isValid()) return ToDateTime(dt);
  }
  TDateTime value = 0;
  if (TextToDateTime(text, value)) return value;
  return Default;
}

void TIniFile::WriteDateTime(const QString &Section, const QString &Ident, TDateTime Value) {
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
  for (qsizetype i = first < 0 ? end : first; i < end; ++i)
    if (SplitEntry(lines[i], key, value)) keys << key;
  return keys;
}

void TIniFile::EraseSection(const QString &Section) {
  std::lock_guard g(FileLock());
  QStringList lines = LoadLines(FFileName);
  qsizetype first, end;
  bool changed = false;
  for (FindSection(lines, Section, first, end); first >= 0; FindSection(lines, Section, first, end)) {
    lines.erase(lines.begin() + (first - 1), lines.begin() + end);
    changed = true;
  }
  if (changed) SaveLines(FFileName, lines);
}

void TIniFile::DeleteKey(const QString &Section, const QString &Ident) {
  std::lock_guard g(FileLock());
  QStringList lines = LoadLines(FFileName);
  qsizetype first, end;
  FindSection(lines, Section, first, end);
  const qsizetype at = first < 0 ? -1 : FindKey(lines, first, end, Ident, nullptr);
  if (at < 0) return;
  lines.removeAt(at);
  SaveLines(FFileName, lines);
}

}  // namespace vantrel
