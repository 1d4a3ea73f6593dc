/*
 * Describes the signal selector descriptor as one table that extends the base control's rows with
 * the current signal, the default signal and the list of sources. The base code works from these
 * rows, so a new member needs a row here before it takes part.
 */
#include "kelvane/model/controls/signal_selector.h"

#include "kelvane/model/controls/internal/control_fields.h"

namespace kelvane {

using namespace field;

// The offset and count of the sources stand first, at 80 and 82, although their row comes last. A
// shift of 16 moves a 16-bit value into the upper half of the hash: an index of 1 counts as
// 0x10000, clear of the low half where the unshifted type before it lies.
const FieldList& AVB17221AEMSignalSelector::fields() const {
  using Selector = AVB17221AEMSignalSelector;
  // clang-format off
  static const FieldList& list = AVB17221AEMBaseControl::fields().extend<Selector>(
      Identity{AVB17221AEMModelSignalSelectorKey, {{DescriptorType::SignalSelector, "Signal Selector"}}},
      Value{&Selector::currentType_, Offset{84}, AVB17221AEMDescriptorCurrentSignalTypeKey, "Current Signal Type"},
      Value{&Selector::currentIndex_, Offset{86}, AVB17221AEMDescriptorCurrentSignalIndexKey, "Current Signal Index",
            {.hashShift = 16}},
      Value{&Selector::currentOutput_, Offset{88}, AVB17221AEMDescriptorCurrentSignalOutputKey,
            "Current Signal Output"},
      Value{&Selector::defaultType_, Offset{90}, AVB17221AEMDescriptorDefaultSignalTypeKey, "Default Signal Type",
            {.hashShift = 16}},
      Value{&Selector::defaultIndex_, Offset{92}, AVB17221AEMDescriptorDefaultSignalIndexKey, "Default Signal Index"},
      Value{&Selector::defaultOutput_, Offset{94}, AVB17221AEMDescriptorDefaultSignalOutputKey, "Default Signal Output",
            {.hashShift = 16}},
      Entries{&Selector::sources_, ListAt{.offset = 80, .count = 82}, AVB17221AEMDescriptorSourcesKey, "Sources",
              TooMany{"Signal Selector", "sources"}, kSignalEntries});
  // clang-format on
  return list;
}

}  // namespace kelvane
