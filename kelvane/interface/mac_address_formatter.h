#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kelvane/interface/mac_address.h"
#include "kelvane/platform/error.h"
#include "kelvane/platform/plist.h"
#include "kelvane/platform/text.h"

namespace kelvane {

/// The selection in a text field.
struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;

  bool operator==(const TextRange& other) const = default;
};

/// Shows, reads and checks MAC addresses for a text field. Its errors are `KSReturn::BadArgument`, with a
/// `localizedDescription` for the user from the application's string table.
class AVBMACAddressFormatter {
 public:
  /// What becomes of an edit that was not refused.
  enum class Edit {
    Accepted,  ///< It stands as typed.
    Replaced,  ///< The field is to show the text and selection that were handed back.
  };

  static std::string stringForObjectValue(const AVBMACAddress& address);

  /// For data, its first six bytes, or as many as it has and a final colon. Nothing for any other value.
  static OptionalString stringForObjectValue(const Plist& value);

  /// The address in a finished text of exactly six pieces.
  [[nodiscard]] static Result<AVBMACAddress> getObjectValue(std::string_view text);

  /// Checks a text while it is typed. After a complete byte other than the last, it appends the colon and moves the
  /// selection on.
  [[nodiscard]] static Result<Edit> isPartialStringValid(std::string& proposedText, TextRange& proposedSelection);
};

}  // namespace kelvane
