#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvane {

/// An XML element with its subtree. Turning it into text and back is the caller's business. Copies are deep.
///
///     XMLElement signal("signal", {{"signal_type", "0014"}, {"signal_index", "0003"}});
struct XMLElement {
  using Attribute = std::pair<std::string, std::string>;

  XMLElement() = default;
  XMLElement(std::string_view elementName, std::string_view elementText = {});  // NOLINT(google-explicit-constructor)
  XMLElement(std::string_view elementName, std::vector<XMLElement> elements);
  XMLElement(std::string_view elementName, std::initializer_list<XMLElement> elements);

  /// Appends a child and returns it, valid until the next is appended.
  XMLElement& add(XMLElement element);

  /// The first child of that name, or null.
  const XMLElement* child(std::string_view childName) const;

  /// The value of the attribute of that name, or null.
  const std::string* attribute(std::string_view attributeName) const;

  /// Replaces the attribute of that name, or appends it.
  void setAttribute(std::string_view attributeName, std::string_view value);

  /// One line for logs and test failures; not a storage format.
  std::string description() const;

  bool operator==(const XMLElement& other) const;

  std::string name;
  std::string text;
  std::vector<XMLElement> children;
  std::vector<Attribute> attributes;
};

}  // namespace kelvane
