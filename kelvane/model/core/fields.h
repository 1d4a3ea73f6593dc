#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kelvane/model/core/child_field.h"
#include "kelvane/model/core/field_codec.h"
#include "kelvane/model/core/keys.h"

// The rows in which a descriptor states its layout, once for all its forms: wire, property list, XML, copy, equality,
// hash and debug text. XML elements and debug lines come in the order of the rows.
//
//     const FieldList& AVB17221AEMJack::fields() const {
//       using Jack = AVB17221AEMJack;
//       static const FieldList& list = AVB17221AEMNamedModelObject::fields().extend<Jack>(
//           Identity{AVB17221AEMModelJackKey, {{JackInput, "Input Jack"}, {JackOutput, "Output Jack"}}},
//           Value{&Jack::jackType_, Offset{72}, AVB17221AEMDescriptorJackTypeKey, "Jack Type"},
//           Children{&Jack::controls_, Control, CountAndBaseAt{74}, AVB17221AEMModelControlsKey, {"Controls"}});
//       return list;
//     }
//
// An empty key keeps a field out of the stored forms, an empty label out of the debug text.

namespace kelvane::field {

/// Where a field is on the wire, from the start of its record; or `kNotOnWire`.
struct Offset {
  std::optional<std::size_t> bytes;
};
inline constexpr Offset kNotOnWire{};

/// A member that may be absent is a `std::optional`, or a pointer to something immutable.
template <class Member>
struct Presence {
  using Type = Member;
  static constexpr bool kOptional = false;
  static const Type* of(const Member& member) { return &member; }
};

template <class T>
struct Presence<std::optional<T>> {
  using Type = T;
  static constexpr bool kOptional = true;
  static const Type* of(const std::optional<T>& member) { return member ? &*member : nullptr; }
};

template <class T>
struct Presence<std::shared_ptr<T>> {
  using Type = std::shared_ptr<T>;
  static constexpr bool kOptional = true;
  static const Type* of(const Type& member) { return member ? &member : nullptr; }
};

/// The base of the rows that stand for one member.
template <class Member>
class MemberField : public Field {
 public:
  void copy(const AEMRecord& from, AEMRecord& to) const override { set(to, get(from)); }

 protected:
  template <class Class>
  explicit MemberField(Member Class::* member) : member_(static_cast<Member AEMRecord::*>(member)) {}

  Member get(const AEMRecord& record) const { return load(record, record.*member_); }
  void set(AEMRecord& record, Member value) const { store(record, record.*member_, std::move(value)); }

 private:
  Member AEMRecord::* member_;
};

/// What XML has for an absent value.
enum class Absent { EmptyElement, LeftOut };

struct ValueOptions {
  Style style = Style::Hex;
  int hashShift = 0;
  /// An older key, read but never written.
  std::string_view alias;
  Absent absent = Absent::EmptyElement;
  /// The field's element holds the value's own element, instead of being that element renamed.
  bool wrapped = false;
  /// For a value that dumps whole lines below its label, which is then printed as it stands: the line in their place
  /// when the value is absent.
  std::string_view absentLine;
  /// Of the stored forms, only the property list has the field.
  bool notInXML = false;
};

/// One number, text or value. A key missing from a property list resets it; an element missing from XML, or a number
/// that does not scan, leaves it as it is.
template <class Member>
class Value final : public MemberField<Member> {
 public:
  template <class Class>
  Value(Member Class::* member, Offset offset, std::string_view key, std::string_view label, ValueOptions options = {})
      : MemberField<Member>(member), offset_(offset.bytes), key_(key), label_(label), options_(options) {}

  std::size_t wireEnd() const override { return offset_ ? *offset_ + Form::size() : 0; }

  void readWire(AEMRecord& record, ByteView bytes) const override {
    if (!offset_) return;
    if (ByteReader reader = readerAt(bytes, *offset_); reader.fits(Form::size())) assign(record, Form::read(reader));
  }

  void writeWire(const AEMRecord& record, WireOutput& output) const override {
    if (!offset_) return;
    ByteWriter writer = output.at(*offset_);
    const Member member = this->get(record);
    if (const auto* value = Presence<Member>::of(member)) {
      Form::write(writer, *value);
    } else {
      writer.zeros(Form::size());
    }
  }

