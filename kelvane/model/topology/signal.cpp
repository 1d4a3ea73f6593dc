/*
 * Lays out the record that names a signal's source.
 */
#include "kelvane/model/topology/signal.h"

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

// The same three numbers, in the same order, as a signal port has from offset 12. Here they count
// from the record's start and take 6 bytes.
const FieldList& AVB17221AEMSignal::fields() const {
  using Signal = AVB17221AEMSignal;
  static const FieldList& list = AEMRecord::fields().extend<Signal>(
      Identity{AVB17221AEMModelSignalKey, "Signal"},
      Value{&Signal::signalType_, Offset{0}, AVB17221AEMDescriptorSignalTypeKey, "Signal Type"},
      Value{&Signal::signalIndex_, Offset{2}, AVB17221AEMDescriptorSignalIndexKey, "Signal Index", {.hashShift = 16}},
      Value{&Signal::signalOutput_, Offset{4}, AVB17221AEMDescriptorSignalOutputKey, "Signal Output"});
  return list;
}

}  // namespace kelvane
