/*
 * Translates descriptor types into names and names into types, both in plain English and
 * localized. One table indexed by the type's number feeds all four directions: a type's name is
 * read straight from its slot, while a name's type is found by trying the numbers in turn and
 * comparing. Localized names come out of the library's string table but are matched against the
 * application's, so text from one direction need not be recognised by the other.
 */
#include <array>
#include <utility>

#include "kelvane/model/core/model_object.h"
#include "kelvane/platform/localization.h"

namespace kelvane {
namespace {

// The position of a name is its type's number, so the order must follow the enum: JackInput is
// 0x0007 and kNames[7] is "Input Jack". A missing name at the end would still compile and leave an
// empty one. The names also serve as keys for localizedString, so rewording one changes which
// translation is looked up.
constexpr std::array<std::string_view, kDescriptorTypeCount> kNames{"Entity",
                                                                    "Configuration",
                                                                    "Audio Unit",
                                                                    "Video Unit",
                                                                    "Sensor Unit",
                                                                    "Input Stream",
                                                                    "Output Stream",
                                                                    "Input Jack",
                                                                    "Output Jack",
                                                                    "AVB Interface",
                                                                    "Clock Source",
                                                                    "Memory Object",
                                                                    "Locale",
                                                                    "Strings",
                                                                    "Input Stream Port",
                                                                    "Output Stream Port",
                                                                    "Input External Port",
                                                                    "Output External Port",
                                                                    "Input Internal Port",
                                                                    "Output Internal Port",
                                                                    "Audio Cluster",
                                                                    "Video Cluster",
                                                                    "Sensor Cluster",
                                                                    "Audio Map",
                                                                    "Video Map",
                                                                    "Sensor Map",
                                                                    "Control",
                                                                    "Signal Selector",
                                                                    "Mixer",
                                                                    "Matrix",
                                                                    "Matrix Signal",
                                                                    "Signal Splitter",
                                                                    "Signal Combiner",
                                                                    "Signal Demultiplexer",
                                                                    "Signal Multiplexer",
                                                                    "Signal Transcoder",
                                                                    "Clock Domain",
                                                                    "Control Block"};

// Tries the numbers 0 to 37 in rising order, so the lowest type wins when several match. Invalid,
// 0xffff, is never tried; it is the answer when nothing matches.
template <class Matches>
DescriptorType firstType(Matches matches) {
  for (std::uint16_t number = 0; number < kDescriptorTypeCount; ++number) {
    if (matches(DescriptorType{number})) return DescriptorType{number};
  }
  return DescriptorType::Invalid;
}

// Applications' tables know the jacks under longer names than the library's does.
std::string_view applicationKey(DescriptorType type) {
  if (type == DescriptorType::JackInput) return "Input External Jack";
  if (type == DescriptorType::JackOutput) return "Output External Jack";
  // No range check is needed here, as the numbers come from firstType and stay below the table's
  // size.
  return kNames[std::to_underlying(type)];
}

}  // namespace

OptionalString AVB17221AEMModelObject::nameForDescriptorType(DescriptorType type) {
  // Must come before the range check, which would otherwise turn 0xffff into nullopt.
  if (type == DescriptorType::Invalid) return "Invalid";
  // The first number refused is 0x0026, which is 38, the size of the table.
  if (std::to_underlying(type) >= kNames.size()) return std::nullopt;
  return std::string(kNames[std::to_underlying(type)]);
}

std::string AVB17221AEMModelObject::localizedNameForDescriptorType(DescriptorType type) {
  const auto name = nameForDescriptorType(type);
  // A number without a name gives empty text, whereas Invalid has a name and is looked up like the
  // others.
  return name ? localizedString(StringTable::Library, *name) : "";
}

// The match is exact, including case: "audio unit" gives Invalid.
DescriptorType AVB17221AEMModelObject::descriptorTypeForName(std::string_view name) {
  return firstType([&](DescriptorType type) { return kNames[std::to_underlying(type)] == name; });
}

// Localizes one key after another until the text matches, up to 38 lookups per call. If two types
// share a translation, the lower number is returned.
DescriptorType AVB17221AEMModelObject::descriptorTypeForLocalizedName(std::string_view name) {
  return firstType(
      [&](DescriptorType type) { return localizedString(StringTable::Application, applicationKey(type)) == name; });
}

}  // namespace kelvane
