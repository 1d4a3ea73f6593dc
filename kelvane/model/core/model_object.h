#pragma once

#include <atomic>
#include <concepts>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "kelvane/model/core/descriptor_type.h"
#include "kelvane/model/core/record.h"
#include "kelvane/model/core/string_reference.h"
#include "kelvane/platform/bits.h"
#include "kelvane/platform/bytes.h"
#include "kelvane/platform/text.h"

namespace kelvane {

class AVB17221AEMModelObject;

namespace field {
class ChildField;
}

using ModelObjects = std::vector<std::shared_ptr<AVB17221AEMModelObject>>;
using DescriptorBuffer = std::span<std::uint8_t, kMaximumDescriptorLength>;

/// The next free index of each descriptor type; 0 for a type that is not in it.
using NextIndexes = std::map<DescriptorType, std::uint16_t>;

/// The descriptor indexes that a container names on the wire.
struct ChildRange {
  std::uint16_t count = 0;
  std::uint16_t base = 0;

  bool operator==(const ChildRange&) const = default;
};

/// A container's children of one kind. Setting `objects` changes neither their parents nor `range`, which is stored
/// as read and follows the objects only through `updateDependentContent`.
template <class T>
struct ChildList {
  ObjectList<T> objects;
  ChildRange range;
};

/// One IEEE 1722.1 descriptor: a node of an entity model.
///
/// Descriptors live in `shared_ptr`s. A container owns its children, and whoever adds a child sets its `parent`. Any
/// thread may call any accessor while another changes the object; an operation on several fields is not atomic.
class AVB17221AEMModelObject : public AEMSharedRecord, public std::enable_shared_from_this<AVB17221AEMModelObject> {
 public:
  /// A class as a value: makes a new object with its defaults.
  using Factory = std::function<std::shared_ptr<AVB17221AEMModelObject>()>;

  /// A class that models two types, such as input and output jacks, must be given one before it can read a property
  /// list or XML.
  explicit AVB17221AEMModelObject(DescriptorType type = DescriptorType::Invalid) : descriptorType_(type) {}

  /// A `T` read from its wire form; null if `T` refuses it.
  template <std::derived_from<AVB17221AEMModelObject> T>
  static std::shared_ptr<T> create(ByteView descriptor) {
    auto object = std::make_shared<T>();
    return object->updateWithDescriptorData(descriptor) ? object : nullptr;
  }

  DescriptorType descriptorType() const { return get(descriptorType_); }
  void setDescriptorType(DescriptorType type) { setStructure(descriptorType_, type); }
  std::uint16_t descriptorIndex() const { return get(descriptorIndex_); }
  void setDescriptorIndex(std::uint16_t index) { setStructure(descriptorIndex_, index); }

  /// A tag for clients: copied, hashed and compared, but in no stored form.
  std::uint16_t mirrorIndex() const { return get(mirrorIndex_); }
  void setMirrorIndex(std::uint16_t index) { set(mirrorIndex_, index); }

  /// The container, which is not owned; null at the root and once the container has gone.
  std::shared_ptr<AVB17221AEMModelObject> parent() const { return get(parent_).lock(); }
  void setParent(std::weak_ptr<AVB17221AEMModelObject> parent) { set(parent_, std::move(parent)); }

  virtual bool isExpectedDescriptorType(DescriptorType type) const;
  DescriptorType descriptorTypeForIndexing() const { return descriptorType(); }

  // The wire form

  /// False, with nothing changed, unless `descriptor` has a whole header of an expected type. A field that lies
  /// beyond its end keeps its value. A list is always replaced, by the whole entries that fit; one that lies beyond
  /// the end is empty. Children are not touched.
  virtual bool updateWithDescriptor(ByteView descriptor);

  /// The same for bytes of any length: only the first 65,535 count.
  bool updateWithDescriptorData(ByteView data);

  /// Writes the descriptor and returns its length. A list that is too long for it is cut, with a line in the log.
  virtual std::size_t setDescriptor(DescriptorBuffer buffer) const;
  Bytes descriptorData() const;

  // Stored forms. They hold neither type nor index, and are refused while the type is not an expected one.

  bool updateWithPlistEntry(const Plist& entry) override;
  bool updateWithXML(const XMLElement& element) override;

  /// A deep copy of the same class, without a parent; `copyOf` keeps the static type too. A subclass with state of
  /// its own overrides this to copy that state.
  virtual std::shared_ptr<AVB17221AEMModelObject> copy() const;

  std::uint32_t hash() const override;
  bool isEqual(const AVB17221AEMObject& other) const override;

  // The tree

  /// The lists of children that this class has, for code that walks or fills any container; see child_field.h.
  std::span<const field::ChildField* const> childFields() const;

