#pragma once

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

/// An argument of a message, already as text.
struct MessageArgument {
  // NOLINTBEGIN(google-explicit-constructor)
  MessageArgument(std::string_view value) : text(value) {}
  MessageArgument(std::string value) : text(std::move(value)) {}
  MessageArgument(std::unsigned_integral auto value) : text(std::to_string(value)) {}
  // NOLINTEND(google-explicit-constructor)

  std::string text;
};

using MessageArguments = std::initializer_list<MessageArgument>;

/// The application's translation of `pattern`, with each "%@", "%hu" or "%u" replaced by the next argument, or, as in
/// "%2$hu", by the one that it names. A translation is never handed to printf: one that asks for anything else, or for
/// an argument that is not there, is passed over for the English text.
std::string localizedMessage(std::string_view pattern, MessageArguments arguments = {});

/// What a validation has found so far, in the order found.
struct ValidationLog {
  /// Adds the error unless `condition` holds.
  void require(bool condition, std::string_view pattern, MessageArguments arguments) {
    if (!condition) error(pattern, arguments);
  }

  void error(std::string_view pattern, MessageArguments arguments) {
    errors.push_back(localizedMessage(pattern, arguments));
  }

  void warning(std::string_view pattern, MessageArguments arguments) {
    warnings.push_back(localizedMessage(pattern, arguments));
  }

  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

}  // namespace kelvane
