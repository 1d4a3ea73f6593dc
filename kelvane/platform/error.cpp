/*
 * Builds errors from a domain, a code and a dictionary, and turns them into text. The localized
 * description is the caller's text when there is one and otherwise falls back on domain and code.
 */
#include "kelvane/platform/error.h"

#include <utility>

#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

/// Driver results read best in hexadecimal, protocol statuses and other domains' codes in decimal.
std::string domainAndCode(const Error& error) {
  // KSReturn::Error is the lowest failing KSReturn, so smaller codes in this domain stay decimal:
  // Timeout gives 0xe00002d6, a status of 7 gives plain 7.
  const bool driverResult = error.domain() == AVBErrorDomain && error.code() >= std::to_underlying(KSReturn::Error);
  return error.domain() + " error " +
         (driverResult ? formatted("0x%08" PRIx64, error.code()) : std::to_string(error.code()));
}

}  // namespace

Error::Error(KSReturn code, Plist::Dictionary userInfo)
    : Error(AVBErrorDomain, std::to_underlying(code), std::move(userInfo)) {}

Error::Error(std::string_view domain, std::int64_t code, Plist::Dictionary userInfo)
    : domain_(domain), code_(code), userInfo_(std::move(userInfo)) {}

// Other domains may use the same number, so the code alone does not decide.
bool Error::is(KSReturn code) const { return code_ == std::to_underlying(code) && domain_ == AVBErrorDomain; }

std::string Error::localizedDescription() const {
  const std::string* text = userInfo_[kLocalizedDescriptionKey].string();
  return text ? *text : domainAndCode(*this);
}

std::string Error::description() const {
  const std::string* text = userInfo_[kLocalizedDescriptionKey].string();
  return domainAndCode(*this) + (text ? ": " + *text : "");
}

std::unexpected<Error> failure(KSReturn code) { return std::unexpected(Error(code)); }

Result<> toResult(KSReturn code) {
  if (code != KSReturn::Success) return failure(code);
  return {};
}

}  // namespace kelvane
