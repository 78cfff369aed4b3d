// Report backup files of any content: either the input's bytes as the archive
// (damaged zip structures) or an archive the target builds from the input's
// fields (the four entries of one or two tabs, and maybe a stray entry), so
// the grid and description readers see every kind of text. A file that loads
// is saved, loaded and saved again: the second save must write the same
// entries as the first. The progress callback must count up to its total and
// a cancel from it must end the load.
#include <zip.h>

#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <string>

#include "FuzzInput.h"
#include "reports/ReportBackup.h"

using namespace vantrel;

namespace {

using TEntries = std::map<std::string, std::string>;

bool WriteArchive(const QString &path, const TEntries &entries) {
  int error = 0;
  zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!za) return false;
  for (const auto &[name, text] : entries) {
    zip_source_t *s = zip_source_buffer(za, text.data(), text.size(), 0);
    const zip_int64_t i = s ? zip_file_add(za, name.c_str(), s, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE) : -1;
    if (i < 0) {
      if (s) zip_source_free(s);
      zip_discard(za);
      return false;
    }
    zip_set_file_compression(za, zip_uint64_t(i), ZIP_CM_STORE, 0);  // fast: the loader is under test, not zlib
  }
  if (zip_close(za) == 0) return true;
  zip_discard(za);
  return false;
}

TEntries ReadArchive(const QString &path) {
  int error = 0;
  zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  if (!za) __builtin_trap();  // written by SaveBackup a moment ago
  TEntries entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), 0);
    if (!f) __builtin_trap();
    std::string &text = entries[zip_get_name(za, zip_uint64_t(i), 0)];
    char buffer[1 << 14];
    for (zip_int64_t n; (n = zip_fread(f, buffer, sizeof buffer)) > 0;) text.append(buffer, size_t(n));
    zip_fclose(f);
  }
  zip_discard(za);
  return entries;
}

QString Key(QStringView, QStringView key) {
  return key.toString();
}

std::vector<const TReportTab *> Pointers(const std::vector<TReportTab> &tabs) {
  std::vector<const TReportTab *> out;
  for (const TReportTab &t : tabs) out.push_back(&t);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("in.obak"));
  fuzz::TFuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  const uint8_t cancelAt = in.Byte();  // 0: never
  if (mode & 1) {
    TEntries entries;
    const int tabs = 1 + ((mode >> 1) & 1);
    for (int i = 0; i < tabs; ++i) {
      const std::string n = std::to_string(i);
      for (const std::string &name : {"ini" + n + ".ini", "ostrs" + n, "istrs" + n, "strs" + n})
        entries[name] = in.Field();
    }
    if (mode & 4) entries[std::string(in.Field())] = in.Field();
    if (!WriteArchive(path, entries)) return 0;
  } else {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    f.write(in.Rest().data(), qint64(in.Rest().size()));
  }

  const TLangText lang = Key;
  std::vector<TReportTab> tabs;
  int calls = 0;
  int64_t last = 0;
  try {
    tabs = LoadBackup(path, lang, [&](int64_t done, int64_t total) {
      if (done < last || done > total) __builtin_trap();
      last = done;
      return ++calls != cancelAt;
    });
  } catch (const EBackupRefused &e) {
    if (!*e.what()) __builtin_trap();  // a refusal says why
    return 0;
  } catch (const EJobCancelled &) {
    if (cancelAt == 0 || calls != cancelAt) __builtin_trap();
    return 0;
  }
  if (tabs.empty()) __builtin_trap();

  const QString first = dir.filePath(QStringLiteral("first.obak")),
                second = dir.filePath(QStringLiteral("second.obak"));
  SaveBackup(Pointers(tabs), first);
  const std::vector<TReportTab> again = LoadBackup(first, lang);
  SaveBackup(Pointers(again), second);
  if (ReadArchive(first) != ReadArchive(second)) __builtin_trap();
  return 0;
}
