/*
 * Lays out a clock source as five fields that follow each other without a gap, from the flags at
 * 70 to the location index at 84.
 */
#include "kelvane/model/topology/clock_source.h"

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

// Each offset is the one before plus that field's size: the identifier at 74 takes 8 bytes, so the
// location type starts at 82. Changing the width of a member moves all that follow.
const FieldList& AVB17221AEMClockSource::fields() const {
  using Source = AVB17221AEMClockSource;
  // clang-format off
  static const FieldList& list = AVB17221AEMNamedModelObject::fields().extend<Source>(
      Identity{AVB17221AEMModelClockSourceKey, {{DescriptorType::ClockSource, "Clock Source"}}},
      Value{&Source::flags_, Offset{70}, AVB17221AEMDescriptorClockSourceFlagsKey, "Clock Source Flags"},
      Value{&Source::type_, Offset{72}, AVB17221AEMDescriptorClockSourceTypeKey, "Clock Source Type",
            {.hashShift = 16}},
      Value{&Source::identifier_, Offset{74}, AVB17221AEMDescriptorClockSourceIDKey, "Clock Source Idenitfier"},
      Value{&Source::locationType_, Offset{82}, AVB17221AEMDescriptorClockSourceLocationTypeKey,
            "Clock Source Location Type"},
      Value{&Source::locationIndex_, Offset{84}, AVB17221AEMDescriptorClockSourceLocationIndexKey,
            "Clock Source Location Index", {.hashShift = 16}});
  // clang-format on
  return list;
}

}  // namespace kelvane
