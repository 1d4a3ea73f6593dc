#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "kelvane/platform/error.h"
#include "kelvane/platform/localization.h"

namespace kelvane::detail {

template <class Status>
struct StatusText {
  Status status;
  std::string_view english;
};

/// An error of `AVBErrorDomain` described by the application's translation of `english`.
inline Error describedError(std::int64_t code, std::string_view english) {
  return {AVBErrorDomain,
          code,
          {{std::string(kLocalizedDescriptionKey), localizedString(StringTable::Application, english)}}};
}

/// The error for `status` if `texts` has one for it.
template <class Status>
std::optional<Error> statusError(std::span<const StatusText<std::type_identity_t<Status>>> texts, Status status,
                                 std::int64_t codeBase = 0) {
  const auto text = std::ranges::find(texts, status, &StatusText<Status>::status);
  if (text == texts.end()) return std::nullopt;
  return describedError(codeBase + std::to_underlying(status), text->english);
}

}  // namespace kelvane::detail
