#pragma once

#include <cstddef>
#include <memory>
#include <optional>

#include "kelvane/model/controls/control_value.h"
#include "kelvane/platform/text.h"

namespace kelvane {

/// A text. In a descriptor and in a payload it ends at its first zero byte, and bytes that are not UTF-8 give no text.
/// `currentValueSize` counts a terminator, which `currentValueData` leaves out; a payload may have any length.
class AVB17221AEMControlDescriptorUTF8Value : public AVB17221AEMControlDescriptorValue {
 public:
  /// A longer payload is not applied.
  static constexpr std::size_t kMaximumPayloadLength = 406;

  explicit AVB17221AEMControlDescriptorUTF8Value(OptionalString text = {})
      : AVB17221AEMControlDescriptorValue(ControlValueType::UTF8), value_(std::move(text)) {}

  /// From the next `utf8Length` bytes at `cursor`; see `read`.
  static std::shared_ptr<AVB17221AEMControlDescriptorUTF8Value> create(ByteReader& cursor, std::size_t utf8Length);

  OptionalString value() const { return get(value_); }
  void setValue(OptionalString text) { set(value_, std::move(text)); }

  bool validControlValueType(ControlValueType type) const override;
  std::size_t valuesSize() const override;
  std::size_t numberOfValues() const override;
  std::size_t currentValueSize() const override;
  Bytes currentValueData() const override;
  void setCurrentValueData(ByteView payload) override;
  std::optional<ControlValues> objectsForSetCommandValuesData(ByteView payload) const override;
  const FieldList& fields() const override;

 protected:
  std::shared_ptr<AVB17221AEMControlDescriptorValue> newInstance() const override;
  /// Takes all that is left.
  void readValues(ByteReader& cursor, std::size_t numberOfValues) override;
  std::size_t writeValues(ByteWriter& cursor) const override;

 private:
  OptionalString value_;
};

}  // namespace kelvane
