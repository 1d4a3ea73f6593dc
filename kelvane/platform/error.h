#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "kelvane/platform/plist.h"

namespace kelvane {

/// The result of a call to the driver, and the code of most errors that the library makes.
enum class KSReturn : std::uint32_t {
  Success = 0,
  Error = 0xE00002BC,
  NoMemory = 0xE00002BD,
  NoResources = 0xE00002BE,
  NoDevice = 0xE00002C0,
  NotPrivileged = 0xE00002C1,
  BadArgument = 0xE00002C2,
  Unsupported = 0xE00002C7,
  NotOpen = 0xE00002CD,
  Timeout = 0xE00002D6,
  ServiceGone = 0xE00002D7,
  NoSpace = 0xE00002DB,
  NotFound = 0xE00002F0,
};

/// The domain of every error that the library makes.
inline constexpr std::string_view AVBErrorDomain = "AVBErrorDomain";

/// The key in an error's user information of its text for people.
inline constexpr std::string_view kLocalizedDescriptionKey = "LocalizedDescription";

/// The key of a further sentence that says why.
inline constexpr std::string_view kLocalizedFailureReasonKey = "LocalizedFailureReason";

/// Why something failed. In `AVBErrorDomain` the code is a `KSReturn` or a protocol status.
class Error {
 public:
  explicit Error(KSReturn code, Plist::Dictionary userInfo = {});
  Error(std::string_view domain, std::int64_t code, Plist::Dictionary userInfo = {});

  const std::string& domain() const { return domain_; }
  std::int64_t code() const { return code_; }
  /// A dictionary.
  const Plist& userInfo() const { return userInfo_; }

  /// Whether this is `AVBErrorDomain`'s error for `code`.
  bool is(KSReturn code) const;

  /// The text under `kLocalizedDescriptionKey`, or else one made from domain and code.
  std::string localizedDescription() const;

  /// Domain, code and text, for logs.
  std::string description() const;

  bool operator==(const Error& other) const = default;

 private:
  std::string domain_;
  std::int64_t code_;
  Plist userInfo_;
};

template <class T = void>
using Result = std::expected<T, Error>;

/// `return failure(KSReturn::BadArgument);`
std::unexpected<Error> failure(KSReturn code);

/// Success for `KSReturn::Success`, else the error for `code`.
Result<> toResult(KSReturn code);

}  // namespace kelvane
