// The search window's rules without widgets: language snapshot, cell colours,
// column chooser items and their settings.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "options/TAPPlanguages.h"
#include "reports/Reports.h"
#include "reports/SearchChoices.h"
#include "storage/TIniFile.h"

using namespace vantrel;

// The snapshot holds the texts as they were at the call, so the later change to _on leaves "ON" in
// place. Texts are looked up by section and key, and an unknown section gives an empty string
// instead of failing.
TEST(SearchChoices, LangSnapshotKeepsTheTextsItWasTakenWith) {
  TAPPlanguages lang;
  lang.common_labels._on = "ON";
  const TLangText texts = LangSnapshot(lang);
  lang.common_labels._on = "changed";
  EXPECT_EQ(texts(u"common_labels", u"_on"), "ON");
  EXPECT_EQ(texts(u"gprs_labels", u"State"), TAPPlanguages().gprs_labels.State);
  EXPECT_EQ(texts(u"no_section", u"x"), "");
}

TEST(SearchChoices, CellTones) {
  const TLangText lang = LangSnapshot(TAPPlanguages());
  const QString on = lang(u"common_labels", u"_on"), off = lang(u"common_labels", u"_off");
  // Cells are matched against the on and off texts of the language in use, so the test takes both
  // from the same snapshot. "2" and the empty cell match neither and stay Default.
  EXPECT_EQ(HistoricalCellTone(on, lang), TCellTone::Green);
  EXPECT_EQ(HistoricalCellTone(off, lang), TCellTone::Red);
  EXPECT_EQ(HistoricalCellTone("2", lang), TCellTone::Default);
  EXPECT_EQ(HistoricalCellTone("", lang), TCellTone::Default);
  struct TCase {
    int col;
    const char *raw;
    TCellTone tone;
  };
  // Both limits are inclusive: with 7200 for column 4 and 50 for column 5, "7200" and "50" are
  // coloured while "7199" and "49.99" are not. Column 6 stays Default even for a large number, as
  // do the empty text and "abc".
  const TCase cases[] = {
      {4, "7200", TCellTone::Green},  // 2 H 0 M 0 S with the default highlight
      {4, "7199", TCellTone::Default},
      {5, "50", TCellTone::Red},
      {5, "49.99", TCellTone::Default},
      {5, "", TCellTone::Default},
      {6, "99999", TCellTone::Default},
      {4, "abc", TCellTone::Default},
  };
  for (const TCase &c : cases) EXPECT_EQ(OnOffCellTone(c.col, c.raw, 7200, 50), c.tone) << c.col << " " << c.raw;
}

TEST(SearchChoices, ChooserItemsTitleTheMainGridColumns) {
  const TLangText lang = LangSnapshot(TAPPlanguages());
  for (int p = 0; p < ModelCount; ++p) {
    SCOPED_TRACE(p);
    const TColumnDefs defs = BuildColumnDefs(p, lang);
    const QStringList items = ColumnChooserItems(true, defs, lang), titles = HistoricalTitles(defs);
    ASSERT_GE(items.size(), MinChosenColumns);
    // Item k belongs to title k + 1, because the chooser leaves out title 0. value() gives an
    // empty text past the end, so a surplus item shows as a mismatch and not as an out-of-range
    // read.
    for (int k = 0; k < items.size(); ++k) EXPECT_EQ(items[k], titles.value(k + 1)) << k;
  }
  const QStringList onoff = ColumnChooserItems(false, BuildColumnDefs(0, lang), lang);
  EXPECT_EQ(onoff, OperationsTitles(lang).mid(1, 15));
  // mid() returns fewer titles when the list is short, so the equality alone would not prove that
  // there are fifteen.
  EXPECT_EQ(onoff.size(), 15);
}

TEST(SearchChoices, ChoiceStoredPerSection) {
  QTemporaryDir dir;
  TIniFile ini(dir.filePath("settings.ini"));
  // The section number counts from 1, so position 2 gives "columns3"; the on/off grid's section
  // has no number.
  EXPECT_EQ(ColumnsSection(true, 2), "columns3");
  EXPECT_EQ(ColumnsSection(false, 2), "OperationColumns");
  EXPECT_EQ(ReadColumnChoice(ini, "columns1", 3), (QList<bool>{true, true, true}));  // missing reads true
  ini.WriteBool("columns1", "col9", false);  // a key of an older, longer list goes with the section
  WriteColumnChoice(ini, "columns1", {true, false, true});
  WriteColumnChoice(ini, "OperationColumns", {false});
  TIniFile again(dir.filePath("settings.ini"));
  // A second object on the same file is asked for four columns where three were stored, so the
  // fourth falls back to true.
  EXPECT_EQ(ReadColumnChoice(again, "columns1", 4), (QList<bool>{true, false, true, true}));
  EXPECT_FALSE(again.ValueExists("columns1", "col9"));
  EXPECT_EQ(ReadColumnChoice(again, "OperationColumns", 1), (QList<bool>{false}));
  EXPECT_EQ(ReadColumnChoice(again, "columns2", 1), (QList<bool>{true}));
}

TEST(SearchChoices, AlarmListCaptions) {
  const TLangText lang = LangSnapshot(TAPPlanguages());
  const TAPPlanguages L;
  const QString in1 = L.gprs_labels.input1, out1 = L.gprs_labels.output1, on = L.common_labels._on,
                off = L.common_labels._off;
  EXPECT_EQ(AlarmItemCaption(TTrackerModel::ZR, 0, TCheckState::Checked, lang), L.gprs_labels.valid);
  EXPECT_EQ(AlarmItemCaption(TTrackerModel::ZR, 0, TCheckState::Unchecked, lang), L.gprs_labels.invalid);
  EXPECT_EQ(AlarmItemCaption(TTrackerModel::ZR, 0, TCheckState::Grayed, lang),
            L.gprs_labels.valid + " / " + L.gprs_labels.invalid);
  EXPECT_EQ(AlarmItemCaption(TTrackerModel::ZR, 1, TCheckState::Checked, lang), in1 + " " + on);
  // Spacing is part of the comparison: a grayed input has two spaces after its name and a bare
  // slash, while grayed validity has a space on each side of the slash.
  EXPECT_EQ(AlarmItemCaption(TTrackerModel::ZR, 1, TCheckState::Grayed, lang), in1 + "  " + on + "/" + off);
  EXPECT_EQ(AlarmItemCaption(TTrackerModel::ZR, 5, TCheckState::Unchecked, lang), out1 + " " + off);
  const int counts[] = {6, 4, 11, 2, 7, 4, 6};  // validity + inputs + outputs per type
  for (int p = 0; p < ModelCount; ++p) EXPECT_EQ(AlarmListCount(static_cast<TTrackerModel>(p)), counts[p]) << p;
  const QStringList px26 = AlarmsOnlyItems(TTrackerModel::PX26, lang);
  EXPECT_EQ(px26, (QStringList{L.gprs_labels.valid, L.gprs_labels.invalid, in1 + " " + on, in1 + " " + off,
                               L.gprs_labels.overspeed, L.gprs_labels.normalspeed}));
  // Each listed alarm gives an on and an off item, and the two speed items are added: 2 * 11 + 2 =
  // 24 here and 2 * 6 + 2 = 14 for ZR.
  EXPECT_EQ(AlarmsOnlyItems(TTrackerModel::PX580, lang).size(), 24);
  EXPECT_EQ(AlarmsOnlyItems(TTrackerModel::ZR, lang).size(), 14);
}
