#include "kelvane/interface/transformers.h"

#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

Plist transformEach(const Plist& value, Plist (*transform)(const Plist&)) {
  if (!value.isArray()) return transform(value);
  Plist::Array results;
  results.reserve(value.elements().size());
  for (const Plist& element : value.elements()) results.push_back(transform(element));
  return results;
}

}  // namespace

Plist AVBEUI64Transformer::transformedValue(const Plist& value) {
  return transformEach(value, [](const Plist& one) {
    const auto id = one.number<std::uint64_t>();
    return id ? Plist(formatted("0x%016" PRIx64, *id)) : Plist();
  });
}

Plist AVBEUI64Transformer::reverseTransformedValue(const Plist& value) {
  return transformEach(value, [](const Plist& one) {
    const std::string* text = one.string();
    return text ? Plist(scanHex64(*text).value_or(0)) : Plist();
  });
}

Plist AVBConnectedTransformer::transformedValue(const Plist& value) {
  return transformEach(value, [](const Plist& one) {
    const auto connected = one.number<bool>();
    return connected ? Plist(*connected ? "Connected" : "Disconnected") : Plist();
  });
}

}  // namespace kelvane
