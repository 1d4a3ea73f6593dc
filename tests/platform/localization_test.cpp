/*
 * Checks how texts are looked up, which languages are preferred and how these pick among the
 * available localizations. Translations and client languages are process-wide state, so the tests
 * empty both again.
 */
#include "kelvane/platform/localization.h"

#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvane {
namespace {

using testing::ElementsAre;
using Names = std::vector<std::string>;

TEST(Localization, KeyWithoutATranslationInThatTableStandsForItself) {
  setTranslations(StringTable::Library, {{"Mute", "Stumm"}});
  EXPECT_EQ(localizedString(StringTable::Library, "Mute"), "Stumm");
  EXPECT_EQ(localizedString(StringTable::Library, "Gain"), "Gain");
  EXPECT_EQ(localizedString(StringTable::Application, "Mute"), "Mute");
  setTranslations(StringTable::Library, {});
}

TEST(Localization, LanguagesComeFromTheClientOrElseTheEnvironment) {
  // An empty variable counts as unset, so the machine's own locale cannot decide the result.
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) setenv(variable, "", 1);
  EXPECT_THAT(preferredLanguages(), ElementsAre("en"));
  setenv("LANG", "de_CH.UTF-8@euro", 1);
  EXPECT_THAT(preferredLanguages(), ElementsAre("de-CH"));
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_THAT(preferredLanguages(), ElementsAre("en"));
  // LANGUAGE outranks LC_ALL, and its empty middle entry is skipped.
  setenv("LANGUAGE", "fr_CA::it", 1);
  setPreferredLanguages({"ja"});
  EXPECT_THAT(preferredLanguages(), ElementsAre("ja"));
  setPreferredLanguages({});
  EXPECT_THAT(preferredLanguages(), ElementsAre("fr-CA", "it"));
}

TEST(Localization, MatchesByLanguageFirstAndThenByRegion) {
  const Names available{"en-US", "de-DE", "de", "DE_ch", "den"};
  // For de-CH the exact match comes first, whatever its case and separator, then plain de, then
  // another region. The name den is a different language.
  EXPECT_THAT(preferredLocalizations(available, Names{"de-CH", "en-GB", "de"}),
              ElementsAre("DE_ch", "de", "de-DE", "en-US"));
  EXPECT_THAT(preferredLocalizations(available, Names{"fr"}), ElementsAre());
}

}  // namespace
}  // namespace kelvane
