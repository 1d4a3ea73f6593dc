#include "kelvane/model/controls/vendor_value.h"

#include "kelvane/model/controls/internal/value_fields.h"

namespace kelvane {

using namespace field;
using Vendor = AVB17221AEMControlDescriptorVendorValue;

namespace {

using BlobLength = std::uint32_t;

std::string hexText(ByteView blob) {
  std::string text;
  for (const std::uint8_t byte : blob) text += hexDigits(byte, 1);
  return text;
}

}  // namespace

// In XML a blob is pairs of hexadecimal digits, and an empty one is left out.
template <>
struct field::Element<Bytes> {
  static std::optional<Bytes> fromPlist(const Plist& entry) {
    return entry.isData() ? std::optional(*entry.data()) : std::nullopt;
  }
  static Plist toPlist(const Bytes& blob) { return blob; }

  static std::optional<Bytes> fromXML(const XMLElement& holder, Kind /*kind*/) {
    const std::string_view digits = trimmed(holder.text);
    if (digits.size() % 2 != 0 || !isHexadecimal(digits)) return std::nullopt;
    Bytes blob;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
      blob.push_back(static_cast<std::uint8_t>(scanHex32(digits.substr(i, 2)).value_or(0)));
    }
    return blob;
  }
  static void addXML(XMLElement& parent, std::string_view key, const std::optional<Bytes>& blob, Kind /*kind*/) {
    if (blob && !blob->empty()) parent.add({key, hexText(*blob)});
  }

  static std::uint32_t hash(const Bytes& blob) { return Codec<std::string>::hash(std::string(textOf(blob))); }
};

const FieldList& Vendor::fields() const {
  // clang-format off
  static const FieldList& list = AVB17221AEMControlDescriptorValue::fields().extend<Vendor>(
      Identity{"", "Vednor Defined Value"},
      Value{&Vendor::vendorEUI64_, kNotOnWire, AVB17221AEMControlVendorEUI64Key, "Vendor EUI64"},
      Item{&Vendor::binaryBlob_, AVB17221AEMControlVendorBinaryBlobKey, ""},
      DebugLine<Vendor>{"Binary Blob", [](const Vendor& value) { return " " + hexText(value.currentValueData()); }});
  // clang-format on
  return list;
}

std::shared_ptr<Vendor> Vendor::create(ByteReader& cursor) { return read(std::make_shared<Vendor>(), cursor); }

std::shared_ptr<AVB17221AEMControlDescriptorValue> Vendor::newInstance() const { return std::make_shared<Vendor>(); }

bool Vendor::validControlValueType(ControlValueType type) const { return type == ControlValueType::Vendor; }
std::size_t Vendor::valuesSize() const { return sizeof(vendorEUI64_) + sizeof(BlobLength) + currentValueSize(); }
std::size_t Vendor::numberOfValues() const { return 1; }

void Vendor::readValues(ByteReader& cursor, std::size_t /*numberOfValues*/) {
  vendorEUI64_ = cursor.u64();
  binaryBlob_ = toBytes(cursor.bytes(cursor.read<BlobLength>()));
}

std::size_t Vendor::writeValues(ByteWriter& cursor) const {
  const Bytes blob = currentValueData();
  cursor.u64(vendorEUI64()).write(static_cast<BlobLength>(blob.size())).bytes(blob);
  return 1;
}

std::size_t Vendor::currentValueSize() const { return currentValueData().size(); }

Bytes Vendor::currentValueData() const { return binaryBlob().value_or(Bytes()); }

void Vendor::setCurrentValueData(ByteView payload) {
  if (payload.size() <= kMaximumPayloadLength) setBinaryBlob(toBytes(payload));
}

std::optional<ControlValues> Vendor::objectsForSetCommandValuesData(ByteView payload) const { return toBytes(payload); }

}  // namespace kelvane
