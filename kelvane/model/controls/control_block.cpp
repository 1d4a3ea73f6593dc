/*
 * Lays out a control block and copes with input that has no signal reference. The update methods
 * treat signal type, index and output as one unit: when the type is missing, the other two are
 * dropped or reset with it.
 */
#include "kelvane/model/controls/control_block.h"

#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

namespace {

// The signal type starts at this offset in the table below.
constexpr std::size_t kLengthWithoutSignal = 76;

}  // namespace

const FieldList& AVB17221AEMControlBlock::fields() const {
  using Block = AVB17221AEMControlBlock;
  // clang-format off
  static const FieldList& list = AVB17221AEMNamedModelObject::fields().extend<Block>(
      Identity{AVB17221AEMModelControlBlockKey, {{DescriptorType::ControlBlock, "Control Block"}}},
      DebugValue{&Block::numberOfControls, "Number of Controls"},
      DebugValue{&Block::baseControl, "Base Control"},
      Value{&Block::finalControlIndex_, Offset{74}, AVB17221AEMDescriptorFinalControlIndexKey, "Final Control Index"},
      Children{&Block::controls_, DescriptorType::Control, CountAndBaseAt{70}, AVB17221AEMModelControlsKey,
               {"Controls"}},
      Value{&Block::signalType_, Offset{76}, AVB17221AEMDescriptorSignalTypeKey, "Signal Type", {.hashShift = 16}},
      Value{&Block::signalIndex_, Offset{78}, AVB17221AEMDescriptorSignalIndexKey, "Signal Index"},
      Value{&Block::signalOutput_, Offset{80}, AVB17221AEMDescriptorSignalOutputKey, "Signal Output",
            {.hashShift = 16}},
      RenumberAfterReading{});
  // clang-format on
  return list;
}

bool AVB17221AEMControlBlock::updateWithDescriptor(ByteView descriptor) {
  if (descriptor.size() < fields().fixedLength()) {
    // A 78-byte descriptor holds the signal type but not the index and output, so it is cut to 76
    // bytes and the whole reference is left out. std::min keeps first() within a descriptor
    // shorter than that.
    descriptor = descriptor.first(std::min(descriptor.size(), kLengthWithoutSignal));
  }
  return AVB17221AEMNamedModelObject::updateWithDescriptor(descriptor);
}

bool AVB17221AEMControlBlock::updateWithPlistEntry(const Plist& entry) {
  if (!AVB17221AEMNamedModelObject::updateWithPlistEntry(entry)) return false;
  // A type that is missing or not a number also discards any index and output the entry gave.
  if (!entry[AVB17221AEMDescriptorSignalTypeKey].isNumber()) clearSignal();
  return true;
}

bool AVB17221AEMControlBlock::updateWithXML(const XMLElement& element) {
  if (!AVB17221AEMNamedModelObject::updateWithXML(element)) return false;
  // Only the presence of the element counts here, not its text.
  if (!element.child(AVB17221AEMDescriptorSignalTypeKey)) clearSignal();
  return true;
}

void AVB17221AEMControlBlock::clearSignal() {
  setSignalType(DescriptorType::Invalid);
  setSignalIndex(0);
  setSignalOutput(0);
}

}  // namespace kelvane
