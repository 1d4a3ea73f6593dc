#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelvane/model/controls/control_value.h"
#include "kelvane/model/core/fields.h"

// What control values add to the rows of fields.h. The width and the text of a number depend on the type of the value
// that holds it, so these rows serve the stored forms only, and each class lays out its wire form itself.

namespace kelvane::field {

using Kind = std::optional<NumericKind>;

/// The kind of a value's numbers; nothing while it has a type that its class does not take.
Kind kindOf(const AVB17221AEMControlDescriptorValue& value);

/// Every form of one element of a control value; only numbers heed `kind`. In XML an element stands in a holder.
template <class T>
struct Element;

template <>
struct Element<ControlNumber> {
  static std::size_t size(Kind kind) { return widthOf(kind); }
  /// Without a kind these fail their cursor.
  static ControlNumber read(ByteReader& reader, Kind kind);
  static void write(ByteWriter& writer, const OptionalNumber& number, Kind kind);
  static OptionalNumber fromPlist(const Plist& entry) { return ControlNumber::fromPlist(entry); }
  static Plist toPlist(ControlNumber number) { return number.toPlist(); }
  static OptionalNumber fromXML(const XMLElement& holder, Kind kind);
  static void addXML(XMLElement& parent, std::string_view key, const OptionalNumber& number, Kind kind);
  static std::uint32_t hash(ControlNumber number) { return number.hash(); }
  static std::string show(ControlNumber number) { return number.description(); }
};

/// String references and Bode plot entries. Absent, they are zeros on the wire and an empty holder in XML.
template <std::derived_from<AVB17221AEMObject> T>
struct Element<T> : Codec<T> {
  static constexpr bool kIsPoint = std::same_as<T, AVB17221AEMBodePlotEntry>;

  static std::size_t size(Kind /*kind*/) { return Codec<T>::size(); }
  static T read(ByteReader& reader, Kind /*kind*/) { return Codec<T>::read(reader).value_or(T()); }
  static void write(ByteWriter& writer, const std::optional<T>& value, Kind kind) {
    if (value) return Codec<T>::write(writer, *value);
    writer.zeros(size(kind));
  }
  static std::optional<T> fromXML(const XMLElement& holder, Kind /*kind*/) {
    if (holder.children.empty()) return std::nullopt;
    return Codec<T>::fromXML(kIsPoint ? holder.children.back() : holder.children.front());
  }
  static void addXML(XMLElement& parent, std::string_view key, const std::optional<T>& value, Kind /*kind*/) {
    XMLElement& holder = parent.add({key});
    if (value) holder.add(value->xmlRepresentation());
  }
  static std::string show(const T& value)
    requires(!kIsPoint)
  {
    return value.description();
  }
};

/// Whether debug text shows more of an element than its label.
template <class T>
concept ShownElement = requires(const T& value) { Element<T>::show(value); };

/// `count` elements. If they do not fit there are none, and the reader has failed.
template <class T>
List<T> readElements(ByteReader& reader, std::size_t count, Kind kind) {
  const std::size_t size = Element<T>::size(kind);
  if (!reader.fits(count, size)) reader.fail();
  if (!reader.ok() || size == 0) return {};
  std::vector<T> elements;
  elements.reserve(count);
  while (elements.size() < count) elements.push_back(Element<T>::read(reader, kind));
  return elements;
}

/// The `count` elements with which a payload begins; nothing if it is too short.
template <class T>
std::optional<List<T>> unpacked(ByteView payload, std::size_t count, Kind kind) {
  ByteReader reader(payload);
  List<T> elements = readElements<T>(reader, count, kind);
  return reader.ok() ? std::optional(std::move(elements)) : std::nullopt;
}

template <class T>
void writeElements(ByteWriter& writer, const List<T>& elements, Kind kind) {
  for (const T& element : elements) Element<T>::write(writer, element, kind);
}

/// The payload that holds `elements`.
template <class T>
Bytes packed(const List<T>& elements, Kind kind) {
  Bytes payload(elements.size() * Element<T>::size(kind));
  ByteWriter writer(payload);
  writeElements(writer, elements, kind);
  return payload;
}

/// The payload of `numbers` with `number` in place of the one at `index`; nothing if there is none there.
std::optional<Bytes> packedReplacing(const List<ControlNumber>& numbers, ControlNumber number, std::size_t index,
                                     Kind kind);

/// Equality and hash of lists of pointers to control values.
template <class Values>
bool equalValues(const Values& a, const Values& b) {
  return std::ranges::equal(a, b, [](const auto& first, const auto& second) { return *first == *second; });
}

template <class Values>
std::uint32_t hashOfValues(const Values& values) {
  std::uint32_t hash = 0;
  for (const auto& value : values) hash = std::rotl(hash, 1) ^ value->hash();
  return hash;
}

/// What the rows of a control value share: a member that may be absent, a key and a label.
template <class Member>
class ControlValueField : public MemberField<std::optional<Member>> {
 public:
  bool equal(const AEMRecord& a, const AEMRecord& b) const override { return this->get(a) == this->get(b); }

 protected:
  template <class Class>
  ControlValueField(std::optional<Member> Class::* member, std::string_view key, std::string_view label)
      : MemberField<std::optional<Member>>(member), key_(key), label_(label) {}

