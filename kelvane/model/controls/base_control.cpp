/*
 * Describes the latency and domain fields that controls and signal-processing blocks share, and
 * collects the objects that may serve as a signal source for one of them. The search goes up to
 * the parent and then down again through the parent's child tables, so its result depends on where
 * the object sits.
 */
#include "kelvane/model/controls/base_control.h"

#include <algorithm>
#include <iterator>

#include "kelvane/model/core/fields.h"
#include "kelvane/model/topology/unit.h"

namespace kelvane {

using namespace field;

const FieldList& AVB17221AEMBaseControl::fields() const {
  using Base = AVB17221AEMBaseControl;
  // clang-format off
  static const FieldList& list = AVB17221AEMNamedModelObject::fields().extend<Base>(
      Identity{AVB17221AEMModelControlKey, {{DescriptorType::Control, "Control"}}},
      Value{&Base::blockLatency_, Offset{70}, AVB17221AEMDescriptorBlockLatencyKey, "Block Latency",
            {.style = Style::Decimal}},
      Value{&Base::controlLatency_, Offset{74}, AVB17221AEMDescriptorControlLatencyKey, "Control Latency",
            {.style = Style::Decimal, .hashShift = 16}},
      Value{&Base::controlDomain_, Offset{78}, AVB17221AEMDescriptorControlDomainKey, "Control Domain"});
  // clang-format on
  return list;
}

ModelObjects AVB17221AEMBaseControl::allSourceObjects() const {
  using enum DescriptorType;
  const auto container = parent();
  if (const auto* unit = dynamic_cast<const AVB17221AEMUnit*>(container.get())) return unit->signalSources();
  ModelObjects sources;
  // A missing parent also ends here, since the cast above yields null for a null pointer.
  if (!container || container->descriptorType() != Configuration) return sources;
  // The result follows the order of this list, type by type.
  for (const DescriptorType type : {Control, SignalSelector, Mixer, Matrix, SignalSplitter, SignalCombiner,
                                    SignalDemultiplexer, SignalMultiplexer, SignalTranscoder, ControlBlock}) {
    appendChildren(sources, *container, type);
  }
  return sources;
}

void AVB17221AEMBaseControl::appendChildren(ModelObjects& objects, const AVB17221AEMModelObject& container,
                                            DescriptorType type) {
  for (const ChildField* row : container.childFields()) {
    // Objects are added after those already in the list; AVB17221AEMControl relies on this to keep
    // its container first.
    if (row->fixedChildType() == type) std::ranges::move(row->children(container), std::back_inserter(objects));
  }
}

}  // namespace kelvane
