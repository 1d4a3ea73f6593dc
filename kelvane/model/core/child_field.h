#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "kelvane/model/core/field_list.h"

namespace kelvane::field {

/// Where a child list's count is on the wire; its base index follows. `kNoRange` for a list without the pair.
struct CountAndBaseAt {
  std::optional<std::size_t> offset;
};
inline constexpr CountAndBaseAt kNoRange{};

/// The type of a list's children: fixed, or chosen by the container. `Invalid` stands for none.
struct ChildType {
  using Choice = DescriptorType (*)(const AVB17221AEMModelObject& container);

  ChildType(DescriptorType type) : fixed(type) {}  // NOLINT(google-explicit-constructor)
  ChildType(Choice choice) : choose(choice) {}     // NOLINT(google-explicit-constructor)

  DescriptorType fixed = DescriptorType::Invalid;
  Choice choose = nullptr;
};

/// In debug text: the heading of the children, and the labels of the count and the base index if they are shown.
struct ChildLabels {
  std::string_view heading;
  std::string_view count;
  std::string_view base;
};

/// How the XML group elements of a list are read.
enum class Groups {
  LastWins,    ///< Each replaces the list; without one, the list stays.
  Accumulate,  ///< Together they replace the list; without one, it becomes empty.
};

/// In which forms a child that cannot be made fails the container's read, instead of being skipped.
enum class Required { Never, InPlist, Always };

struct ChildOptions {
  Groups groups = Groups::LastWins;
  Required required = Required::Never;
  /// An older key, read but never written.
  std::string_view alias;
  /// An entry that holds `variantKey` is read by what `variant` makes in place of the registry's object.
  std::string_view variantKey;
  std::shared_ptr<AVB17221AEMModelObject> (*variant)(std::shared_ptr<AVB17221AEMModelObject> registered) = nullptr;
  /// The hash takes the count in the high half of its word and the base index in the low, the reverse of most lists.
  bool countInHighHalf = false;
};

/// The row of one list of children. Code that walks or fills any container goes through
/// `AVB17221AEMModelObject::childFields`, and passes that same object to these operations.
class ChildField : public Field {
 public:
  using Object = AVB17221AEMModelObject;

  DescriptorType childType(const Object& container) const;
  DescriptorType fixedChildType() const { return type_.fixed; }
  std::string_view heading() const { return labels_.heading; }

  virtual ModelObjects children(const Object& container) const = 0;

  /// Objects of the wrong class are left out.
  virtual void setChildren(Object& container, ModelObjects children) const = 0;

  /// A new object of the registry's class, with its type and parent set but not yet in the list. Null if there is no
  /// such class, or the list cannot hold it.
  std::shared_ptr<Object> makeChild(Object& container) const;

  /// The stored count and base index; nothing for a list that has none.
  std::optional<ChildRange> range(const Object& container) const;
  void deriveRange(Object& container) const;

  /// False if there are entries, they are required, and no child can be made for them.
  bool canRead(AEMRecord& record, const Plist& entry) const;
  bool canRead(AEMRecord& record, const XMLElement& element) const;

  std::size_t wireEnd() const override;
  void readWire(AEMRecord& record, ByteView bytes) const override;
  void writeWire(const AEMRecord& record, WireOutput& output) const override;
  void readPlist(AEMRecord& record, const Plist& entry) const override;
  void writePlist(const AEMRecord& record, Plist& entry) const override;
  void readXML(AEMRecord& record, const XMLElement& element) const override;
  void writeXML(const AEMRecord& record, XMLElement& element) const override;
  std::size_t xmlElementCount(const AEMRecord& /*record*/) const override { return 1; }
  void copy(const AEMRecord& from, AEMRecord& to) const override;
  bool equal(const AEMRecord& a, const AEMRecord& b) const override;
  std::uint32_t hash(const AEMRecord& record) const override;
  void appendFixed(const AEMRecord& record, std::string& text, std::string_view indent) const override;

 protected:
  ChildField(ChildType type, CountAndBaseAt position, std::string_view key, ChildLabels labels, ChildOptions options)
      : type_(type), rangeOffset_(position.offset), key_(key), labels_(labels), options_(options) {}

  virtual bool canHold(const Object& child) const = 0;
  virtual const ChildRange& rangeMember(const AEMRecord& record) const = 0;

  template <class T>
  static void replace(Object& container, ChildList<T>& list, ObjectList<T> objects) {
    container.setChildren(list, std::move(objects));
  }

 private:
  std::shared_ptr<Object> makeChild(Object& container, bool variant) const;
  bool isGroup(const XMLElement& element) const;
  ChildRange loadRange(const AEMRecord& record) const { return load(record, rangeMember(record)); }
  void storeRange(AEMRecord& record, ChildRange range) const;

  ChildType type_;
  std::optional<std::size_t> rangeOffset_;
  std::string_view key_;
  ChildLabels labels_;
  ChildOptions options_;
};

}  // namespace kelvane::field
