#pragma once

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvane {

/// A name or text of an XML tree. A model's tree holds hundreds of thousands of them, nearly all short: up to 23 bytes
/// are kept inside the object, so names and numbers cost no allocation, and the object is smaller than a std::string.
///
///     XMLText name("localized_description");   // held inside
///     if (name == "localized_description") use(std::string_view(name));
///     name = "signal_type";
class XMLText {
 public:
  XMLText() noexcept { setShortSize(0); }
  explicit XMLText(std::string_view text);
  XMLText(const XMLText& other) : XMLText(other.view()) {}
  XMLText(XMLText&& other) noexcept;
  XMLText& operator=(const XMLText& other);
  XMLText& operator=(XMLText&& other) noexcept;
  /// The copy is made before the old text goes, so the new one may be a part of it.
  XMLText& operator=(std::string_view text) { return *this = XMLText(text); }
  ~XMLText();

  operator std::string_view() const noexcept { return view(); }  // NOLINT(google-explicit-constructor)
  std::string_view view() const noexcept { return {data(), size()}; }
  std::string str() const { return std::string(view()); }

  /// Always followed by a null byte.
  const char* data() const noexcept { return isLong() ? longData() : bytes_; }
  const char* c_str() const noexcept { return data(); }
  std::size_t size() const noexcept { return isLong() ? longSize() : kShortCapacity - bytes_[kShortCapacity]; }
  bool empty() const noexcept { return size() == 0; }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }

  friend bool operator==(const XMLText& a, const XMLText& b) noexcept { return a.view() == b.view(); }
  friend bool operator==(const XMLText& a, std::string_view b) noexcept { return a.view() == b; }
  friend auto operator<=>(const XMLText& a, const XMLText& b) noexcept { return a.view() <=> b.view(); }
  friend auto operator<=>(const XMLText& a, std::string_view b) noexcept { return a.view() <=> b; }
  friend std::ostream& operator<<(std::ostream& stream, const XMLText& text);

 private:
  // A short text fills the bytes from the start and keeps in the last one how many of the 23 it leaves free, so a
  // full one is ended by that zero. A long one keeps its pointer and size and marks the last byte kLong.
  static constexpr std::size_t kShortCapacity = 23;
  static constexpr char kLong = -1;

  bool isLong() const noexcept { return bytes_[kShortCapacity] == kLong; }
  char* longData() const noexcept;
  std::size_t longSize() const noexcept;
  void setShortSize(std::size_t size) noexcept;
  void release() noexcept;

  alignas(char*) char bytes_[kShortCapacity + 1];
};

/// An XML element with its subtree. Turning it into text and back is the caller's business. Copies are deep.
///
///     XMLElement signal("signal", {{"signal_type", "0014"}, {"signal_index", "0003"}});
class XMLElement {
 public:
  using Attribute = std::pair<std::string, std::string>;

  XMLElement() = default;
  XMLElement(std::string_view elementName, std::string_view elementText = {});  // NOLINT(google-explicit-constructor)
  XMLElement(std::string_view elementName, std::vector<XMLElement> elements);
  XMLElement(std::string_view elementName, std::initializer_list<XMLElement> elements);
  XMLElement(const XMLElement& other);
  XMLElement(XMLElement&& other) noexcept = default;
  XMLElement& operator=(const XMLElement& other);
  XMLElement& operator=(XMLElement&& other) noexcept = default;
  ~XMLElement();

  /// Appends a child and returns it, valid until the next is appended.
  XMLElement& add(XMLElement element);

  /// The first child of that name, or null.
  const XMLElement* child(std::string_view childName) const;

  /// The attributes in the order they were first set.
  std::span<const Attribute> attributes() const noexcept;

  /// The value of the attribute of that name, or null.
  const std::string* attribute(std::string_view attributeName) const;

  /// Replaces the attribute of that name, or appends it.
  void setAttribute(std::string_view attributeName, std::string_view value);

  /// One line for logs and test failures; not a storage format.
  std::string description() const;

  bool operator==(const XMLElement& other) const;

  XMLText name;
  XMLText text;
  std::vector<XMLElement> children;

 private:
  // Few elements have attributes; the others pay one pointer for them.
  std::unique_ptr<std::vector<Attribute>> attributes_;
};

}  // namespace kelvane
