#include "kelvane/interface/diagnostic_text.h"

#include <algorithm>

#include "kelvane/interface/mac_address.h"
#include "kelvane/platform/text.h"

namespace kelvane {

DiagnosticText::DiagnosticText(ServiceHandle service, std::string_view indent)
    : service_(std::move(service)), indent_(indent), text_(indent_ + '+' + service_.className() + '\n') {}

DiagnosticText& DiagnosticText::properties(std::initializer_list<Row> rows) {
  for (const Row& row : rows) value(row.label, service_.property(row.key), row.style);
  return *this;
}

DiagnosticText& DiagnosticText::value(const char* label, const Plist& value,
                                      const std::function<std::string(const Plist&)>& style) {
  text_ += indent_ + "    " + label + ": " + (value.isNull() ? "Could not read property\n" : style(value));
  return *this;
}

DiagnosticText& DiagnosticText::line(const char* text) {
  text_ += indent_ + "    " + text + '\n';
  return *this;
}

DiagnosticText& DiagnosticText::children(std::initializer_list<Child> kinds) {
  for (const ServiceHandle& child : service_.children()) {
    const auto kind =
        std::ranges::find_if(kinds, [&](const Child& entry) { return child.conformsTo(entry.className); });
    if (kind != kinds.end()) text_ += kind->describe(child, indent_ + "    |");
  }
  return *this;
}

std::string DiagnosticText::boolean(const Plist& value) { return value.numberOr<bool>() ? "YES\n" : "NO\n"; }

std::string DiagnosticText::string(const Plist& value) { return formatted("%s\n", orNull(value.optionalString())); }

std::string DiagnosticText::macAddress(const Plist& value) {
  const Bytes* bytes = value.data();
  if (!bytes || bytes->size() != AVBMACAddress::kSize) return "Value is incorrect length\n";
  return AVBMACAddress(ByteView(*bytes).first<AVBMACAddress::kSize>()).stringRepresentation() + '\n';
}

std::string DiagnosticText::hex16(const Plist& value) {
  return formatted("0x%04hx\n", value.numberOr<std::uint16_t>());
}

std::string DiagnosticText::hex64(const Plist& value) {
  return formatted("0x%016" PRIx64 "\n", value.numberOr<std::uint64_t>());
}

std::string DiagnosticText::named(const Plist& value, std::span<const char* const> names) {
  const auto number = value.numberOr<std::uint8_t>();
  return number < names.size() ? formatted("%s\n", names[number]) : formatted("Unknown (%hhu)\n", number);
}

}  // namespace kelvane
