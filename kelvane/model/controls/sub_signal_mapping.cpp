/*
 * Builds the tables of the mapping records in three layers. The common layer describes the run of
 * sub-signals, the middle layer adds the output or input index, and the four final classes add
 * only an identity. Each layer extends the table of the one below, so a change to the common rows
 * reaches all four mappings.
 */
#include "kelvane/model/controls/sub_signal_mapping.h"

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

// Start and count fill the first four bytes. The shift keeps them apart in the hash: start 1 and
// count 2 contribute 0x1 and 0x20000.
const FieldList& AEMSubSignalMapping::fields() const {
  using Mapping = AEMSubSignalMapping;
  // clang-format off
  static const FieldList& list = AEMRecord::fields().extend<Mapping>(
      Value{&Mapping::subSignalStart_, Offset{0}, AVB17221AEMMapSubSignalStartKey, "Sub Signal Start"},
      Value{&Mapping::subSignalCount_, Offset{2}, AVB17221AEMMapSubSignalCountKey, "Sub Signal Count",
            {.hashShift = 16}});
  // clang-format on
  return list;
}

// The index follows the two 16-bit words at offset 4, which makes a mapping six bytes long.
const FieldList& AEMOutputMapping::fields() const {
  static const FieldList& list = AEMSubSignalMapping::fields().extend<AEMOutputMapping>(
      Value{&AEMOutputMapping::outputIndex_, Offset{4}, AVB17221AEMMapOutputIndexKey, "Output Index"});
  return list;
}

// Uses the same offset as the output index, so the bytes alone do not show which kind of mapping
// they hold; the class that reads them decides.
const FieldList& AEMInputMapping::fields() const {
  static const FieldList& list = AEMSubSignalMapping::fields().extend<AEMInputMapping>(
      Value{&AEMInputMapping::inputIndex_, Offset{4}, AVB17221AEMMapInputIndexKey, "Input Index"});
  return list;
}

// Adds no wire row, so the layout stays that of `AEMOutputMapping`.
const FieldList& AVB17221AEMSignalSplitterMapping::fields() const {
  static const FieldList& list = AEMOutputMapping::fields().extend<AVB17221AEMSignalSplitterMapping>(
      Identity{AVB17221AEMModelSignalSplitterMappingKey, "Signal Splitter Mapping"});
  return list;
}

const FieldList& AVB17221AEMSignalDemultiplexerMapping::fields() const {
  static const FieldList& list = AEMOutputMapping::fields().extend<AVB17221AEMSignalDemultiplexerMapping>(
      Identity{AVB17221AEMModelSignalDemultiplexerMappingKey, "Signal Demultiplexer Mapping"});
  return list;
}

// Keeps the layout of `AEMInputMapping`; only the identity sets it apart from the multiplexer's
// mapping.
const FieldList& AVB17221AEMSignalCombinerMapping::fields() const {
  static const FieldList& list = AEMInputMapping::fields().extend<AVB17221AEMSignalCombinerMapping>(
      Identity{AVB17221AEMModelSignalCombinerMappingKey, "Signal Combiner Mapping"});
  return list;
}

const FieldList& AVB17221AEMSignalMultiplexerMapping::fields() const {
  static const FieldList& list = AEMInputMapping::fields().extend<AVB17221AEMSignalMultiplexerMapping>(
      Identity{AVB17221AEMModelSignalMultiplexerMappingKey, "Signal Multiplexer Mapping"});
  return list;
}

}  // namespace kelvane
