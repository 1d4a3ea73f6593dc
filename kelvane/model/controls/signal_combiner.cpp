/*
 * Builds the field tables that describe the combiner and multiplexer descriptors. The shared
 * template puts the rows for sources and mappings after those of the base control, and each class
 * adds only its identity to the result. The function-local static runs that construction on the
 * first call of `fields` and keeps the result for later calls.
 */
#include "kelvane/model/controls/signal_combiner.h"

#include "kelvane/model/controls/internal/control_fields.h"

namespace kelvane {

using namespace field;

// The base call is qualified, so it is not virtual; a plain `fields()` would re-enter the override
// that is still initializing its static. From 80 on, two bytes apart, come mapping count, mapping
// offset, sources offset and sources count, so the two lists have their words in opposite order.
template <class Mapping>
const FieldList& AEMCombiningBlock<Mapping>::makeFields(std::string_view nameInLog) const {
  using Block = AEMCombiningBlock;
  // clang-format off
  return AVB17221AEMBaseControl::fields().template extend<Block>(
      Entries{&Block::sources_, ListAt{.offset = 84, .count = 86}, AVB17221AEMDescriptorSourcesKey, "Sources",
              TooMany{nameInLog, "sources"}, kSignalEntries},
      Entries{&Block::map_, ListAt{.offset = 82, .count = 80}, AVB17221AEMDescriptorMappingKey, "Map",
              TooMany{nameInLog, "mappings"}},
      LastListFirstOnWire{});
  // clang-format on
}

const FieldList& AVB17221AEMSignalCombiner::fields() const {
  // clang-format off
  static const FieldList& list = makeFields("Signal Combiner").extend<AVB17221AEMSignalCombiner>(
      Identity{AVB17221AEMModelSignalCombinerKey, {{DescriptorType::SignalCombiner, "Signal Combiner"}}});
  // clang-format on
  return list;
}

const FieldList& AVB17221AEMSignalMultiplexer::fields() const {
  // clang-format off
  static const FieldList& list = makeFields("Signal Multiplexer").extend<AVB17221AEMSignalMultiplexer>(
      Identity{AVB17221AEMModelSignalMultiplexerKey, {{DescriptorType::SignalMultiplexer, "Signal Multiplexer"}}});
  // clang-format on
  return list;
}

}  // namespace kelvane
