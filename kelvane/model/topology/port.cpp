/*
 * Describes how each kind of port is laid out, keyed and labelled, and finds the objects that can
 * feed an output port. Each `fields()` builds its list once, on the first call, by extending the
 * list of its base class, so offsets must carry on where the base class stops.
 * `allSourceObjects()` goes the other way, up to the parent unit, and asks it for its sources.
 */
#include "kelvane/model/topology/port.h"

#include "kelvane/model/controls/control.h"
#include "kelvane/model/core/fields.h"
#include "kelvane/model/topology/unit.h"

namespace kelvane {

using namespace field;

// The count and base of the controls are 16 bits each and fill bytes 8 to 11, so the entries of a
// derived port start at 12.
const FieldList& AVB17221AEMPort::fields() const {
  using Port = AVB17221AEMPort;
  // clang-format off
  static const FieldList& list = AVB17221AEMClockDomainedModelObject::fields().extend<Port>(
      Value{&Port::portFlags_, Offset{6}, AVB17221AEMDescriptorPortFlagsKey, "Port Flags"},
      Children{&Port::controls_, DescriptorType::Control, CountAndBaseAt{8}, AVB17221AEMModelControlsKey,
               {"Controls", "Number Of Controls", "Base Control"}, {.countInHighHalf = true}});
  // clang-format on
  return list;
}

// The base list is named with its class because a plain `fields()` call is virtual and would
// re-enter an initializer that is still running. The 32-bit latency fills bytes 18 to 21, so
// derived ports go on at 22.
const FieldList& AVB17221AEMSignalPort::fields() const {
  using Port = AVB17221AEMSignalPort;
  // clang-format off
  static const FieldList& list = AVB17221AEMPort::fields().extend<Port>(
      Value{&Port::signalType_, Offset{12}, AVB17221AEMDescriptorSignalTypeKey, "Signal Type"},
      Value{&Port::signalIndex_, Offset{14}, AVB17221AEMDescriptorSignalIndexKey, "Signal Index", {.hashShift = 16}},
      Value{&Port::signalOutput_, Offset{16}, AVB17221AEMDescriptorSignalOutputKey, "Signal Output"},
      Value{&Port::blockLatency_, Offset{18}, AVB17221AEMDescriptorBlockLatencyKey, "Block Latency",
            {.style = Style::PaddedDecimal}});
  // clang-format on
  return list;
}

ModelObjects AVB17221AEMSignalPort::allSourceObjects() const {
  const DescriptorType type = descriptorType();
  // A port whose type is still `Invalid` stops here too, not just an input port.
  if (type != DescriptorType::ExternalPortOutput && type != DescriptorType::InternalPortOutput) return {};
  // The cast gives null for a missing parent as well as for one that is no unit.
  const auto unit = std::dynamic_pointer_cast<AVB17221AEMUnit>(parent());
  return unit ? unit->signalSources() : ModelObjects();
}

// Both directions share one key and one layout; only the title depends on the descriptor type.
const FieldList& AVB17221AEMExternalPort::fields() const {
  using Port = AVB17221AEMExternalPort;
  // clang-format off
  static const FieldList& list = AVB17221AEMSignalPort::fields().extend<Port>(
      Identity{AVB17221AEMModelExternalPortKey,
               {{DescriptorType::ExternalPortInput, "Input External Port"},
                {DescriptorType::ExternalPortOutput, "Output External Port"}}},
      Value{&Port::jackIndex_, Offset{22}, AVB17221AEMDescriptorJackIndexKey, "Jack Index"});
  // clang-format on
  return list;
}

const FieldList& AVB17221AEMInternalPort::fields() const {
  using Port = AVB17221AEMInternalPort;
  // clang-format off
  static const FieldList& list = AVB17221AEMSignalPort::fields().extend<Port>(
      Identity{AVB17221AEMModelInternalPortKey,
               {{DescriptorType::InternalPortInput, "Input Internal Port"},
                {DescriptorType::InternalPortOutput, "Output Internal Port"}}},
      Value{&Port::internalIndex_, Offset{22}, AVB17221AEMDescriptorInternalIndexKey, "Internal Index"});
  // clang-format on
  return list;
}

}  // namespace kelvane