  void readPlist(AEMRecord& record, const Plist& entry) const override {
    if (key_.empty()) return;
    auto value = Form::fromPlist(entry[key_]);
    // The older key stands in for a value that is missing or of the wrong kind, which counts as missing.
    if (!value && !options_.alias.empty()) value = Form::fromPlist(entry[options_.alias]);
    assign(record, std::move(value));
  }

  void writePlist(const AEMRecord& record, Plist& entry) const override {
    const Member member = this->get(record);
    if (const auto* value = Presence<Member>::of(member); value && !key_.empty())
      entry.set(key_, Form::toPlist(*value));
  }

  void readXML(AEMRecord& record, const XMLElement& element) const override {
    if (options_.notInXML) return;
    for (const XMLElement& child : element.children) {
      if (child.name.empty() || (child.name != key_ && child.name != options_.alias)) continue;
      if (options_.wrapped && child.children.size() != 1) continue;
      auto value = Form::fromXML(options_.wrapped ? child.children.front() : child);
      if (value || Presence<Member>::kOptional) assign(record, std::move(value));
    }
  }

  void writeXML(const AEMRecord& record, XMLElement& element) const override {
    if (key_.empty() || options_.notInXML) return;
    const Member member = this->get(record);
    if (const auto* value = Presence<Member>::of(member); value && options_.wrapped) {
      element.add({key_}).add(Form::toXML(*value));
    } else if (value) {
      element.add(Form::toXML(*value)).name = key_;
    } else if (options_.absent == Absent::EmptyElement) {
      element.add({key_});
    }
  }

  std::size_t xmlElementCount(const AEMRecord& /*record*/) const override {
    return key_.empty() || options_.notInXML ? 0 : 1;
  }

  bool equal(const AEMRecord& a, const AEMRecord& b) const override {
    const Member firstMember = this->get(a);
    const Member secondMember = this->get(b);
    const auto* first = Presence<Member>::of(firstMember);
    const auto* second = Presence<Member>::of(secondMember);
    return first && second ? Form::equal(*first, *second) : first == second;
  }

  std::uint32_t hash(const AEMRecord& record) const override {
    const Member member = this->get(record);
    const auto* value = Presence<Member>::of(member);
    return value ? Form::hash(*value) << options_.hashShift : 0;
  }

  void appendFixed(const AEMRecord& record, std::string& text, std::string_view indent) const override {
    if (label_.empty()) return;
    const Member member = this->get(record);
    const auto* value = Presence<Member>::of(member);
    if constexpr (ShownInLine<Type>) {
      appendLine(text, indent, label_, value ? Form::show(*value, options_.style) : orNull(std::nullopt));
    } else {
      text.append(indent).append(label_).append("\n");
      text += value ? Form::dump(*value, indented(indent)) : indented(indent).append(options_.absentLine).append("\n");
    }
  }

 private:
  using Type = typename Presence<Member>::Type;
  using Form = Codec<Type>;

  void assign(AEMRecord& record, std::optional<Type> value) const {
    if constexpr (std::same_as<Member, std::optional<Type>>) {
      this->set(record, std::move(value));
    } else {
      this->set(record, value ? Member(std::move(*value)) : Member());
    }
  }

  std::optional<std::size_t> offset_;
  std::string_view key_;
  std::string_view label_;
  ValueOptions options_;
};

extern template class Value<std::uint8_t>;
extern template class Value<std::uint16_t>;
extern template class Value<std::uint32_t>;
extern template class Value<std::uint64_t>;
extern template class Value<DescriptorType>;
extern template class Value<OptionalString>;

/// Where the wire form says at which offset a list's entries begin, and how many there are.
struct ListAt {
  std::size_t offset;
  std::size_t count;
};

/// The words for "<descriptor> Descriptor 0x0001 has too many <entries> (48 > 47) truncating".
struct TooMany {
  std::string_view descriptor;
  std::string_view entries;
};

/// `count`, or else `limit` with that line in the log.
std::size_t truncatedCount(std::size_t count, std::size_t limit, TooMany words, std::uint16_t descriptorIndex);

struct EntriesOptions {
  /// The name of an entry's XML element, for entries that have none of their own.
  std::string_view entryKey;
  /// Only elements of that name are read as entries.
  bool onlyEntryKey = false;
  /// The entries stand directly in the record's element, under the row's key, with no group around them.
  bool ungrouped = false;
  /// A property list leaves an absent list out, and reads a missing key as absent; else absent counts as empty there.
  bool absentIsLeftOutOfPlist = false;
  bool missingFromPlistIsAbsent = false;
  /// How many entries may be written when `room` bytes are left; by default as many as fit.
  std::size_t (*limit)(const AEMRecord& record, std::size_t room) = nullptr;
  /// The label of each number in debug text.
  std::string_view entryLabel;
};

/// A `List` of numbers or values in the variable part of a descriptor; an optional one if its absence shows in XML.
/// The lists of one descriptor follow each other in the order of their rows. Entries that give no value are dropped,
/// and so are those that run past the end of the descriptor.
template <class Member>
class Entries final : public MemberField<Member> {
 public:
  template <class Class>
  Entries(Member Class::* member, ListAt position, std::string_view key, std::string_view heading, TooMany tooMany,
          EntriesOptions options = {})
      : MemberField<Member>(member),
        position_(position),
        key_(key),
        heading_(heading),
        tooMany_(tooMany),
        options_(options) {}

