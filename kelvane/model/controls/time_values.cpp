/*
 * Implements three control values of fixed size: SMPTE time, gPTP time and sampling rate. Their
 * base class handles payloads and leaves `unpack`, `pack` and `valuesSize` to the subclasses,
 * which must keep the three in agreement. The hooks touch the members directly, while
 * `writeValues` and `setCurrentValueData` wrap them in `inspect` and `modify`. The tables mark the
 * members as not on the wire, since the hooks do the binary transfer.
 */
#include "kelvane/model/controls/time_values.h"

#include <climits>

#include "kelvane/model/controls/internal/value_fields.h"

namespace kelvane {

using namespace field;
using SMPTE = AVB17221AEMControlDescriptorSMPTETimeValue;
using GPTP = AVB17221AEMControlDescriptorGPTPValue;
using Rate = AVB17221AEMControlDescriptorSamplingRateValue;

// Changes only the XML form of `Word`. The number of bits is rounded up to whole bytes, so 29 bits
// give (29 + 7) / 8 = 4 and 3 bits give 1, whatever the size of the word that stores them.
template <class Word, unsigned Bits>
struct field::Codec<AEMFixedSizeValue::LowBits<Word, Bits>> : Codec<Word> {
  static XMLElement toXML(Word value) { return {"", hexDigits(value, (Bits + CHAR_BIT - 1) / CHAR_BIT)}; }
};

// Keeps the stored byte as it is but treats it as a boolean in property lists and in the hash.
// Bytes 1 and 0x80 therefore both become true and hash to 1, and a property list restores true as
// 1.
template <>
struct field::Codec<SMPTE::FlagByte> : Codec<std::uint8_t> {
  static std::optional<std::uint8_t> fromPlist(const Plist& entry) { return entry.number<bool>(); }
  static Plist toPlist(std::uint8_t flag) { return flag != 0; }
  static std::uint32_t hash(std::uint8_t flag) { return flag != 0 ? 1 : 0; }
};

namespace {

// Shared by both time formats: SMPTE takes 2 + 1 + 1 + 1 + 2 + 1 + 1 + 1 bytes and gPTP takes 6 +
// 4.
constexpr std::size_t kTimeSize = 10;

// A number in decimal, padded with zeros.
template <auto Getter, int Digits>
std::string padded(const SMPTE& time) {
  // The `*` takes the width from `Digits`, and the conversion gives `%u` the unsigned int it
  // requires. The width is a minimum: with two digits 7 prints as 07, while 123 keeps all its
  // digits.
  return formatted("%0*u", Digits, unsigned{(time.*Getter)()});
}

}  // namespace

// The members together count as one value, so the size of the current value is the size of all
// values.
std::size_t AEMFixedSizeValue::numberOfValues() const { return 1; }
std::size_t AEMFixedSizeValue::currentValueSize() const { return valuesSize(); }
// The count is ignored because the size is fixed by the subclass.
void AEMFixedSizeValue::readValues(ByteReader& cursor, std::size_t /*numberOfValues*/) { unpack(cursor); }

// The result, 1, must match `numberOfValues`.
std::size_t AEMFixedSizeValue::writeValues(ByteWriter& cursor) const {
  inspect([&] { pack(cursor); });
  return 1;
}

// The buffer has exactly `valuesSize` bytes, so `pack` must write that many and no more.
Bytes AEMFixedSizeValue::currentValueData() const {
  Bytes payload(valuesSize());
  ByteWriter writer(payload);
  writeValues(writer);
  return payload;
}

// The length is checked before `modify`, so a payload that is too short leaves the value unchanged
// instead of half read. Bytes beyond the fixed size are not read.
void AEMFixedSizeValue::setCurrentValueData(ByteView payload) {
  ByteReader reader(payload);
  if (reader.fits(valuesSize())) modify([&] { unpack(reader); });
}

// SMPTE time

const FieldList& SMPTE::fields() const {
  // clang-format off
  static const FieldList& list = AEMFixedSizeValue::fields().extend<SMPTE>(
      Identity{"", "SMPTE Time Value"},
      Value{&SMPTE::hours_, kNotOnWire, AVB17221AEMControlSMPTEHoursKey, ""},
      Value{&SMPTE::minutes_, kNotOnWire, AVB17221AEMControlSMPTEMinutesKey, "", {.hashShift = 24}},
      Value{&SMPTE::seconds_, kNotOnWire, AVB17221AEMControlSMPTESecondsKey, ""},
      Value{&SMPTE::frames_, kNotOnWire, AVB17221AEMControlSMPTEFramesKey, "", {.hashShift = 8}},
      Value{&SMPTE::subframes_, kNotOnWire, AVB17221AEMControlSMPTESubframesKey, "", {.hashShift = 16}},
      Value{&SMPTE::framesPerSecond_, kNotOnWire, AVB17221AEMControlSMPTEFramesPerSecondKey, "", {.hashShift = 16}},
      Value{&SMPTE::dropFrame_, kNotOnWire, AVB17221AEMControlSMPTEDropFrameKey, ""},
      Value{&SMPTE::pull_, kNotOnWire, AVB17221AEMControlSMPTEPullKey, ""},
      valueTypeLine(),
      DebugLine{"Hours", &padded<&SMPTE::hours, 4>},
      DebugLine{"Minutes", &padded<&SMPTE::minutes, 2>},
      DebugLine{"Seconds", &padded<&SMPTE::seconds, 2>},
      DebugLine{"Frames", &padded<&SMPTE::frames, 2>},
      DebugLine{"Subframes", &padded<&SMPTE::subframes, 4>},
      DebugValue{&SMPTE::framesPerSecond, "Frames per Second", Style::Decimal},
      DebugValue{&SMPTE::dropFrame, "Drop frame", Style::Decimal},
      DebugLine{"Pull", &padded<&SMPTE::pull, 2>});
  // clang-format on
  return list;
}

// The result can be null when the read fails, so callers test it before use.
std::shared_ptr<SMPTE> SMPTE::create(ByteReader& cursor, ControlValueType type) {
  return read(std::make_shared<SMPTE>(type), cursor);
}

std::shared_ptr<AVB17221AEMControlDescriptorValue> SMPTE::newInstance() const { return std::make_shared<SMPTE>(); }
bool SMPTE::validControlValueType(ControlValueType type) const { return type == ControlValueType::SMPTETime; }
std::size_t SMPTE::valuesSize() const { return kTimeSize; }

// The order of the reads is the layout: hours at 0, minutes, seconds and frames at 2 to 4,
// subframes at 5, then frames per second, drop frame and pull at 7 to 9. Any change must be made
// in `pack` too.
void SMPTE::unpack(ByteReader& reader) {
  hours_ = reader.u16();
  minutes_ = reader.u8();
  seconds_ = reader.u8();
  frames_ = reader.u8();
  subframes_ = reader.u16();
  framesPerSecond_ = reader.u8();
  dropFrame_ = reader.u8();
  pull_ = reader.u8();
}

// Mirrors `unpack` field by field; a different order or width would break the round trip.
void SMPTE::pack(ByteWriter& writer) const {
  writer.u16(hours_)
      .u8(minutes_)
      .u8(seconds_)
      .u8(frames_)
      .u16(subframes_)
      .u8(framesPerSecond_)
      .u8(dropFrame_)
      .u8(pull_);
}

// Decodes into a new object of the same value type and hands that over, so this value does not
// change. Gives nothing if the payload cannot be read.
std::optional<ControlValues> SMPTE::objectsForSetCommandValuesData(ByteView payload) const {
  ByteReader reader(payload);
  auto time = create(reader, controlValueType());
  return time ? std::optional<ControlValues>(std::move(time)) : std::nullopt;
}

// gPTP time

const FieldList& GPTP::fields() const {
  // clang-format off
  static const FieldList& list = AEMFixedSizeValue::fields().extend<GPTP>(
      Identity{"", "gPTP Value"},
      valueTypeLine(),
      Value{&GPTP::seconds_, kNotOnWire, AVB17221AEMControlGPTPSecondsKey, "Seconds", {.style = Style::Decimal}},
      Value{&GPTP::nanoseconds_, kNotOnWire, AVB17221AEMControlGPTPNanosecondsKey, "Nanoseconds",
            {.style = Style::Decimal}});
  // clang-format on
  return list;
}

std::shared_ptr<GPTP> GPTP::create(ByteReader& cursor, ControlValueType type) {
  return read(std::make_shared<GPTP>(type), cursor);
}

std::shared_ptr<AVB17221AEMControlDescriptorValue> GPTP::newInstance() const { return std::make_shared<GPTP>(); }
bool GPTP::validControlValueType(ControlValueType type) const { return type == ControlValueType::GPTPTime; }
std::size_t GPTP::valuesSize() const { return kTimeSize; }

// Reads both members inside one `inspect`, so that seconds and nanoseconds are taken as a pair.
CNgPTPTime GPTP::gPTPTime() const {
  return inspect([&] { return CNgPTPTime(seconds_, nanoseconds_); });
}

// One `modify` covers both assignments, which makes the new time a single change instead of two.
void GPTP::setGPTPTime(CNgPTPTime time) {
  modify([&] {
    seconds_ = time.seconds();
    nanoseconds_ = time.nanoseconds();
  });
}

// Seconds take only 48 bits on the wire, so the nanoseconds begin at byte 6.
void GPTP::unpack(ByteReader& reader) {
  seconds_ = reader.u48();
  nanoseconds_ = reader.u32();
}

void GPTP::pack(ByteWriter& writer) const { writer.u48(seconds_).u32(nanoseconds_); }

// Unlike the SMPTE version, returns the plain time and drops the temporary object that decoded it.
std::optional<ControlValues> GPTP::objectsForSetCommandValuesData(ByteView payload) const {
  ByteReader reader(payload);
  const auto time = create(reader, controlValueType());
  return time ? std::optional<ControlValues>(time->gPTPTime()) : std::nullopt;
}

// Sampling rate

const FieldList& Rate::fields() const {
  // clang-format off
  static const FieldList& list = AEMFixedSizeValue::fields().extend<Rate>(
      Identity{"", "Sampling Rate Value"},
      Value{&Rate::pull_, kNotOnWire, AVB17221AEMSamplingRatePullKey, "", {.hashShift = 29}},
      DebugLine<Rate>{"Pull", [](const Rate& rate) { return formatted("0x%1hhx", rate.pull()); }},
      Value{&Rate::baseFrequency_, kNotOnWire, AVB17221AEMSamplingRateBaseFrequencyKey, "Base Frequency"});
  // clang-format on
  return list;
}

std::shared_ptr<Rate> Rate::create(ByteReader& cursor, ControlValueType type) {
  return read(std::make_shared<Rate>(type), cursor);
}

std::shared_ptr<AVB17221AEMControlDescriptorValue> Rate::newInstance() const { return std::make_shared<Rate>(); }
bool Rate::validControlValueType(ControlValueType type) const { return type == ControlValueType::SampleRate; }
std::size_t Rate::valuesSize() const { return sizeof(AVB17221AEMSamplingRate::Word); }

// Does not call `inspect` itself; `samplingRate` and `writeValues` already do so around it. Pull
// fills the upper 3 bits and the base frequency the lower 29, so 48000 Hz with pull 1 gives
// 0x2000BB80.
std::uint32_t Rate::word() const { return AVB17221AEMSamplingRate(pull_, baseFrequency_).word(); }

// The inverse of `word`. It assigns the members without `modify`, which is left to callers such as
// `setSamplingRate`.
void Rate::setWord(std::uint32_t word) {
  const AVB17221AEMSamplingRate rate(word);
  pull_ = rate.pull();
  baseFrequency_ = rate.baseFrequency();
}

std::uint32_t Rate::samplingRate() const {
  return inspect([&] { return word(); });
}

void Rate::setSamplingRate(std::uint32_t word) {
  modify([&] { setWord(word); });
}

// The value travels as one packed word, so both hooks go through the same conversion as the
// sampling rate accessors.
void Rate::unpack(ByteReader& reader) { setWord(reader.u32()); }
void Rate::pack(ByteWriter& writer) const { writer.u32(word()); }

// Decodes the word without a temporary value object, so the control value type plays no part here.
// `ok` is tested after the read, and a rate made from a failed read is dropped.
std::optional<ControlValues> Rate::objectsForSetCommandValuesData(ByteView payload) const {
  ByteReader reader(payload);
  const AVB17221AEMSamplingRate rate(reader.u32());
  return reader.ok() ? std::optional<ControlValues>(rate) : std::nullopt;
}

}  // namespace kelvane
