#pragma once

#include <string>
#include <typeinfo>

#include "kelvane/platform/plist.h"

// Turn values into text for a user interface. Each operation takes one value, or an array whose elements it
// transforms one by one. A value or an element of the wrong kind gives null.

namespace kelvane {

/// Between an entity ID and its text, such as "0x0011223344556677".
class AVBEUI64Transformer {
 public:
  static const std::type_info& transformedValueClass() { return typeid(std::string); }
  static constexpr bool allowsReverseTransformation() { return true; }

  static Plist transformedValue(const Plist& value);

  /// A text that does not begin with a hexadecimal number gives 0, which is no entity's ID.
  static Plist reverseTransformedValue(const Plist& value);
};

/// From a flag to "Connected" or "Disconnected".
class AVBConnectedTransformer {
 public:
  static const std::type_info& transformedValueClass() { return typeid(std::string); }
  static constexpr bool allowsReverseTransformation() { return false; }

  static Plist transformedValue(const Plist& value);
};

}  // namespace kelvane
