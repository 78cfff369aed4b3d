/*
 * Places a block of version entries in the executable and reads such a block back from an ELF
 * file. SectionBytes walks from the file header through the section table and the name table to
 * the section, with ReadAt checking each range against the file size. ReadVersionSection splits
 * the bytes into entries, and TVersionInfo keeps them for lookup by name. The file name and the
 * single instance are shared state without a lock: SetAppName has to come before getInstance.
 */
#include "update/TVersionInfo.h"

#include <elf.h>

#include <QCoreApplication>
#include <QFile>
#include <cstring>

namespace vantrel {

// The block itself. "used" keeps it when nothing refers to it; every program
// that links the update code carries it.
extern "C" __attribute__((used, section(".vantrel_version"))) const char VantrelVersionBlock[] =
    "CompanyName=Vantrel\0"
    "FileDescription=Vantrel Fleet Management System\0"
    "FileVersion=" VANTREL_VERSION
    "\0"
    "InternalName=vantrel\0"
    "LegalCopyright=Vantrel\0"
    "OriginalFilename=vantrel\0"
    "ProductName=Vantrel Fleet Management System\0"
    "ProductVersion=" VANTREL_VERSION "\0";

namespace {

const char *const SectionName = ".vantrel_version";
constexpr qint64 MaxSection = 64 * 1024;

// Reads exactly size bytes at offset, or nothing.
QByteArray ReadAt(QFile &f, quint64 offset, quint64 size) {
  // The size is tested first so that the subtraction cannot wrap below zero. In a file of 100
  // bytes, 40 bytes at offset 61 are refused because 61 > 60.
  if (size > quint64(f.size()) || offset > quint64(f.size()) - size || !f.seek(qint64(offset))) return {};
  QByteArray data = f.read(qint64(size));
  return quint64(data.size()) == size ? data : QByteArray();
}

QByteArray SectionBytes(const QString &fileName) {
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray head = ReadAt(f, 0, sizeof(Elf64_Ehdr));
  if (head.isEmpty() || std::memcmp(head.constData(), ELFMAG, SELFMAG) != 0 || head[EI_CLASS] != ELFCLASS64) return {};
  Elf64_Ehdr eh;
  std::memcpy(&eh, head.constData(), sizeof eh);
  // The table is indexed in steps of sizeof(Elf64_Shdr), so a different entry size would misplace
  // the headers. The name table's index must lie inside the table too.
  if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum) return {};
  const QByteArray table = ReadAt(f, eh.e_shoff, quint64(eh.e_shnum) * sizeof(Elf64_Shdr));
  if (table.isEmpty()) return {};
  auto header = [&](int i) {
    Elf64_Shdr sh;
    // Copied out because the bytes in the buffer need not be aligned for the struct.
    std::memcpy(&sh, table.constData() + i * sizeof(Elf64_Shdr), sizeof sh);
    return sh;
  };
  const Elf64_Shdr names = header(eh.e_shstrndx);
  if (names.sh_size > quint64(MaxSection) * 16) return {};
  const QByteArray nameTable = ReadAt(f, names.sh_offset, names.sh_size);
  for (int i = 0; i < eh.e_shnum; ++i) {
    const Elf64_Shdr sh = header(i);
    // With the offset inside the table, strcmp stops at the latest at the zero byte QByteArray
    // keeps after its data.
    if (sh.sh_name >= quint64(nameTable.size())) continue;
    if (std::strcmp(nameTable.constData() + sh.sh_name, SectionName) != 0) continue;
    // A SHT_NOBITS section takes no room in the file, so its offset leads to no content of its
    // own.
    if (sh.sh_type == SHT_NOBITS || sh.sh_size > quint64(MaxSection)) return {};
    return ReadAt(f, sh.sh_offset, sh.sh_size);
  }
  return {};
}

QString TheAppName;
std::unique_ptr<TVersionInfo> TheInstance;

}  // namespace

QStringList ReadVersionSection(const QString &fileName) {
  QStringList entries;
  for (const QByteArray &entry : SectionBytes(fileName).split('\0')) {
    const int eq = entry.indexOf('=');
    // Skips the empty pieces that the closing zero bytes leave behind, and entries without a name.
    if (eq <= 0) continue;
    const QString value = QString::fromUtf8(entry.mid(eq + 1)).trimmed();
    if (!value.isEmpty()) entries << QString::fromUtf8(entry.left(eq)) + '=' + value;
  }
  return entries;
}

TVersionInfo::TVersionInfo(const QString &fileName) : FInfoVersao(ReadVersionSection(fileName)) {}

TVersionInfo &TVersionInfo::getInstance() {
  // Reads the file once; later calls return the same entries until SetAppName is called.
  if (!TheInstance) TheInstance.reset(new TVersionInfo(TheAppName));
  return *TheInstance;
}

void TVersionInfo::SetAppName(const QString &fileName) {
  TheAppName = fileName;
  // References obtained from getInstance before this point are no longer valid.
  TheInstance.reset();
}

QString OwnFileVersion() {
  TVersionInfo::SetAppName(QCoreApplication::applicationFilePath());
  const QString version = TVersionInfo::getInstance().FileVersion();
  // Leaves no file name set, so a name set earlier has to be set again. The version was copied out
  // before the instance goes.
  TVersionInfo::SetAppName({});
  return version;
}

QString TVersionInfo::Value(const QString &name) const {
  // The "=" belongs to the comparison, so a name does not match a longer one that begins with it.
  // The first match wins.
  for (const QString &entry : FInfoVersao)
    if (entry.startsWith(name + '=')) return entry.mid(name.size() + 1);
  return {};
}

}  // namespace vantrel
