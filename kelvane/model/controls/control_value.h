#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "kelvane/model/controls/bode_plot_entry.h"
#include "kelvane/model/controls/control_number.h"
#include "kelvane/model/controls/control_value_type.h"
#include "kelvane/model/core/record.h"
#include "kelvane/model/core/string_reference.h"
#include "kelvane/model/formats/sampling_rate.h"
#include "kelvane/platform/bytes.h"
#include "kelvane/platform/gptp_time.h"
#include "kelvane/platform/list.h"

namespace kelvane {

class AVB17221AEMControlDescriptorSMPTETimeValue;

/// What a SET_CONTROL payload asks for.
using ControlValues = std::variant<List<ControlNumber>,                                          // Linear and array
                                   ControlNumber,                                                // Selector
                                   AVB17221AEMLocalizedStringReference,                          // Selector of strings
                                   std::string,                                                  // UTF-8
                                   List<AVB17221AEMBodePlotEntry>,                               // Bode plot
                                   std::shared_ptr<AVB17221AEMControlDescriptorSMPTETimeValue>,  // SMPTE time
                                   AVB17221AEMSamplingRate,                                      // Sample rate
                                   CNgPTPTime,                                                   // gPTP time
                                   Bytes>;                                                       // Vendor

/// The value_details of a CONTROL, SIGNAL_TRANSCODER, MIXER or MATRIX. There is a subclass for each family of control
/// value types; this class itself holds nothing but the type.
///
/// Values live in `shared_ptr`s. Any thread may use a property or a payload while another changes the value.
class AVB17221AEMControlDescriptorValue : public AEMSharedRecord {
 public:
  explicit AVB17221AEMControlDescriptorValue(ControlValueType type = {}) : controlValueType_(type) {}

  /// An empty value of the class that a CONTROL has for `type`; null for an unknown type.
  static std::shared_ptr<AVB17221AEMControlDescriptorValue> createForType(ControlValueType type);

  /// Fills `value`, which is new and not yet shared, from the value_details at `cursor`, and moves `cursor` past them.
  /// Null, with `cursor` unmoved, if they do not fit or the class cannot read the value's type.
  template <std::derived_from<AVB17221AEMControlDescriptorValue> T>
  static std::shared_ptr<T> read(std::shared_ptr<T> value, ByteReader& cursor, std::size_t numberOfValues = 1) {
    return value && value->tryReading(cursor, numberOfValues) ? std::move(value) : nullptr;
  }

  ControlValueType controlValueType() const { return get(controlValueType_); }
  void setControlValueType(ControlValueType type) { set(controlValueType_, type); }
  virtual bool validControlValueType(ControlValueType type) const;

  // The wire form

  virtual std::size_t valuesSize() const;

  /// The number_of_values that goes with the whole value.
  virtual std::size_t numberOfValues() const;

  /// Writes the value_details at `cursor` and returns the number_of_values that goes with what was written. A value
  /// that does not fit writes nothing, and leaves `cursor` as it was.
  virtual std::size_t setValuesAtPointer(ByteWriter& cursor) const;

  // The payload of GET_CONTROL and SET_CONTROL: what follows descriptor_index. It is never checked against a value's
  // range or options.

  virtual std::size_t currentValueSize() const;
  virtual Bytes currentValueData() const;

  /// A payload that is too short changes nothing; surplus bytes are ignored.
  virtual void setCurrentValueData(ByteView payload);

  /// What `payload` asks for, without applying it. Nothing if it cannot be read.
  virtual std::optional<ControlValues> objectsForSetCommandValuesData(ByteView payload) const;

  /// `currentValueData` with one number replaced. Nothing if there is no number at `index`.
  virtual std::optional<Bytes> valuesDataWithNewNumberValue(ControlNumber number, std::size_t index) const;

  // Stored forms: an array around one dictionary, and a "values" element around one "value" element. They carry the
  // type, and one that the class does not take is refused with nothing changed.

  bool updateWithPlistEntry(const Plist& entry) override;
  Plist plistRepresentation() const override;
  virtual bool updateWithValueDictionary(const Plist& dictionary);
  virtual Plist valueDictionary() const;

  bool updateWithXML(const XMLElement& element) override;
  XMLElement xmlRepresentation() const override;
  /// Checks the element's type, but reads its numbers by the type that this value already has.
  virtual bool updateWithValueXMLElement(const XMLElement& element);
  virtual XMLElement valueXMLElement() const;

  /// The type that a "values" element states, if it has the right shape.
  static std::optional<ControlValueType> typeOfXML(const XMLElement& element);

  /// A deep copy of the same class; `copyOf` keeps the static type too.
  std::shared_ptr<AVB17221AEMControlDescriptorValue> copy() const;

  /// Empty for this class.
  std::string debugLogStringWithIndentation(std::string_view indentation) const override;
  const FieldList& fields() const override;

 protected:
  /// A new, empty object of this object's class.
  virtual std::shared_ptr<AVB17221AEMControlDescriptorValue> newInstance() const;

  /// Reads the value_details into an object that is not yet shared, or fails `cursor`.
  virtual void readValues(ByteReader& cursor, std::size_t numberOfValues);

  /// Writes the value_details, or fails `cursor`; returns their number_of_values.
  virtual std::size_t writeValues(ByteWriter& cursor) const;

 private:
  bool tryReading(ByteReader& cursor, std::size_t numberOfValues);

  ControlValueType controlValueType_;
};

/// A deep copy of `value`, as its own static type.
template <std::derived_from<AVB17221AEMControlDescriptorValue> T>
std::shared_ptr<T> copyOf(const T& value) {
  return std::static_pointer_cast<T>(value.copy());
}

/// A value whose numbers or options have a unit.
class AEMControlValueWithUnit : public AVB17221AEMControlDescriptorValue {
 public:
  using AVB17221AEMControlDescriptorValue::AVB17221AEMControlDescriptorValue;

  /// The units word of IEEE 1722.1: a multiplier and a unit code.
  std::uint16_t unitType() const { return get(unitType_); }
  void setUnitType(std::uint16_t unit) { set(unitType_, unit); }
  std::uint8_t unitMultiplier() const { return Multiplier::of(unitType()); }
  void setUnitMultiplier(std::uint8_t multiplier) { setBits<Multiplier>(unitType_, multiplier); }
  std::uint8_t unitCode() const { return Code::of(unitType()); }
  void setUnitCode(std::uint8_t code) { setBits<Code>(unitType_, code); }

 protected:
  std::uint16_t unitType_ = 0;

 private:
  using Multiplier = BitField<std::uint8_t, 15, 8>;
  using Code = BitField<std::uint8_t, 7, 0>;
};

}  // namespace kelvane