  std::size_t wireEnd() const override { return std::max(position_.offset, position_.count) + sizeof(std::uint16_t); }

  // A read always replaces the list: with the whole entries that fit, and none where the descriptor ends before its
  // offset and count.
  void readWire(AEMRecord& record, ByteView bytes) const override {
    std::vector<Entry> entries;
    if (bytes.size() >= wireEnd()) {
      const std::size_t count = readerAt(bytes, position_.count).u16();
      ByteReader reader = readerAt(bytes, readerAt(bytes, position_.offset).u16());
      const std::size_t fitting = std::min(count, reader.remaining() / Form::size());
      entries.reserve(fitting);
      for (std::size_t i = 0; i < fitting; ++i) keep(entries, Form::read(reader));
    }
    this->set(record, List<Entry>(std::move(entries)));
  }

  void writeWire(const AEMRecord& record, WireOutput& output) const override {
    const List<Entry> list = entries(record);
    ByteWriter writer = output.at(output.length);
    std::size_t limit = writer.remaining() / Form::size();
    if (options_.limit) limit = std::min(limit, options_.limit(record, writer.remaining()));
    const std::size_t count = truncatedCount(list.size(), limit, tooMany_, output.descriptorIndex);
    output.at(position_.offset).u16(static_cast<std::uint16_t>(output.length));
    output.at(position_.count).u16(static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i) Form::write(writer, list[i]);
    output.length = writer.position();
  }

  void readPlist(AEMRecord& record, const Plist& entry) const override {
    if (key_.empty()) return;
    std::vector<Entry> entries;
    for (const Plist& element : entry[key_].elements()) keep(entries, Form::fromPlist(element));
    const bool absent = options_.missingFromPlistIsAbsent && !entry[key_].isArray();
    this->set(record, absent ? Member() : Member(List<Entry>(std::move(entries))));
  }

  void writePlist(const AEMRecord& record, Plist& entry) const override {
    if (key_.empty() || (options_.absentIsLeftOutOfPlist && !isPresent(record))) return;
    Plist::Array array;
    for (const Entry& value : entries(record)) array.push_back(Form::toPlist(value));
    entry.set(key_, std::move(array));
  }

  void readXML(AEMRecord& record, const XMLElement& element) const override {
    if (key_.empty()) return;
    if (options_.ungrouped) return readGroup(record, element, key_);
    for (const XMLElement& group : element.children) {
      if (group.name == key_) readGroup(record, group, options_.onlyEntryKey ? options_.entryKey : "");
    }
  }

  void writeXML(const AEMRecord& record, XMLElement& element) const override {
    if (key_.empty() || !isPresent(record)) return;
    XMLElement& group = options_.ungrouped ? element : element.add({key_});
    for (const Entry& value : entries(record)) {
      XMLElement& child = group.add(Form::toXML(value));
      if (!options_.entryKey.empty()) child.name = options_.entryKey;
    }
  }

  std::size_t xmlElementCount(const AEMRecord& record) const override {
    if (key_.empty()) return 0;
    return options_.ungrouped ? entries(record).size() : 1;
  }

  bool equal(const AEMRecord& a, const AEMRecord& b) const override {
    return isPresent(a) == isPresent(b) && std::ranges::equal(entries(a), entries(b), &Form::equal);
  }

