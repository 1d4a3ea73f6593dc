/*
 * Holds the process's translation tables and preferred languages under one mutex, and ranks
 * available localizations against wanted languages. Lookups return copies, so nothing refers to
 * the shared settings once the lock is gone. When no languages have been set, they are worked out
 * from the environment on each request. The ranking touches no shared state and uses just its
 * arguments.
 */
#include "kelvane/platform/localization.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <ranges>
#include <utility>

#include "kelvane/platform/internal/immortal.h"
#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

struct Settings {
  std::mutex mutex;  // Guards the rest.
  std::map<StringTable, Translations> tables;
  std::vector<std::string> languages;
};

Settings& settings() {
  static Immortal<Settings> instance;
  return *instance;
}

std::string withHyphens(std::string_view identifier) {
  std::string result(identifier);
  std::ranges::replace(result, '_', '-');
  return result;
}

/// The languages in a value such as "de_CH.UTF-8@euro:fr". The locales "C" and "POSIX" name none.
std::vector<std::string> languagesIn(std::string_view locales) {
  std::vector<std::string> languages;
  for (const auto piece : std::views::split(locales, ':')) {
    const std::string_view locale(piece.begin(), piece.end());
    // Cuts off the encoding and modifier: "de_CH.UTF-8@euro" leaves "de_CH", which is stored as
    // "de-CH". Without either, `find_first_of` gives `npos` and the whole piece stays.
    const std::string_view name = locale.substr(0, locale.find_first_of(".@"));
    if (!name.empty() && name != "C" && name != "POSIX") languages.push_back(withHyphens(name));
  }
  return languages;
}

std::vector<std::string> environmentLanguages() {
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable set to nothing counts as unset, so the search goes on.
    if (!value || *value == '\0') continue;
    if (auto languages = languagesIn(value); !languages.empty()) return languages;
    break;  // The first that is set overrides the others, even if it says "C".
  }
  return {"en"};
}

enum class Match { Exact, LanguageAlone, OtherRegion, None };

// Tests run from strictest to loosest. For the wanted "de_CH", "de-CH" is `Exact`, "de" is
// `LanguageAlone`, "de-AT" is `OtherRegion` and "fr" is `None`.
Match matchOf(std::string_view identifier, std::string_view wanted) {
  const auto languageOf = [](std::string_view name) { return name.substr(0, name.find_first_of("-_")); };
  if (equalIgnoringCase(withHyphens(identifier), withHyphens(wanted))) return Match::Exact;
  if (equalIgnoringCase(identifier, languageOf(wanted))) return Match::LanguageAlone;
  return equalIgnoringCase(languageOf(identifier), languageOf(wanted)) ? Match::OtherRegion : Match::None;
}

}  // namespace

void setTranslations(StringTable table, Translations translations) {
  const std::lock_guard lock(settings().mutex);
  settings().tables[table] = std::move(translations);
}

std::string localizedString(StringTable table, std::string_view key) {
  const std::lock_guard lock(settings().mutex);
  // The first use of a table creates it empty, so even this lookup can change the map and needs
  // the lock.
  const Translations& translations = settings().tables[table];
  const auto found = translations.find(key);
  return found == translations.end() ? std::string(key) : found->second;
}

std::vector<std::string> preferredLanguages() {
  const std::lock_guard lock(settings().mutex);
  return settings().languages.empty() ? environmentLanguages() : settings().languages;
}

void setPreferredLanguages(std::vector<std::string> languages) {
  const std::lock_guard lock(settings().mutex);
  settings().languages = std::move(languages);
}

std::vector<std::string> preferredLocalizations(std::span<const std::string> available,
                                                std::span<const std::string> languages) {
  std::vector<std::string> suitable;
  for (const std::string& language : languages) {
    // The order of the loops is the ranking: language first, then closeness, then position in
    // `available`. For "de-CH" and "en", the available "en", "de-AT" and "de" come out as "de",
    // "de-AT", "en".
    for (const Match match : {Match::Exact, Match::LanguageAlone, Match::OtherRegion}) {
      for (const std::string& identifier : available) {
        // An identifier can suit several wanted languages; it keeps its first, best place.
        if (matchOf(identifier, language) == match && std::ranges::count(suitable, identifier) == 0) {
          suitable.push_back(identifier);
        }
      }
    }
  }
  return suitable;
}

}  // namespace kelvane
