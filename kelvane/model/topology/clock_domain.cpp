/*
 * Lays out a clock domain: the index of the source in use at 70, then the list of possible
 * sources, found through its offset at 72 and count at 74.
 */
#include "kelvane/model/topology/clock_domain.h"

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

// Entries of the list use the same key as the single index, so a change of that key touches both.
const FieldList& AVB17221AEMClockDomain::fields() const {
  using Domain = AVB17221AEMClockDomain;
  // clang-format off
  static const FieldList& list = AVB17221AEMNamedModelObject::fields().extend<Domain>(
      Identity{AVB17221AEMModelClockDomainKey, {{DescriptorType::ClockDomain, "Clock Domain"}}},
      Value{&Domain::clockSourceIndex_, Offset{70}, AVB17221AEMDescriptorClockSourceIndexKey, "Clock Source Index"},
      Entries{&Domain::clockSources_, ListAt{.offset = 72, .count = 74}, AVB17221AEMDescriptorClockSourcesKey,
              "Clock Sources", TooMany{"Clock Domain", "clock sources"},
              {.entryKey = AVB17221AEMDescriptorClockSourceIndexKey, .absentIsLeftOutOfPlist = true,
               .missingFromPlistIsAbsent = true}});
  // clang-format on
  return list;
}

}  // namespace kelvane
