#include "kelvane/model/controls/mixer.h"

#include "kelvane/model/controls/internal/control_fields.h"

namespace kelvane {

using namespace field;

namespace {

constexpr std::size_t kSourcesPlusValueWidth = 69;

std::size_t sourceLimit(const AEMRecord& mixer, std::size_t /*room*/) {
  return static_cast<const AVB17221AEMMixer&>(mixer).maxSources();
}

}  // namespace

const FieldList& AVB17221AEMMixer::fields() const {
  using Mixer = AVB17221AEMMixer;
  // clang-format off
  static const FieldList& list = AVB17221AEMBaseControl::fields().extend<Mixer>(
      Identity{AVB17221AEMModelMixerKey, {{DescriptorType::Mixer, "Mixer"}}},
      ValueTypeWord{80, ValueFlags::InEveryForm},
      Entries{&Mixer::sources_, ListAt{.offset = 82, .count = 84}, AVB17221AEMDescriptorSourcesKey, "Sources",
              TooMany{"Mixer", "sources"},
              {.entryKey = AVB17221AEMModelSignalKey, .onlyEntryKey = true, .limit = &sourceLimit}},
      ValueDetails{ValueLayout::Mixer, "Value Detail", {.offset = 86}});
  // clang-format on
  return list;
}

std::uint16_t AVB17221AEMMixer::maxSources() const {
  const auto kind = numericKindOf(controlValueType(), ControlValueType::LinearInt8);
  return kind ? static_cast<std::uint16_t>(kSourcesPlusValueWidth - widthOf(kind)) : 0;
}

}  // namespace kelvane
