#include "kelvane/platform/xml.h"

#include <algorithm>

namespace kelvane {

XMLElement::XMLElement(std::string_view elementName, std::string_view elementText)
    : name(elementName), text(elementText) {}

XMLElement::XMLElement(std::string_view elementName, std::vector<XMLElement> elements)
    : name(elementName), children(std::move(elements)) {}

XMLElement::XMLElement(std::string_view elementName, std::initializer_list<XMLElement> elements)
    : name(elementName), children(elements) {}

XMLElement& XMLElement::add(XMLElement element) { return children.emplace_back(std::move(element)); }

const XMLElement* XMLElement::child(std::string_view childName) const {
  const auto found = std::ranges::find(children, childName, &XMLElement::name);
  return found == children.end() ? nullptr : &*found;
}

const std::string* XMLElement::attribute(std::string_view attributeName) const {
  const auto found = std::ranges::find(attributes, attributeName, &Attribute::first);
  return found == attributes.end() ? nullptr : &found->second;
}

void XMLElement::setAttribute(std::string_view attributeName, std::string_view value) {
  const auto found = std::ranges::find(attributes, attributeName, &Attribute::first);
  if (found == attributes.end()) {
    attributes.emplace_back(attributeName, value);
  } else {
    found->second = value;
  }
}

std::string XMLElement::description() const {
  std::string line = "<" + name;
  for (const auto& [key, value] : attributes) line.append(" ").append(key).append("=\"").append(value).append("\"");
  line += ">" + text;
  for (const XMLElement& element : children) line += element.description();
  return line + "</" + name + ">";
}

bool XMLElement::operator==(const XMLElement& other) const = default;

}  // namespace kelvane