  static Kind kind(const AEMRecord& record) {
    return kindOf(static_cast<const AVB17221AEMControlDescriptorValue&>(record));
  }

  std::string_view key_;
  std::string_view label_;
};

/// One element. An XML holder that gives none leaves it as it is.
template <class T>
class Item final : public ControlValueField<T> {
 public:
  template <class Class>
  Item(std::optional<T> Class::* member, std::string_view key, std::string_view label)
      : ControlValueField<T>(member, key, label) {}

  void readPlist(AEMRecord& record, const Plist& entry) const override {
    this->set(record, Element<T>::fromPlist(entry[this->key_]));
  }

  void writePlist(const AEMRecord& record, Plist& entry) const override {
    if (const auto value = this->get(record)) entry.set(this->key_, Element<T>::toPlist(*value));
  }

  void readXML(AEMRecord& record, const XMLElement& element) const override {
    for (const XMLElement& holder : element.children) {
      if (holder.name != this->key_) continue;
      if (auto value = Element<T>::fromXML(holder, this->kind(record))) this->set(record, std::move(value));
    }
  }

  void writeXML(const AEMRecord& record, XMLElement& element) const override {
    Element<T>::addXML(element, this->key_, this->get(record), this->kind(record));
  }

  std::size_t xmlElementCount(const AEMRecord& /*record*/) const override { return 1; }

  std::uint32_t hash(const AEMRecord& record) const override {
    const auto value = this->get(record);
    return value ? Element<T>::hash(*value) : 0;
  }

  void appendFixed(const AEMRecord& record, std::string& text, std::string_view indent) const override {
    if (this->label_.empty()) return;
    if constexpr (ShownElement<T>) {
      const auto value = this->get(record);
      appendLine(text, indent, this->label_, value ? Element<T>::show(*value) : orNull(std::nullopt));
    } else {
      appendHeading(text, indent, this->label_);
    }
  }
};

/// A list of elements, each in an XML holder named `holderKey`; Bode plot entries have none.
template <class T>
class Items final : public ControlValueField<List<T>> {
 public:
  template <class Class>
  Items(std::optional<List<T>> Class::* member, std::string_view key, std::string_view holderKey,
        std::string_view heading)
      : ControlValueField<List<T>>(member, key, heading), holderKey_(holderKey) {}

  void readPlist(AEMRecord& record, const Plist& entry) const override {
    if (kOfNumbers && !entry[this->key_].isArray()) return this->set(record, std::nullopt);
    std::vector<T> values;
    for (const Plist& stored : entry[this->key_].elements()) {
      if (auto value = Element<T>::fromPlist(stored)) values.push_back(std::move(*value));
    }
    this->set(record, List<T>(std::move(values)));
  }

  void writePlist(const AEMRecord& record, Plist& entry) const override {
    const auto values = this->get(record);
    if (!values) return;
    Plist::Array array;
    for (const T& value : *values) array.push_back(Element<T>::toPlist(value));
    entry.set(this->key_, std::move(array));
  }

  void readXML(AEMRecord& record, const XMLElement& element) const override {
    const Kind kind = this->kind(record);
    for (const XMLElement& group : element.children) {
      if (group.name != this->key_) continue;
      std::vector<T> values;
      for (const XMLElement& child : group.children) {
        if (auto value = fromXML(child, kind)) values.push_back(std::move(*value));
      }
      this->set(record, List<T>(std::move(values)));
    }
  }

  void writeXML(const AEMRecord& record, XMLElement& element) const override {
    const Kind kind = this->kind(record);
    if (kOfNumbers && !kind) return;
    XMLElement& group = element.add({this->key_});
    for (const T& value : values(record)) {
      if constexpr (kOfPoints) {
        group.add(value.xmlRepresentation());
      } else {
        Element<T>::addXML(group, holderKey_, value, kind);
      }
    }
  }

  std::size_t xmlElementCount(const AEMRecord& /*record*/) const override { return 1; }

  std::uint32_t hash(const AEMRecord& record) const override {
    std::uint32_t hash = 0;
    for (const T& value : values(record)) hash = std::rotl(hash, 1) ^ Element<T>::hash(value);
    return hash;
  }

  void appendVariable(const AEMRecord& record, std::string& text, std::string_view indent) const override {
    appendHeading(text, indent, this->label_);
    if constexpr (ShownElement<T>) {
      for (const T& value : values(record)) text += indented(indent) + Element<T>::show(value) + "\n";
    }
  }

 private:
  static constexpr bool kOfNumbers = std::same_as<T, ControlNumber>;
  static constexpr bool kOfPoints = std::same_as<T, AVB17221AEMBodePlotEntry>;

  List<T> values(const AEMRecord& record) const { return this->get(record).value_or(List<T>()); }

  std::optional<T> fromXML(const XMLElement& child, Kind kind) const {
    if constexpr (kOfPoints) {
      return Codec<T>::fromXML(child);
    } else {
      return child.name == holderKey_ ? Element<T>::fromXML(child, kind) : std::nullopt;
    }
  }

  std::string_view holderKey_;
};

/// The line with which the debug text of most values begins.
inline auto valueTypeLine() { return DebugValue{&AVB17221AEMControlDescriptorValue::controlValueType, "Value Type"}; }

}  // namespace kelvane::field
