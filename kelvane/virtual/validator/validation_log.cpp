/*
 * Builds the text of a validation message from a pattern and its arguments. The pattern's
 * translation is filled in first, then the pattern itself if that fails, and if both fail the
 * pattern comes back unfilled. The parsing helpers share one string view and shorten it from the
 * front as they recognise pieces.
 */
#include "kelvane/virtual/validator/validation_log.h"

#include <charconv>
#include <optional>

#include "kelvane/platform/localization.h"

namespace kelvane {
namespace {

bool consume(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// Takes "2$" off the front of `text` and gives that argument's number, counted from 1.
std::optional<std::size_t> consumePosition(std::string_view& text) {
  // `text` is shortened only if both the digits and the "$" are there, so "hu" is left whole for
  // the caller.
  std::size_t position = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), position);
  std::string_view rest(end, text.data() + text.size());
  if (error != std::errc() || !consume(rest, "$")) return std::nullopt;
  text = rest;
  return position;
}

std::optional<std::string> substitute(std::string_view pattern, MessageArguments arguments) {
  std::string message;
  std::size_t used = 0;
  for (auto percent = pattern.find('%'); percent != std::string_view::npos; percent = pattern.find('%')) {
    message += pattern.substr(0, percent);
    pattern.remove_prefix(percent + 1);
    if (consume(pattern, "%")) {
      message += '%';
      continue;
    }
    const auto named = consumePosition(pattern);
    // A numbered placeholder leaves `used` alone: "%2$hu %u" with arguments a and b gives "b a".
    const std::size_t position = named ? *named : ++used;
    const bool known = consume(pattern, "@") || consume(pattern, "hu") || consume(pattern, "u");
    if (!known || position == 0 || position > arguments.size()) return std::nullopt;
    message += arguments.begin()[position - 1].text;
  }
  return message.append(pattern);
}

}  // namespace

std::string localizedMessage(std::string_view pattern, MessageArguments arguments) {
  auto message = substitute(localizedString(StringTable::Application, pattern), arguments);
  if (!message) message = substitute(pattern, arguments);
  return message.value_or(std::string(pattern));
}

}  // namespace kelvane
