#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Everything here may be called from any thread.

namespace kelvane {

/// Whose translations to look in. Both tables are empty until the client fills them.
enum class StringTable { Library, Application };

/// From English text to its translation.
using Translations = std::map<std::string, std::string, std::less<>>;

void setTranslations(StringTable table, Translations translations);

/// The translation of `key`; without one, `key` itself.
std::string localizedString(StringTable table, std::string_view key);

/// The user's languages, best first, such as "de-CH": those last set, or else from LANGUAGE, LC_ALL, LC_MESSAGES and
/// LANG, or else English.
std::vector<std::string> preferredLanguages();

/// An empty list goes back to the environment's.
void setPreferredLanguages(std::vector<std::string> languages);

/// Those of the `available` identifiers that suit `languages`, best first. Case and the difference between "-" and
/// "_" do not matter, and another region of the same language suits less well than the same one.
std::vector<std::string> preferredLocalizations(std::span<const std::string> available,
                                                std::span<const std::string> languages);

}  // namespace kelvane
