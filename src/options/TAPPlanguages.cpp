/*
 * Expands the key lists of the header into tables: one entry per key with its names and an
 * accessor, and the section names. Lang starts with the design captions. LanguageTextsOf copies a
 * record's texts into a hash that the returned function looks up.
 */
#include "options/TAPPlanguages.h"

#include <QHash>
#include <memory>

namespace vantrel {

TAPPlanguages Lang;

#define VANTREL_LANG_KEY_ENTRY(S, name, text) \
  TLangKey{#S, #name, [](TAPPlanguages &l) -> QString & { return l.S.name; }},
#define VANTREL_LANG_SECTION_KEYS(S) VANTREL_LANG_##S(VANTREL_LANG_KEY_ENTRY, S)
#define VANTREL_LANG_SECTION_NAME(S) #S,

const std::vector<TLangKey> &LanguageKeys() {
  static const std::vector<TLangKey> keys{VANTREL_LANG_SECTIONS(VANTREL_LANG_SECTION_KEYS)};
  return keys;
}

const std::vector<const char *> &LanguageSections() {
  static const std::vector<const char *> sections{VANTREL_LANG_SECTIONS(VANTREL_LANG_SECTION_NAME)};
  return sections;
}

std::function<QString(QStringView, QStringView)> CurrentLanguageTexts() { return LanguageTextsOf(Lang); }

std::function<QString(QStringView, QStringView)> LanguageTextsOf(const TAPPlanguages &lang) {
  // Shared, so copies of the returned function use one table; its lookups are case-sensitive,
  // unlike TLanguageIni's.
  auto texts = std::make_shared<QHash<QString, QString>>();
  for (const TLangKey &k : LanguageKeys())
    texts->insert(QLatin1String(k.section) + '/' + QLatin1String(k.key), k.text(lang));
  return [texts](QStringView section, QStringView key) {
    return texts->value(section.toString() + '/' + key.toString());
  };
}

}  // namespace vantrel
