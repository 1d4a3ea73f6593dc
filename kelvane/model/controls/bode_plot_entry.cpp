/*
 * Gives a three-float point its field table and defines how a float is carried, compared, hashed
 * and shown by that table. Numbers pass through ControlNumber for text and comparison, while the
 * wire form is the plain float. valueData uses the same table, so the offsets are stated in one
 * place.
 */
#include "kelvane/model/controls/bode_plot_entry.h"

#include <cmath>

#include "kelvane/model/controls/control_number.h"
#include "kelvane/model/core/fields.h"

namespace kelvane {

using namespace field;

// Has to stand before fields(), because C++ wants a specialisation declared before the first use
// that would instantiate the template.
template <>
struct field::Codec<float> {
  static std::size_t size() { return sizeof(float); }
  static std::optional<float> read(ByteReader& reader) { return reader.read<float>(); }
  static void write(ByteWriter& writer, float value) { writer.write(value); }
  static std::optional<float> fromPlist(const Plist& entry) { return entry.number<float>(); }
  static Plist toPlist(float value) { return value; }

  static std::optional<float> fromXML(const XMLElement& element) {
    const auto number = ControlNumber::fromText(element.text, NumericKind::Float);
    return number ? std::optional(number->as<float>()) : std::nullopt;
  }
  static XMLElement toXML(float value) { return {"", ControlNumber(value).toText(NumericKind::Float)}; }

  static bool equal(float a, float b) { return ControlNumber(a) == ControlNumber(b); }
  static std::uint32_t hash(float value) {
    if (value == 0 || std::isnan(value)) return 0;  // Each has several bit patterns.
    const auto bits = std::bit_cast<std::uint32_t>(value);
    // Negative values are complemented: 1.0f has the bits 0x3F800000 and hashes to them, -1.0f has
    // 0xBF800000 and hashes to 0x407FFFFF.
    return value < 0 ? ~bits : bits;
  }
  static std::string show(float value, Style /*style*/) { return ControlNumber(value).description(); }
};

const FieldList& AVB17221AEMBodePlotEntry::fields() const {
  using Entry = AVB17221AEMBodePlotEntry;
  // clang-format off
  static const FieldList& list = AEMRecord::fields().extend<Entry>(
      Identity{AVB17221AEMBodePlotValueKey, ""},
      Value{&Entry::frequency_, Offset{0}, AVB17221AEMBodePlotFrequencyKey, ""},
      Value{&Entry::magnitude_, Offset{4}, AVB17221AEMBodePlotMagnitudeKey, ""},
      Value{&Entry::phase_, Offset{8}, AVB17221AEMBodePlotPhaseKey, ""});
  // clang-format on
  return list;
}

Bytes AVB17221AEMBodePlotEntry::valueData() const {
  // Twelve bytes, filled at offsets 0, 4 and 8.
  Bytes data(kSize);
  fields().writeWire(*this, data);
  return data;
}

std::string AVB17221AEMBodePlotEntry::debugLogStringWithIndentation(std::string_view /*indentation*/) const {
  return {};
}

}  // namespace kelvane