  std::uint32_t hash(const AEMRecord& record) const override {
    return static_cast<std::uint32_t>(entries(record).size());
  }

  void appendVariable(const AEMRecord& record, std::string& text, std::string_view indent) const override {
    if (heading_.empty()) return;
    appendHeading(text, indent, heading_);
    const std::string inner = indented(indent);
    for (const Entry& value : entries(record)) {
      if constexpr (!ShownInLine<Entry>) {
        text += Form::dump(value, inner);
      } else if (options_.entryLabel.empty()) {
        text.append(inner).append(Form::show(value, Style::Hex)).append("\n");
      } else {
        appendLine(text, inner, options_.entryLabel, Form::show(value, Style::Hex));
      }
    }
  }

 private:
  using Entry = typename Presence<Member>::Type::value_type;
  using Form = Codec<Entry>;

  static void keep(std::vector<Entry>& entries, std::optional<Entry> entry) {
    if (entry) entries.push_back(std::move(*entry));
  }

  bool isPresent(const AEMRecord& record) const { return Presence<Member>::of(this->get(record)) != nullptr; }

  List<Entry> entries(const AEMRecord& record) const {
    const Member member = this->get(record);
    const auto* list = Presence<Member>::of(member);
    return list ? *list : List<Entry>();
  }

  // An empty `name` takes every child.
  void readGroup(AEMRecord& record, const XMLElement& group, std::string_view name) const {
    std::vector<Entry> entries;
    for (const XMLElement& child : group.children) {
      if (name.empty() || child.name == name) keep(entries, Form::fromXML(child));
    }
    this->set(record, List<Entry>(std::move(entries)));
  }

  ListAt position_;
  std::string_view key_;
  std::string_view heading_;
  TooMany tooMany_;
  EntriesOptions options_;
};

/// A list of child descriptors. It also drives renumbering, the tree walk and enumeration.
template <class T>
class Children final : public ChildField {
 public:
  template <class Class>
  Children(ChildList<T> Class::* member, ChildType type, CountAndBaseAt position, std::string_view key,
           ChildLabels labels, ChildOptions options = {})
      : ChildField(type, position, key, labels, options), member_(static_cast<ChildList<T> AEMRecord::*>(member)) {}

  ModelObjects children(const Object& container) const override {
    const ObjectList<T> list = load(container, (container.*member_).objects);
    ModelObjects objects;
    objects.reserve(list.size());
    for (const auto& child : list) {
      if (child) objects.push_back(child);
    }
    return objects;
  }

  void setChildren(Object& container, ModelObjects children) const override {
    std::vector<std::shared_ptr<T>> objects;
    objects.reserve(children.size());
    for (auto& child : children) {
      if (child && canHold(*child)) objects.push_back(std::static_pointer_cast<T>(std::move(child)));
    }
    replace<T>(container, container.*member_, std::move(objects));
  }

 private:
  bool canHold(const Object& child) const override {
    if constexpr (std::same_as<T, Object>) {
      return true;
    } else {
      return dynamic_cast<const T*>(&child) != nullptr;
    }
  }
  const ChildRange& rangeMember(const AEMRecord& record) const override { return (record.*member_).range; }

  ChildList<T> AEMRecord::* member_;
};

/// A line of debug text that no field's row gives: `label`, and what a function of the record answers.
template <class Class>
class DebugLine final : public Field {
 public:
  DebugLine(std::string_view label, std::string (*value)(const Class&)) : label_(label), value_(value) {}

  void appendFixed(const AEMRecord& record, std::string& text, std::string_view indent) const override {
    appendLine(text, indent, label_, value_(static_cast<const Class&>(record)));
  }

 private:
  std::string_view label_;
  std::string (*value_)(const Class&);
};

/// A line of debug text that shows what a getter answers.
template <class Class, class T>
class DebugValue final : public Field {
 public:
  DebugValue(T (Class::*getter)() const, std::string_view label, Style style = Style::Hex)
      : getter_(getter), label_(label), style_(style) {}

  void appendFixed(const AEMRecord& record, std::string& text, std::string_view indent) const override {
    appendLine(text, indent, label_, Codec<T>::show((static_cast<const Class&>(record).*getter_)(), style_));
  }

 private:
  T (Class::*getter_)() const;
  std::string_view label_;
  Style style_;
};

}  // namespace kelvane::field
