/*
 * Checks the table that ties each section and key of a language file to a field of the
 * TAPPlanguages record. Each entry gives its names, reads its text from a record and hands out a
 * reference to the field itself, and the tests use these three in turn. They count the entries,
 * look for empty captions in a new record and compare field addresses for chosen keys.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "options/TAPPlanguages.h"

using namespace vantrel;

TEST(LanguageKeys, RecordHas399KeysIn34Sections) {
  EXPECT_EQ(LanguageKeys().size(), 399u);
  EXPECT_EQ(LanguageSections().size(), 34u);

  // The counts add up to the 399 above. A key moved from one section to another would leave both
  // totals right and be noticed only here.
  std::map<std::string, int> perSection;
  for (const auto &k : LanguageKeys()) perSection[k.section]++;
  const std::map<std::string, int> expected{
      {"main", 6},           {"main_pages", 4},          {"search_block", 4},          {"trackers_block", 10},
      {"datetime_block", 5}, {"speed_block", 5},         {"settings_block", 9},        {"commands_block", 17},
      {"tracking_block", 7}, {"maptools_block", 17},     {"mapsettings_block", 9},     {"sync_block", 4},
      {"userdata_block", 4}, {"syncsettings_block", 10}, {"synctools_block", 7},       {"detailsreports_block", 7},
      {"detailssettings_block", 5}, {"detailstools_block", 5}, {"reports_labels", 21}, {"gprs_labels", 39},
      {"common_labels", 63}, {"users_labels", 13},       {"trackers_labels", 12},      {"chart_labels", 11},
      {"datetime_labels", 12}, {"filter_labels", 13},    {"pois_labels", 1},           {"maps_labels", 19},
      {"drawing_labels", 9}, {"status_labels", 10},       {"sync_labels", 7},           {"collections_labels", 2},
      {"settings_labels", 10}, {"messages_labels", 22}};
  EXPECT_EQ(perSection, expected);
}

// These captions are the last resort when neither the chosen language file nor the English one has
// a text, so an empty one would be shown as a blank.
TEST(LanguageKeys, EveryKeyHasADesignCaption) {
  const TAPPlanguages lang;
  for (const auto &k : LanguageKeys()) EXPECT_FALSE(k.text(lang).isEmpty()) << k.section << "/" << k.key;
}

TEST(LanguageKeys, FieldsAreNamedAfterTheirKeys) {
  TAPPlanguages lang;
  // The keys are spelled exactly as in the language files, odd spellings included, because a
  // changed letter would no longer match. "directions" appears in two sections and must lead to
  // two different fields.
  struct Case {
    const char *section, *key;
    QString *field;
  } cases[] = {
      {"main", "apptitle", &lang.main.apptitle},
      {"reports_labels", "idlling", &lang.reports_labels.idlling},
      {"messages_labels", "downlaod", &lang.messages_labels.downlaod},
      {"messages_labels", "syncfaild", &lang.messages_labels.syncfaild},
      {"drawing_labels", "shaps", &lang.drawing_labels.shaps},
      {"gprs_labels", "State", &lang.gprs_labels.State},
      {"common_labels", "_sizereceived", &lang.common_labels._sizereceived},
      {"maps_labels", "directions", &lang.maps_labels.directions},
      {"drawing_labels", "directions", &lang.drawing_labels.directions},
  };
  for (const auto &c : cases) {
    // The loop compares nothing when a key is absent, so the flag is what makes a missing key
    // fail.
    bool found = false;
    for (const auto &k : LanguageKeys())
      if (std::string(k.section) == c.section && std::string(k.key) == c.key) {
        // Compares addresses, not texts: two fields may hold equal captions, and only the address
        // shows which one the key is tied to.
        EXPECT_EQ(&k.field(lang), c.field) << c.section << "/" << c.key;
        found = true;
      }
    EXPECT_TRUE(found) << c.section << "/" << c.key;
  }
}
