#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "kelvane/model/controls/control_value.h"

namespace kelvane {

/// Bytes whose meaning a vendor defines. The payload is the blob, and may have any length.
class AVB17221AEMControlDescriptorVendorValue : public AVB17221AEMControlDescriptorValue {
 public:
  /// A longer payload is not applied.
  static constexpr std::size_t kMaximumPayloadLength = 394;

  AVB17221AEMControlDescriptorVendorValue() : AVB17221AEMControlDescriptorValue(ControlValueType::Vendor) {}

  /// From the value_details at `cursor`; see `read`.
  static std::shared_ptr<AVB17221AEMControlDescriptorVendorValue> create(ByteReader& cursor);

  std::uint64_t vendorEUI64() const { return get(vendorEUI64_); }
  void setVendorEUI64(std::uint64_t identifier) { set(vendorEUI64_, identifier); }
  std::optional<Bytes> binaryBlob() const { return get(binaryBlob_); }
  void setBinaryBlob(std::optional<Bytes> blob) { set(binaryBlob_, std::move(blob)); }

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
  void readValues(ByteReader& cursor, std::size_t numberOfValues) override;
  std::size_t writeValues(ByteWriter& cursor) const override;

 private:
  std::uint64_t vendorEUI64_ = 0;
  std::optional<Bytes> binaryBlob_;
};

}  // namespace kelvane
