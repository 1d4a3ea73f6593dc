/*
 * Describes the signal transcoder descriptor and fills it from binary data, property lists and
 * XML. Each update lets the base class read the input through the field table first, then sets the
 * transcoder type to null if the input did not carry one. That order matters, because the base
 * update could otherwise overwrite the null value.
 */
#include "kelvane/model/controls/signal_transcoder.h"

#include "kelvane/model/controls/internal/control_fields.h"
#include "kelvane/platform/eui64.h"

namespace kelvane {

using namespace field;

namespace {

// Where the descriptor stores the offset of its value details. The table and the check for the
// older form must use the same position.
constexpr std::size_t kValuesOffsetAt = 82;

}  // namespace

AVB17221AEMSignalTranscoder::AVB17221AEMSignalTranscoder()
    : WithSignalInput(DescriptorType::SignalTranscoder), transcoderType_(AVBNullEUI64) {}

// The transcoder type occupies eight bytes from 92, so the fixed part reaches at least to 100, and
// value details in the newer form start after it.
const FieldList& AVB17221AEMSignalTranscoder::fields() const {
  using Transcoder = AVB17221AEMSignalTranscoder;
  // clang-format off
  static const FieldList& list = AVB17221AEMBaseControl::fields().extend<Transcoder>(
      Identity{AVB17221AEMModelSignalTranscoderKey, {{DescriptorType::SignalTranscoder, "Signal Transcoder"}}},
      ValueTypeWord{80, ValueFlags::OnlyReadFromXML},
      Value{&Transcoder::signalType_, Offset{86}, AVB17221AEMDescriptorSignalTypeKey, "Signal Type", {.hashShift = 16}},
      Value{&Transcoder::signalIndex_, Offset{88}, AVB17221AEMDescriptorSignalIndexKey, "Signal Index"},
      Value{&Transcoder::signalOutput_, Offset{90}, AVB17221AEMDescriptorSignalOutputKey, "Signal Output",
            {.hashShift = 16}},
      Value{&Transcoder::transcoderType_, Offset{92}, AVB17221AEMDescriptorTranscoderTypeKey, ""},
      ValueDetails{ValueLayout::Control, "Values",
                   {.offset = kValuesOffsetAt, .count = 84, .room = 404, .lastOffset = kMaximumDescriptorLength - 1}});
  // clang-format on
  return list;
}

// A failed base update returns at once, without touching the transcoder type here.
bool AVB17221AEMSignalTranscoder::updateWithDescriptor(ByteView descriptor) {
  if (!AVB17221AEMBaseControl::updateWithDescriptor(descriptor)) return false;
  // In the older form the value details begin where transcoder_type now is.
  ByteReader reader = readerAt(descriptor, kValuesOffsetAt);
  // Details that start at 92 lie inside the fixed part, so what the table read as a transcoder
  // type was really value data and is discarded. `ok` is tested after the read, so a failed read
  // does not pass for a small offset.
  if (reader.u16() < fields().fixedLength() && reader.ok()) setTranscoderType(AVBNullEUI64);
  return true;
}

// A value that is not a number counts as missing, so it also gives the null type.
bool AVB17221AEMSignalTranscoder::updateWithPlistEntry(const Plist& entry) {
  if (!AVB17221AEMBaseControl::updateWithPlistEntry(entry)) return false;
  if (!entry[AVB17221AEMDescriptorTranscoderTypeKey].isNumber()) setTranscoderType(AVBNullEUI64);
  return true;
}

// Only the presence of the element is tested here; its content is left to the base update.
bool AVB17221AEMSignalTranscoder::updateWithXML(const XMLElement& element) {
  if (!AVB17221AEMBaseControl::updateWithXML(element)) return false;
  if (!element.child(AVB17221AEMDescriptorTranscoderTypeKey)) setTranscoderType(AVBNullEUI64);
  return true;
}

}  // namespace kelvane