  /// The types of child that this object may hold.
  virtual std::vector<DescriptorType> validChildrenDescriptorTypes() const;

  /// Derives counts and base indexes from the children. It does not descend into them.
  virtual void updateDependentContent();

  /// Gives this object and all below it the next indexes of their types, and updates their dependent content.
  virtual void renumberDescriptorWithNextIndexes(NextIndexes& nextIndexes);

  /// The same, with every type starting at 0.
  void renumber();

  /// This object if it is of `type`; a configuration searches its whole tree. An object that no shared_ptr holds
  /// cannot hand itself out, so it leaves itself out and throws nothing.
  virtual ModelObjects allObjectsOfType(DescriptorType type);

  /// The objects whose signals may feed this one.
  virtual ModelObjects allSourceObjects() const;
  ModelObjects allSourceObjectsOfType(DescriptorType type) const;

  /// The distinct types among the sources; `Invalid` alone if there are none.
  std::vector<DescriptorType> allSourceObjectTypes() const;

  /// The configuration above this object or, outside one, the root of its tree. Null for ENTITY and CONFIGURATION.
  std::shared_ptr<AVB17221AEMModelObject> configuration() const;
  std::uint16_t configurationIndex() const;

  // Texts

  std::string description() const override;
  std::string debugLogStringWithIndentation(std::string_view indentation) const override;
  virtual std::string objectLogName() const;
  virtual void appendFixedDescriptorContentToString(std::string& text, std::string_view indent) const;
  virtual void appendVariableDescriptorContentToString(std::string& text, std::string_view indent) const;

  std::string localizedDescriptorType() const { return localizedNameForDescriptorType(descriptorType()); }
  virtual std::string localizedModelObjectName() const;

  /// The string that `reference` names, in the enclosing configuration's best locale for `languages`.
  virtual OptionalString localizedText(AVB17221AEMLocalizedStringReference reference,
                                       std::span<const std::string> languages) const;

  /// The English name; nothing for an unknown type.
  static OptionalString nameForDescriptorType(DescriptorType type);
  /// The name in the library's table of translations; empty for an unknown type.
  static std::string localizedNameForDescriptorType(DescriptorType type);
  /// `Invalid` for an unknown name.
  static DescriptorType descriptorTypeForName(std::string_view name);
  /// The same for a name in the application's table of translations.
  static DescriptorType descriptorTypeForLocalizedName(std::string_view name);

  // The class registry, through which every reader makes its children. Any thread may use it.

  /// Empty for a type without a class.
  static Factory classForDescriptorType(DescriptorType type);

  /// Has every reader make a `T` for `type` from now on, and `copy` make a `T` of a `T`.
  template <std::derived_from<AVB17221AEMModelObject> T>
  static void setClass(DescriptorType type) {
    setClass([] { return std::make_shared<T>(); }, type);
  }
  static void setClass(Factory factory, DescriptorType type);

 protected:
  /// A new object of this object's class. Only a subclass that is not in the registry need override it.
  virtual std::shared_ptr<AVB17221AEMModelObject> newInstance() const;

  /// The setter of a child list.
  template <class T>
  void setChildren(ChildList<T>& list, std::type_identity_t<ObjectList<T>> objects) {
    setStructure(list.objects, std::move(objects));
  }

  /// The two steps of renumbering.
  void takeNextIndex(NextIndexes& nextIndexes);
  void renumberChildren(NextIndexes& nextIndexes);

  /// "<Class(address) details>"
  std::string describe(const std::string& details) const;

 private:
  friend field::ChildField;
  friend class DescriptorIndex;

  /// Set by the first change that makes an index over this object out of date.
  using StaleFlag = std::shared_ptr<std::atomic<bool>>;

  static Factory registeredClass(const std::type_info& type);

  template <class T>
  void setStructure(T& member, std::type_identity_t<T> value) {
    modify([&] {
      if (indexIsStale_ && member != value) *indexIsStale_ = true;
      std::swap(member, value);
    });
  }

  /// An object reports to one index: any earlier one becomes stale.
  void reportChangesTo(StaleFlag flag);

  DescriptorType descriptorType_;
  std::uint16_t descriptorIndex_ = 0;
  std::uint16_t mirrorIndex_ = 0;
  std::weak_ptr<AVB17221AEMModelObject> parent_;
  StaleFlag indexIsStale_;
};

/// A deep copy of `object`, as its own static type.
template <std::derived_from<AVB17221AEMModelObject> T>
std::shared_ptr<T> copyOf(const T& object) {
  return std::dynamic_pointer_cast<T>(object.copy());
}

}  // namespace kelvane
