/*
 * Builds the field tables of the splitter and demultiplexer descriptors. The template adds the
 * input signal, the number of outputs and the mappings to the base control's rows, and each class
 * then contributes its identity. Each table is made once, on the first call of that class's
 * `fields`.
 */
#include "kelvane/model/controls/signal_splitter.h"

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

// `WithSignalInput` declares the signal members but no rows, because their place differs by
// descriptor: they start at 80 here and at 86 in the transcoder. The members are protected, so
// their pointers must be formed through `Block`, not through the base class. The mapping count at
// 88 comes before the mapping offset at 90.
template <class Mapping>
const FieldList& AEMSplittingBlock<Mapping>::makeFields(std::string_view nameInLog) const {
  using Block = AEMSplittingBlock;
  // clang-format off
  return AVB17221AEMBaseControl::fields().template extend<Block>(
      Value{&Block::signalType_, Offset{80}, AVB17221AEMDescriptorSignalTypeKey, "Signal Type"},
      Value{&Block::signalIndex_, Offset{82}, AVB17221AEMDescriptorSignalIndexKey, "Signal Index", {.hashShift = 16}},
      Value{&Block::signalOutput_, Offset{84}, AVB17221AEMDescriptorSignalOutputKey, "Signal Output"},
      Value{&Block::numberOfOutputs_, Offset{86}, AVB17221AEMDescriptorNumberOfOutputsKey, "Number of Outputs",
            {.hashShift = 16}},
      Entries{&Block::map_, ListAt{.offset = 90, .count = 88}, AVB17221AEMDescriptorMappingKey, "Map",
              TooMany{nameInLog, "mappings"}});
  // clang-format on
}

const FieldList& AVB17221AEMSignalSplitter::fields() const {
  // clang-format off
  static const FieldList& list = makeFields("Signal Splitter").extend<AVB17221AEMSignalSplitter>(
      Identity{AVB17221AEMModelSignalSplitterKey, {{DescriptorType::SignalSplitter, "Signal Splitter"}}});
  // clang-format on
  return list;
}

const FieldList& AVB17221AEMSignalDemultiplexer::fields() const {
  // clang-format off
  static const FieldList& list = makeFields("Signal Demultiplexor").extend<AVB17221AEMSignalDemultiplexer>(
      Identity{AVB17221AEMModelSignalDemultiplexerKey,
               {{DescriptorType::SignalDemultiplexer, "Signal Demultiplexer"}}});
  // clang-format on
  return list;
}

}  // namespace kelvane
