#include "kelvane/platform/plist.h"

#include <cmath>
#include <utility>

#include "kelvane/platform/internal/immortal.h"
#include "kelvane/platform/text.h"

namespace kelvane {
namespace {

const Plist& null() {
  static Immortal<Plist> value;
  return *value;
}

/// Compares exactly: no integer is rounded to a double, and no negative one wraps. NaN equals NaN, so that every
/// value equals its copy.
template <class A, class B>
bool sameNumber(A a, B b) {
  if constexpr (std::is_same_v<A, bool> || std::is_same_v<B, bool>) {
    return sameNumber(+a, +b);
  } else if constexpr (std::is_integral_v<A> && std::is_integral_v<B>) {
    return std::cmp_equal(a, b);
  } else if constexpr (std::is_integral_v<A>) {
    const double beyondRange = std::ldexp(1, std::numeric_limits<A>::digits);
    return static_cast<double>(a) == b && b < beyondRange && a == static_cast<A>(b);
  } else if constexpr (std::is_integral_v<B>) {
    return sameNumber(b, a);
  } else {
    return a == b || (std::isnan(a) && std::isnan(b));
  }
}

std::string describe(std::monostate /*null*/) { return "(null)"; }
std::string describe(bool value) { return value ? "true" : "false"; }
std::string describe(std::int64_t value) { return std::to_string(value); }
std::string describe(std::uint64_t value) { return std::to_string(value); }
std::string describe(double value) { return formatted("%.17g", value); }
std::string describe(const std::string& text) { return '"' + text + '"'; }

std::string describe(const Bytes& data) {
  std::string text = "<";
  for (const std::uint8_t byte : data) appendFormat(text, "%02x", byte);
  return text + ">";
}

std::string describe(const Plist::Array& elements) {
  std::string text;
  for (const Plist& element : elements) text += (text.empty() ? "" : ", ") + element.description();
  return "[" + text + "]";
}

std::string describe(const Plist::Dictionary& entries) {
  std::string text;
  for (const auto& [key, value] : entries) text += (text.empty() ? "" : ", ") + key + ": " + value.description();
  return "{" + text + "}";
}

template <class... Kinds>
std::string describe(const std::variant<Kinds...>& value) {
  return std::visit([](const auto& held) { return describe(held); }, value);
}

}  // namespace

Plist::Plist() = default;
Plist::Plist(Scalar value) : value_(value) {}
Plist::Plist(const char* text) {
  if (text) value_.emplace<std::string>(text);
}
Plist::Plist(std::string_view text) : value_(std::string(text)) {}
Plist::Plist(std::string text) : value_(std::move(text)) {}
Plist::Plist(Bytes data) : value_(std::move(data)) {}
Plist::Plist(Array elements) : value_(std::move(elements)) {}
Plist::Plist(Dictionary entries) : value_(std::move(entries)) {}

Plist::Plist(const Plist& other) = default;
Plist::Plist(Plist&& other) noexcept = default;
Plist::~Plist() = default;

// Both assignments go through a temporary, since `other` may be a part of this value.
Plist& Plist::operator=(const Plist& other) { return *this = Plist(other); }

Plist& Plist::operator=(Plist&& other) noexcept {
  auto value = std::move(other.value_);
  value_ = std::move(value);
  return *this;
}

bool Plist::isNull() const { return std::holds_alternative<std::monostate>(value_); }
bool Plist::isNumber() const { return scalar() != nullptr; }
bool Plist::isBoolean() const { return std::get_if<bool>(scalar()) != nullptr; }
bool Plist::isFloat() const { return std::get_if<double>(scalar()) != nullptr; }

const Plist::Scalar* Plist::scalar() const { return std::get_if<Scalar>(&value_); }
const std::string* Plist::string() const { return std::get_if<std::string>(&value_); }
const Bytes* Plist::data() const { return std::get_if<Bytes>(&value_); }
const Plist::Array* Plist::array() const { return std::get_if<Array>(&value_); }
Plist::Array* Plist::array() { return std::get_if<Array>(&value_); }
const Plist::Dictionary* Plist::dictionary() const { return std::get_if<Dictionary>(&value_); }
Plist::Dictionary* Plist::dictionary() { return std::get_if<Dictionary>(&value_); }

std::optional<std::string> Plist::optionalString() const {
  if (const std::string* text = string()) return *text;
  return std::nullopt;
}

std::span<const Plist> Plist::elements() const {
  if (const Array* all = array()) return *all;
  return {};
}

const Plist& Plist::operator[](std::string_view key) const {
  const Dictionary* entries = dictionary();
  if (!entries) return null();
  const auto entry = entries->find(key);
  return entry == entries->end() ? null() : entry->second;
}

const Plist& Plist::at(std::size_t position) const {
  const auto all = elements();
  return position < all.size() ? all[position] : null();
}

// One search, and the key is made only for a new entry, in its place.
void Plist::set(std::string_view key, Plist value) {
  Dictionary& entries = isDictionary() ? *dictionary() : value_.emplace<Dictionary>();
  const auto entry = entries.lower_bound(key);
  const bool found = entry != entries.end() && entry->first == key;
  if (value.isNull()) {
    if (found) entries.erase(entry);
  } else if (found) {
    entry->second = std::move(value);
  } else {
    entries.emplace_hint(entry, key, std::move(value));
  }
}

void Plist::append(Plist value) {
  Array& all = isArray() ? *array() : value_.emplace<Array>();
  all.push_back(std::move(value));
}

std::string Plist::description() const { return describe(value_); }

bool Plist::operator==(const Plist& other) const {
  if (!isNumber() || !other.isNumber()) return value_ == other.value_;
  return std::visit([](auto a, auto b) { return sameNumber(a, b); }, *scalar(), *other.scalar());
}

}  // namespace kelvane
