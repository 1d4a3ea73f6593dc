/*
 * Lays out the sampling rates of an audio unit and prints the current one. The current rate sits
 * at 136, and the list of supported rates is found through its offset at 140 and count at 142.
 */
#include "kelvane/model/topology/audio_unit.h"

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

const FieldList& AVB17221AEMAudioUnit::fields() const {
  using Unit = AVB17221AEMAudioUnit;
  // clang-format off
  static const FieldList& list = AVB17221AEMUnit::fields().extend<Unit>(
      Identity{AVB17221AEMModelAudioUnitKey, {{DescriptorType::AudioUnit, "Audio Unit"}}},
      Value{&Unit::currentSamplingRate_, Offset{136}, AVB17221AEMDescriptorCurrentSamplingRateKey, ""},
      Entries{&Unit::samplingRates_, ListAt{.offset = 140, .count = 142}, AVB17221AEMDescriptorSamplingRatesKey,
              "Sample Rates", TooMany{"Audio Unit", "sampling rates"}, {.absentIsLeftOutOfPlist = true}});
  // clang-format on
  return list;
}

// The rate's own text, with "Current" before its heading.
void AVB17221AEMAudioUnit::appendFixedDescriptorContentToString(std::string& text, std::string_view indent) const {
  AVB17221AEMUnit::appendFixedDescriptorContentToString(text, indent);
  // Inserting at the indent's length keeps the indent in front: with two spaces, "  X" becomes "
  // Current X". The rate's text must be at least as long as the indent, or insert throws.
  text += currentSamplingRate().debugLogStringWithIndentation(indent).insert(indent.size(), "Current ");
}

}  // namespace kelvane
