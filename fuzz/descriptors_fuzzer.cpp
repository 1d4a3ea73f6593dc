// The bytes of descriptors and of control values, stream formats, and the texts of formats and rates.

#include <string>
#include <tuple>

#include "fuzz/fuzzer.h"
#include "fuzz/models.h"
#include "kelvane/model/formats/transformers.h"
#include "kelvane/model/model.h"
#include "tests/support/sample_models.h"

namespace kelvane::fuzz {
namespace {

using Object = AVB17221AEMModelObject;
using Format = AVB17221AEMStreamFormat;
using FormatTransformer = AVB17221AEMStreamFormatTransformer;
using RateTransformer = AVB17221AEMSampleRateTransformer;

// `run` converts the kind of a step straight into this enum, so the order of the names is part of
// the input format: moving one changes what existing inputs do. A number beyond Text matches no
// case and is skipped.
enum class Kind : std::uint8_t {
  Descriptor,  // Read over the previous one, if that is of the same type.
  Payload,     // Of SET_CONTROL, for the values of the previous descriptor.
  Formats,     // Those of a listener and of a talker.
  Text,        // Of a stream format, a sampling rate or a colour space.
};

// Controls, transcoders and mixers have one value object, a matrix has a list. Other types give an
// empty list, and so does null, which dynamic_cast passes through.
ObjectList<AVB17221AEMControlDescriptorValue> valuesOf(const Object* object) {
  if (const auto* control = dynamic_cast<const AVB17221AEMControl*>(object)) return {control->value()};
  if (const auto* transcoder = dynamic_cast<const AVB17221AEMSignalTranscoder*>(object)) return {transcoder->value()};
  if (const auto* mixer = dynamic_cast<const AVB17221AEMMixer*>(object)) return {mixer->value()};
  if (const auto* matrix = dynamic_cast<const AVB17221AEMMatrix*>(object)) return matrix->values();
  return {};
}

// The descriptor's leading type field picks the class. `object` is replaced only after a
// successful read, so a rejected descriptor or an unknown type leaves the pointer for later
// Payload steps as it was.
void readDescriptor(std::shared_ptr<Object>& object, ByteView descriptor) {
  const auto type = ByteReader(descriptor).read<DescriptorType>();
  const auto factory = Object::classForDescriptorType(type);
  if (!factory) return;
  // Reusing the object of the same type tests that a second read copes with what the first left
  // behind, such as longer lists. Another type needs a new object.
  const auto reader = object && object->descriptorType() == type ? object : factory();
  if (!reader->updateWithDescriptorData(descriptor)) return;
  object = reader;
  exercise(*object);
}

// Uses one payload in two ways: first as the values of a SET_CONTROL command, then as the source
// of an index and a number for a single change.
void applyPayload(const Object& object, ByteView payload) {
  for (const auto& value : valuesOf(&object)) {
    if (!value) continue;
    std::ignore = value->objectsForSetCommandValuesData(payload);
    value->setCurrentValueData(payload);
    const Bytes current = value->currentValueData();
    // Taken after the payload was applied, so that whatever the value accepted still fits the size
    // it announces.
    check(current.size() <= value->currentValueSize(), "a payload is no longer than announced");

    ByteReader reader(payload);
    // The payload is read again from its start: byte 0 is the index and the next eight bytes are
    // the double. A first byte of 2 thus asks for a change of value number 2.
    const std::size_t index = reader.u8();
    const auto changed = value->valuesDataWithNewNumberValue(reader.read<double>(), index);
    // No result is a legitimate answer, for instance to an index out of range; a result must keep
    // the length.
    check(!changed || changed->size() == current.size(), "another number leaves a payload as long as it was");
  }
  exercise(object);
}

// Most results are dropped, as the calls merely have to survive odd formats. Two properties are
// checked: a copy equals its source, and XML that can be read back gives the same format.
void describe(const Format& format) {
  check(*format.copy() == format, "a copy of a format is equal");
  std::ignore = std::tuple(format.description(), format.debugLogStringWithIndentation(""), format.hash(),
                           format.isSupportedAudioFormat(), format.isSupportedVideoFormat(), format.isAudioFormat(),
                           format.isVideoFormat(), format.isSMPTEFormat(), format.isMIDIFormat(),
                           format.maximumPDUSize(), format.maximumIntervalFrames(), format.numberOfAudioChannels());
  std::ignore = FormatTransformer::streamFormatForString(FormatTransformer::stringForStreamFormat(format));
  const auto fromXML = Format::streamFormatWithXMLRepresentation(format.xmlRepresentation());
  check(!fromXML || *fromXML == format, "a format comes back from XML");
}

// The first eight bytes are the listener's format and the next eight the talker's. If either is
// not a format, nothing is compared.
void compareFormats(ByteView words) {
  ByteReader reader(words);
  const auto listener = Format::streamFormatWithFormat(reader.u64());
  const auto talker = Format::streamFormatWithFormat(reader.u64());
  if (!listener || !talker) return;
  describe(*listener);
  std::ignore =
      std::tuple(listener->isCompatibleWithFormat(*talker), listener->isPotentiallyCompatibleWithFormat(*talker),
                 listener->isCompatibleAsListenerForFormat(*talker),
                 listener->isPotentiallyCompatibleAsListenerForFormat(*talker));
  // A format settled between the two is new to the checks, so it gets the same treatment as one
  // read from the input.
  if (const auto settled = listener->streamFormatCompatibleWithTalkerFormat(*talker)) describe(*settled);
  if (const auto rate = talker->samplingRate()) {
    std::ignore = RateTransformer::stringForSamplingRate(*rate);
    // Comes last because it modifies the listener, which the comparisons above need as it was
    // read.
    listener->setSamplingRate(*rate);
  }
}

// The same text goes to all three parsers, so an input need not say which kind it is meant to be.
void parse(const std::string& text) {
  if (const auto format = FormatTransformer::streamFormatForString(text)) describe(*format);
  if (const auto rate = RateTransformer::samplingRateFromString(text)) std::ignore = rate->description();
  std::ignore = AVB17221AEMVideoColorSpaceTransformer::colorSpaceForName(text);
}

Step textStep(const std::string& text) { return {Kind::Text, Bytes(text.begin(), text.end())}; }

}  // namespace

// Starts the fuzzer from well-formed inputs: each descriptor of a full model, followed by the
// payload of its first value if it has one, then each stream format as bytes and as text, then a
// few handwritten texts.
std::vector<Input> seeds() {
  std::vector<Input> inputs;
  for (const auto& object : test::allDescriptors(fullModel(1))) {
    Input& input = inputs.emplace_back(Input{{Kind::Descriptor, object->descriptorData()}});
    if (const auto value = valuesOf(object.get()).valueAt(0))
      input.emplace_back(Kind::Payload, value->currentValueData());
  }
  for (const std::uint64_t word : kStreamFormats) {
    // The word is packed twice, so listener and talker begin with the same format and mutation can
    // move them apart.
    inputs.push_back(
        {{Kind::Formats, packed({}, word, word)}, textStep(FormatTransformer::stringForNumber(word).value())});
  }
  inputs.push_back({textStep("44.1 kHz"), textStep("0x2000bb80"), textStep("YUV 4:2:2")});
  return inputs;
}

// `object` lives through the whole input, which is what connects the steps: a Payload applies to
// the last descriptor that was read successfully, and does nothing before there is one.
void run(const Input& input) {
  std::shared_ptr<Object> object;
  for (const auto& [kind, bytes] : input) {
    switch (Kind{kind}) {
      case Kind::Descriptor:
        readDescriptor(object, bytes);
        break;
      case Kind::Payload:
        if (object) applyPayload(*object, bytes);
        break;
      case Kind::Formats:
        compareFormats(bytes);
        break;
      case Kind::Text:
        parse({bytes.begin(), bytes.end()});
        break;
    }
  }
}

}  // namespace kelvane::fuzz
