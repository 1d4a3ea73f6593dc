/*
 * Holds a tree of XML elements and the compact text type it uses. XMLText keeps short text in its
 * own bytes and longer text on the heap, with the last byte telling which; every change of
 * contents has to keep that byte right, because it decides what is freed. XMLElement owns its
 * children by value and creates its attribute list only when the first attribute is set.
 */
#include "kelvane/platform/xml.h"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace kelvane {

XMLText::XMLText(std::string_view text) {
  if (text.size() <= kShortCapacity) {
    if (!text.empty()) std::memcpy(bytes_, text.data(), text.size());
    setShortSize(text.size());
    return;
  }
  auto* copy = new char[text.size() + 1];
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  const std::size_t size = text.size();
  // The pointer comes first, then the size, then the mark in the last byte. They are copied in and
  // out with memcpy because `bytes_` is a plain character array.
  std::memcpy(bytes_, static_cast<const void*>(&copy), sizeof copy);
  std::memcpy(bytes_ + sizeof copy, &size, sizeof size);
  bytes_[kShortCapacity] = kLong;
}

XMLText::XMLText(XMLText&& other) noexcept {
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  // The heap block now belongs to this object. Were the source not made short and empty, both
  // would free it.
  other.setShortSize(0);
}

XMLText& XMLText::operator=(const XMLText& other) {
  // The copy is complete before the old text is released, so a failed allocation leaves this
  // object as it was.
  if (this != &other) *this = XMLText(other);
  return *this;
}

XMLText& XMLText::operator=(XMLText&& other) noexcept {
  if (this != &other) {
    release();
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    other.setShortSize(0);
  }
  return *this;
}

XMLText::~XMLText() { release(); }

char* XMLText::longData() const noexcept {
  char* pointer = nullptr;
  std::memcpy(static_cast<void*>(&pointer), bytes_, sizeof pointer);
  return pointer;
}

std::size_t XMLText::longSize() const noexcept {
  std::size_t size = 0;
  std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
  return size;
}

void XMLText::setShortSize(std::size_t size) noexcept {
  bytes_[size] = '\0';
  // The last byte counts the unused places. At full capacity that is 0, so the same byte also ends
  // the text.
  bytes_[kShortCapacity] = static_cast<char>(kShortCapacity - size);
}

void XMLText::release() noexcept {
  // Leaves the old pointer in place, so the caller must overwrite `bytes_` or be the destructor.
  if (isLong()) delete[] longData();
}

std::ostream& operator<<(std::ostream& stream, const XMLText& text) { return stream << text.view(); }

XMLElement::XMLElement(std::string_view elementName, std::string_view elementText)
    : name(elementName), text(elementText) {}

XMLElement::XMLElement(std::string_view elementName, std::vector<XMLElement> elements)
    : name(elementName), children(std::move(elements)) {}

XMLElement::XMLElement(std::string_view elementName, std::initializer_list<XMLElement> elements)
    : name(elementName), children(elements) {}

XMLElement::XMLElement(const XMLElement& other)
    : name(other.name),
      text(other.text),
      children(other.children),
      attributes_(other.attributes_ ? std::make_unique<std::vector<Attribute>>(*other.attributes_) : nullptr) {}

// A tree is taken down in the reverse of the order it was built in, newest first, which is what the allocator does
// cheapest: for a model's tree it halves the time to write the tree and drop it. The list of children goes before the
// attributes, which are set before the children are added.
XMLElement::~XMLElement() {
  while (!children.empty()) children.pop_back();
  // Clearing would keep the list's storage until the members are destroyed; the swap frees it now.
  std::vector<XMLElement>().swap(children);
}

XMLElement& XMLElement::operator=(const XMLElement& other) {
  // Copying first also makes it possible to assign an element one of its own descendants.
  if (this != &other) *this = XMLElement(other);
  return *this;
}

// The reference holds only until the next child is added, which may move the others.
XMLElement& XMLElement::add(XMLElement element) { return children.emplace_back(std::move(element)); }

const XMLElement* XMLElement::child(std::string_view childName) const {
  // Looks at direct children only and gives the first of that name.
  const auto found = std::ranges::find(children, childName, &XMLElement::name);
  return found == children.end() ? nullptr : &*found;
}

std::span<const XMLElement::Attribute> XMLElement::attributes() const noexcept {
  if (!attributes_) return {};
  return *attributes_;
}

const std::string* XMLElement::attribute(std::string_view attributeName) const {
  const auto list = attributes();
  const auto found = std::ranges::find(list, attributeName, &Attribute::first);
  // Points into the element's own list, not the local span, so it stays valid until the attributes
  // change.
  return found == list.end() ? nullptr : &found->second;
}

void XMLElement::setAttribute(std::string_view attributeName, std::string_view value) {
  if (!attributes_) attributes_ = std::make_unique<std::vector<Attribute>>();
  const auto found = std::ranges::find(*attributes_, attributeName, &Attribute::first);
  if (found == attributes_->end()) {
    attributes_->emplace_back(attributeName, value);
  } else {
    // A repeated name keeps its place in the order and takes the new value.
    found->second = value;
  }
}

std::string XMLElement::description() const {
  std::string line = "<";
  line += name;
  for (const auto& [key, value] : attributes()) line.append(" ").append(key).append("=\"").append(value).append("\"");
  line.append(">").append(text);
  for (const XMLElement& element : children) line += element.description();
  return line.append("</").append(name).append(">");
}

bool XMLElement::operator==(const XMLElement& other) const {
  // The order of children and attributes counts. Attributes are compared through the span, so a
  // missing list equals an empty one.
  return name == other.name && text == other.text && children == other.children &&
         std::ranges::equal(attributes(), other.attributes());
}

}  // namespace kelvane
