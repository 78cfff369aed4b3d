/*
 * Writes small language files into a temporary folder, loads them into a TAPPlanguages record and
 * compares the record's texts, the reading direction and the number of keys found. The fixture's
 * Load does the writing and reading in one step, always through the same file x.ini, so a test can
 * open that file again afterwards. Texts that a file lacks come from English.ini in the same
 * folder and, failing that, from the captions a new record already holds. The last two tests read
 * the shipped files from the source tree instead, so they check the resources rather than the
 * parser.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "options/LanguageFiles.h"

using namespace vantrel;

namespace {

enum class TEncoding { Utf8, Utf8Bom, Utf16LeBom };

// Gives the bytes as an editor would save them. Utf8 has no mark at all, so the reader must take
// an unmarked file as UTF-8.
QByteArray Encode(const QString &text, TEncoding encoding) {
  switch (encoding) {
    case TEncoding::Utf8:
      return text.toUtf8();
    case TEncoding::Utf8Bom:
      return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TEncoding::Utf16LeBom: {
      // The encoder writes the byte order mark only because of the WriteBom flag. Without it the
      // file would start directly with the first character.
      QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
      return encoder.encode(text);
    }
  }
  return {};
}

void WriteFile(const QString &path, const QByteArray &bytes) {
  // Creates the missing folders first, because QFile does not; the listing test writes into a
  // subfolder "lang" that is not there yet.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

class LanguageFiles : public ::testing::Test {
 protected:
  // The folder and its files are removed when the fixture is destroyed, so each test starts empty.
  QTemporaryDir dir;
  QString Path(const QString &name) const { return dir.filePath(name); }
  // Loads text (written in the given encoding) into a fresh record.
  TAPPlanguages Load(const QString &text, TEncoding encoding, bool &rightToLeft, int *found = nullptr) {
    WriteFile(Path("x.ini"), Encode(text, encoding));
    // A new record already holds the design captions, so what a test reads back may come from
    // there if neither file has the key.
    TAPPlanguages lang;
    const int n = LoadLanguageFile(Path("x.ini"), lang, rightToLeft);
    if (found) *found = n;
    return lang;
  }
};

}  // namespace

TEST_F(LanguageFiles, ReadsUtf8AndUtf16WithByteOrderMark) {
  const QString arabic = QString::fromUtf8("البحث");
  // The lines end in \r\n, so the comparisons below also show that the carriage return does not
  // stay attached to a value.
  const QString text = "[main]\r\nlanguagefile=Test\r\n[main_pages]\r\nsearch_page=" + arabic + "\r\n";
  for (TEncoding encoding : {TEncoding::Utf8, TEncoding::Utf8Bom, TEncoding::Utf16LeBom}) {
    bool rtl = false;
    const TAPPlanguages lang = Load(text, encoding, rtl);
    EXPECT_EQ(lang.main_pages.search_page, arabic) << int(encoding);
    // The byte order mark is not part of the first line.
    EXPECT_EQ(TLanguageIni(Path("x.ini")).Value("main", "languagefile"), "Test") << int(encoding);
  }
}

TEST_F(LanguageFiles, SectionAndKeyNamesIgnoreCaseAndRepeatedKeysKeepTheFirst) {
  bool rtl = false;
  int found = 0;
  // Five different keys are present: AppTitle, state, the two named bar, and _apply. STATE is the
  // same key as state in other case, so its text is dropped and it does not add to the count.
  const TAPPlanguages lang = Load(
      "[MAIN]\nAppTitle=Title\n[Gprs_Labels]\nstate=Status\nSTATE=ignored\n"
      "[search_block]\nbar=Search bar\n[trackers_block]\n  bar = Trackers bar \n"
      "; a comment line\n[common_labels]\n_apply=\"Apply now\"\n",
      TEncoding::Utf8, rtl, &found);
  EXPECT_EQ(lang.main.apptitle, "Title");
  EXPECT_EQ(lang.gprs_labels.State, "Status");
  // The same key name in two sections names two texts.
  EXPECT_EQ(lang.search_block.bar, "Search bar");
  // Spaces around the key, the equals sign and the value are trimmed.
  EXPECT_EQ(lang.trackers_block.bar, "Trackers bar");
  // The surrounding quotes are not part of the text.
  EXPECT_EQ(lang.common_labels._apply, "Apply now");
  EXPECT_EQ(found, 5);
}

TEST_F(LanguageFiles, MissingTextsComeFromTheEnglishFileWithOneWarning) {
  // The English file beside the others, edited: its texts are the ones that stand in.
  WriteFile(Path("English.ini"), Encode("[settings_labels]\nlanguages=Languages (edited)\n[gprs_labels]\nState="
                                        "Vehicle state\n",
                                        TEncoding::Utf8));
  // Taken from the key table, so the warning's numbers stay right when keys are added.
  const int total = int(LanguageKeys().size());
  const TAPPlanguages design;
  struct TCase {
    const char *what;
    QByteArray bytes;  // empty: no file
    int found;
  } cases[] = {
      {"a file without most keys", Encode("[settings_labels]\ngeneral=Allgemein\n[gprs_labels]\nState=\n",
                                          TEncoding::Utf16LeBom),
       1},
      {"junk", QByteArray("\x7f\x45\x4c\x46\x02\x01\x01\x00\xff\xfe\x00\x00", 12), 0},
      {"no file", QByteArray(), 0},
  };
  // In the first case only "general" counts: State is present but empty. With 399 keys the warning
  // then says that 398 of 399 are missing. In the other two nothing is found and every text is
  // missing.
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the "no file" case would read the junk left by the case before it.
    QFile::remove(Path("x.ini"));
    if (!c.bytes.isEmpty()) WriteFile(Path("x.ini"), c.bytes);
    TAPPlanguages lang;
    bool rtl = false;
    const int found = LoadLanguageFile(Path("x.ini"), lang, rtl);
    EXPECT_EQ(found, c.found);
    // The edited English file has no such key either, so in the cases without it the design
    // caption stands in.
    EXPECT_EQ(lang.settings_labels.general, c.found ? "Allgemein" : design.settings_labels.general);
    EXPECT_EQ(lang.settings_labels.languages, "Languages (edited)");
    EXPECT_EQ(lang.gprs_labels.State, "Vehicle state");  // an empty text counts as missing
    EXPECT_EQ(lang.common_labels._apply, design.common_labels._apply);  // the English file lacks it too
    // Whatever the file holds, no text may end up empty, since an empty one would leave a blank
    // caption.
    for (const TLangKey &k : LanguageKeys()) EXPECT_FALSE(k.text(lang).isEmpty()) << k.section << "/" << k.key;
    EXPECT_EQ(LanguageFileWarning(Path("x.ini"), found),
              QStringLiteral("The language file %1 lacks %2 of its %3 texts; they are shown in English.")
                  .arg(Path("x.ini"))
                  .arg(total - c.found)
                  .arg(total));
  }
  // A file in which every text was found gives no warning.
  EXPECT_EQ(LanguageFileWarning(Path("x.ini"), total), "");
}

// The flag is both input and output: a line that is not understood leaves it as the caller set it.
// The value must be exactly "rtl" or "ltr", so "RTL" keeps false and "Ltr" keeps true, while the
// key name may be in any case and have spaces around it.
TEST_F(LanguageFiles, DirectionChangesOnlyOnExactLtrOrRtl) {
  struct Case {
    const char *line;  // the main section's direction line
    bool before, after;
  } cases[] = {
      {"direction=rtl", false, true},   {"direction=ltr", true, false},  {"direction=RTL", false, false},
      {"direction=Ltr", true, true},    {"", true, true},                {"direction=", true, true},
      {"direction=right", false, false}, {"DIRECTION = rtl", false, true},
  };
  for (const Case &c : cases) {
    // Each case starts from its own value, as a fixed start could not tell "left alone" from "set
    // to the same".
    bool rtl = c.before;
    Load(QStringLiteral("[main]\nlanguagefile=X\n%1\n").arg(c.line), TEncoding::Utf8, rtl);
    EXPECT_EQ(rtl, c.after) << c.line << " from " << c.before;
  }
}

TEST_F(LanguageFiles, ListsFilesInNameOrderAndTheFirstOfTwoEqualNamesWins) {
  const QString lang = dir.filePath("lang");
  // b.ini is written before a.ini, so the order in the list cannot come from the order of
  // creation. Both carry the name "Same", and the lookup must answer with a.ini.
  WriteFile(lang + "/b.ini", Encode("[main]\nlanguagefile=Same\n", TEncoding::Utf8));
  WriteFile(lang + "/a.ini", Encode("[main]\nlanguagefile=Same\n", TEncoding::Utf16LeBom));
  WriteFile(lang + "/c.ini", Encode("[Main]\nLanguageFile=Other\n", TEncoding::Utf8Bom));
  // Has a valid name entry but not the .ini ending, and so is not listed.
  WriteFile(lang + "/notes.txt", "[main]\nlanguagefile=Text\n");
  const QList<TLanguageFileInfo> files = ListLanguageFiles(dir.path());
  ASSERT_EQ(files.size(), 3);
  EXPECT_EQ(files[0].fileName, "a.ini");
  EXPECT_EQ(files[2].displayName, "Other");
  EXPECT_EQ(FindLanguageFile(files, "Same"), "a.ini");
  EXPECT_EQ(FindLanguageFile(files, "Other"), "c.ini");
  // Names are compared with their case, unlike the section and key names inside the files. No
  // match gives an empty string.
  EXPECT_EQ(FindLanguageFile(files, "other"), "");
  // A missing folder gives an empty list rather than an error.
  EXPECT_TRUE(ListLanguageFiles(dir.filePath("nowhere")).isEmpty());
}

// The shipped files: every key carries a text; Arabic is stored as UTF-16LE
// with a byte order mark, reads right to left and is written in Arabic script.
TEST(ShippedLanguageFiles, EveryKeyIsTranslated) {
  const QString folder = QStringLiteral(VANTREL_SOURCE_DIR "/resources/lang");
  struct Case {
    const char *file, *displayName;
    bool rightToLeft;
  } cases[] = {{"English.ini", "English", false}, {"Arabic.ini", "Arabic", true}};
  const QRegularExpression arabicScript(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
  for (const Case &c : cases) {
    const QString path = folder + "/" + c.file;
    EXPECT_EQ(TLanguageIni(path).Value("main", "languagefile"), c.displayName);
    TAPPlanguages lang;
    // Starts from the opposite direction, so the check below passes only if the file itself sets
    // it, English included.
    bool rtl = !c.rightToLeft;
    // The count covers texts found in the file itself, so a text that was filled in from elsewhere
    // would show here as a shortfall.
    EXPECT_EQ(LoadLanguageFile(path, lang, rtl), int(LanguageKeys().size())) << c.file;
    EXPECT_EQ(rtl, c.rightToLeft) << c.file;
    if (!c.rightToLeft) continue;
    for (const TLangKey &k : LanguageKeys())
      EXPECT_TRUE(k.text(lang).contains(arabicScript)) << k.section << "/" << k.key;
  }
  // Read as raw bytes, because the loader accepts several encodings and would not show which one
  // is stored.
  QFile arabic(folder + "/Arabic.ini");
  ASSERT_TRUE(arabic.open(QIODevice::ReadOnly));
  EXPECT_EQ(arabic.read(2), QByteArray("\xFF\xFE"));
}

// The English file says exactly what the windows are designed with.
TEST(ShippedLanguageFiles, EnglishMatchesTheDesignCaptions) {
  TAPPlanguages lang;
  bool rtl = false;
  LoadLanguageFile(QStringLiteral(VANTREL_SOURCE_DIR "/resources/lang/English.ini"), lang, rtl);
  // A key missing from the file would keep its design caption and so pass here; the count in the
  // test above is what shows that none is missing.
  const TAPPlanguages design;
  for (const TLangKey &k : LanguageKeys())
    EXPECT_EQ(k.text(lang), k.text(design)) << k.section << "/" << k.key;
}
