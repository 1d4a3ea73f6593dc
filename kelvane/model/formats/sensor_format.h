#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kelvane/model/formats/packed_value.h"

namespace kelvane {

/// What a sensor cluster produces. The word has three overlapping layouts, and no accessor checks which one applies.
class AVB17221AEMSensorFormat final : public PackedValue<AVB17221AEMSensorFormat, std::uint64_t> {
 public:
  AVB17221AEMSensorFormat() = default;
  explicit AVB17221AEMSensorFormat(Word word) : PackedValue(word) {}

  std::uint64_t sensorFormat() const { return word(); }
  void setSensorFormat(std::uint64_t word) { setWord(word); }

  bool vendorFormat() const { return VendorFormat::of(word()); }
  void setVendorFormat(bool vendor) { setBits<VendorFormat>(vendor); }

  // A standard format.
  std::uint8_t subtype() const { return Subtype::of(word()); }
  void setSubtype(std::uint8_t subtype) { setBits<Subtype>(subtype); }
  std::uint8_t protocolType() const { return ProtocolType::of(word()); }
  void setProtocolType(std::uint8_t type) { setBits<ProtocolType>(type); }
  std::uint64_t cfi() const { return CFI::of(word()); }
  void setCfi(std::uint64_t cfi) { setBits<CFI>(cfi); }

  // The format of a vendor with a 24-bit identifier.
  std::uint32_t oui24() const { return OUI24::of(word()); }
  void setOui24(std::uint32_t oui) { setBits<OUI24>(oui); }
  std::uint64_t vendorFormat24() const { return VendorFormat24::of(word()); }
  void setVendorFormat24(std::uint64_t format) { setBits<VendorFormat24>(format); }

  // The format of a vendor with a 36-bit identifier.
  std::uint64_t oui36() const { return OUI36::of(word()); }
  void setOui36(std::uint64_t oui) { setBits<OUI36>(oui); }
  std::uint32_t vendorFormat36() const { return VendorFormat36::of(word()); }
  void setVendorFormat36(std::uint32_t format) { setBits<VendorFormat36>(format); }

  // The XML reader passes over, without failing, any element but "sensor_format" and "current_sensor_format".
  bool updateWithPlistEntry(const Plist& entry) override;
  Plist plistRepresentation() const override;
  bool updateWithXML(const XMLElement& element) override;
  XMLElement xmlRepresentation() const override;
  std::string debugLogStringWithIndentation(std::string_view indentation) const override;

 private:
  using VendorFormat = Flag<63>;
  using Subtype = BitField<std::uint8_t, 62, 56>;
  using ProtocolType = BitField<std::uint8_t, 55, 52>;
  using CFI = BitField<std::uint64_t, 47, 0>;
  using OUI24 = BitField<std::uint32_t, 62, 39>;
  using VendorFormat24 = BitField<std::uint64_t, 38, 0>;
  using OUI36 = BitField<std::uint64_t, 62, 27>;
  using VendorFormat36 = BitField<std::uint32_t, 26, 0>;
};

}  // namespace kelvane
