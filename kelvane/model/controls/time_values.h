#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "kelvane/model/controls/control_value.h"

// The values that are one time or one rate.

namespace kelvane {

/// A value of a fixed size whose value_details are its payload.
class AEMFixedSizeValue : public AVB17221AEMControlDescriptorValue {
 public:
  using AVB17221AEMControlDescriptorValue::AVB17221AEMControlDescriptorValue;

  std::size_t numberOfValues() const override;
  std::size_t currentValueSize() const override;
  Bytes currentValueData() const override;
  void setCurrentValueData(ByteView payload) override;

  /// A number that keeps only the low `Bits` bits of what it is given.
  template <class Word, unsigned Bits>
  struct LowBits {
    // NOLINTBEGIN(google-explicit-constructor)
    LowBits(Word word = 0) : bits(BitField<Word, Bits - 1, 0>::of(word)) {}
    operator Word() const { return bits; }
    // NOLINTEND(google-explicit-constructor)

    Word bits;
  };

 protected:
  void readValues(ByteReader& cursor, std::size_t numberOfValues) override;
  std::size_t writeValues(ByteWriter& cursor) const override;

 private:
  /// These run as one access, and touch the members directly.
  virtual void unpack(ByteReader& reader) = 0;
  virtual void pack(ByteWriter& writer) const = 0;
};

/// A SMPTE time code.
class AVB17221AEMControlDescriptorSMPTETimeValue : public AEMFixedSizeValue {
 public:
  using AEMFixedSizeValue::AEMFixedSizeValue;

  /// From the value_details at `cursor`; see `read`.
  static std::shared_ptr<AVB17221AEMControlDescriptorSMPTETimeValue> create(ByteReader& cursor, ControlValueType type);

  std::uint16_t hours() const { return get(hours_); }
  void setHours(std::uint16_t hours) { set(hours_, hours); }
  std::uint8_t minutes() const { return get(minutes_); }
  void setMinutes(std::uint8_t minutes) { set(minutes_, minutes); }
  std::uint8_t seconds() const { return get(seconds_); }
  void setSeconds(std::uint8_t seconds) { set(seconds_, seconds); }
  std::uint8_t frames() const { return get(frames_); }
  void setFrames(std::uint8_t frames) { set(frames_, frames); }
  std::uint16_t subframes() const { return get(subframes_); }
  void setSubframes(std::uint16_t subframes) { set(subframes_, subframes); }
  std::uint8_t framesPerSecond() const { return get(framesPerSecond_); }
  void setFramesPerSecond(std::uint8_t rate) { set(framesPerSecond_, rate); }

  /// Flags: any byte but 0 is set. Only a property list reduces it to a boolean.
  std::uint8_t dropFrame() const { return get(dropFrame_); }
  void setDropFrame(std::uint8_t flag) { set(dropFrame_, flag); }
  std::uint8_t pull() const { return get(pull_); }
  void setPull(std::uint8_t flag) { set(pull_, flag); }

  struct FlagByte : LowBits<std::uint8_t, 8> {
    using LowBits::LowBits;
  };

  bool validControlValueType(ControlValueType type) const override;
  std::size_t valuesSize() const override;
  std::optional<ControlValues> objectsForSetCommandValuesData(ByteView payload) const override;
  const FieldList& fields() const override;

 protected:
  std::shared_ptr<AVB17221AEMControlDescriptorValue> newInstance() const override;

 private:
  void unpack(ByteReader& reader) override;
  void pack(ByteWriter& writer) const override;

  std::uint16_t hours_ = 0;
  std::uint8_t minutes_ = 0;
  std::uint8_t seconds_ = 0;
  std::uint8_t frames_ = 0;
  std::uint16_t subframes_ = 0;
  std::uint8_t framesPerSecond_ = 0;
  FlagByte dropFrame_;
  FlagByte pull_;
};

/// A moment of gPTP time.
class AVB17221AEMControlDescriptorGPTPValue : public AEMFixedSizeValue {
 public:
  using AEMFixedSizeValue::AEMFixedSizeValue;

  /// From the value_details at `cursor`; see `read`.
  static std::shared_ptr<AVB17221AEMControlDescriptorGPTPValue> create(ByteReader& cursor, ControlValueType type);

  /// Only the low 48 bits are kept.
  std::uint64_t seconds() const { return get(seconds_); }
  void setSeconds(std::uint64_t seconds) { set(seconds_, seconds); }
  /// Not normalised.
  std::uint32_t nanoseconds() const { return get(nanoseconds_); }
  void setNanoseconds(std::uint32_t nanoseconds) { set(nanoseconds_, nanoseconds); }

  CNgPTPTime gPTPTime() const;
  void setGPTPTime(CNgPTPTime time);

  bool validControlValueType(ControlValueType type) const override;
  std::size_t valuesSize() const override;
  std::optional<ControlValues> objectsForSetCommandValuesData(ByteView payload) const override;
  const FieldList& fields() const override;

 protected:
  std::shared_ptr<AVB17221AEMControlDescriptorValue> newInstance() const override;

 private:
  void unpack(ByteReader& reader) override;
  void pack(ByteWriter& writer) const override;

  LowBits<std::uint64_t, 48> seconds_;
  std::uint32_t nanoseconds_ = 0;
};

/// A sampling rate.
class AVB17221AEMControlDescriptorSamplingRateValue : public AEMFixedSizeValue {
 public:
  using AEMFixedSizeValue::AEMFixedSizeValue;

  /// From the value_details at `cursor`; see `read`.
  static std::shared_ptr<AVB17221AEMControlDescriptorSamplingRateValue> create(ByteReader& cursor,
                                                                               ControlValueType type);

  /// The word of an `AVB17221AEMSamplingRate`, and its two fields.
  std::uint32_t samplingRate() const;
  void setSamplingRate(std::uint32_t word);
  std::uint8_t pull() const { return get(pull_); }
  void setPull(std::uint8_t pull) { set(pull_, pull); }
  std::uint32_t baseFrequency() const { return get(baseFrequency_); }
  void setBaseFrequency(std::uint32_t frequency) { set(baseFrequency_, frequency); }

  bool validControlValueType(ControlValueType type) const override;
  std::size_t valuesSize() const override;
  std::optional<ControlValues> objectsForSetCommandValuesData(ByteView payload) const override;
  const FieldList& fields() const override;

 protected:
  std::shared_ptr<AVB17221AEMControlDescriptorValue> newInstance() const override;

 private:
  void unpack(ByteReader& reader) override;
  void pack(ByteWriter& writer) const override;
  std::uint32_t word() const;
  void setWord(std::uint32_t word);

  LowBits<std::uint8_t, 3> pull_;
  LowBits<std::uint32_t, 29> baseFrequency_;
};

}  // namespace kelvane
