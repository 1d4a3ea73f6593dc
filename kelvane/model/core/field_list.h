#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "kelvane/model/core/model_object.h"

// The machinery under the rows of fields.h, which is the place to start reading.

namespace kelvane::field {

/// Appends "<indent><label>: <value>\n".
void appendLine(std::string& text, std::string_view indent, std::string_view label, std::string_view value);

/// Appends "<indent><heading>:\n".
void appendHeading(std::string& text, std::string_view indent, std::string_view heading);

/// A wire form being written.
struct WireOutput {
  /// A writer at `offset`.
  ByteWriter at(std::size_t offset) const;

  MutableByteView buffer;
  std::size_t length;  ///< So far: at first that of the fixed part. Variable parts go here, and advance it.
  std::uint16_t descriptorIndex;
};

/// A reader at `offset`, failed if that is beyond the end.
ByteReader readerAt(ByteView bytes, std::size_t offset);

/// One row of a field list: one field's share in every form of its record. A row takes no part in a form unless it
/// overrides that form's operations.
class Field {
 public:
  virtual ~Field() = default;

  /// Where the field's share of the fixed part ends.
  virtual std::size_t wireEnd() const;
  virtual void readWire(AEMRecord& record, ByteView bytes) const;
  virtual void writeWire(const AEMRecord& record, WireOutput& output) const;

  /// These are handed the dictionary or element of the whole record.
  virtual void readPlist(AEMRecord& record, const Plist& entry) const;
  virtual void writePlist(const AEMRecord& record, Plist& entry) const;
  virtual void readXML(AEMRecord& record, const XMLElement& element) const;
  virtual void writeXML(const AEMRecord& record, XMLElement& element) const;
  /// How many elements `writeXML` appends at most, so that the record's element is sized once: a model's tree holds
  /// hundreds of thousands of them.
  virtual std::size_t xmlElementCount(const AEMRecord& record) const;

  virtual void copy(const AEMRecord& from, AEMRecord& to) const;
  virtual bool equal(const AEMRecord& a, const AEMRecord& b) const;
  virtual std::uint32_t hash(const AEMRecord& record) const;

  virtual void appendFixed(const AEMRecord& record, std::string& text, std::string_view indent) const;
  virtual void appendVariable(const AEMRecord& record, std::string& text, std::string_view indent) const;

 protected:
  /// Reads and writes a member of `record`; as one access each, if the record is shared.
  template <class T>
  static T load(const AEMRecord& record, const T& member) {
    const AEMSharedRecord* shared = record.asShared();
    return shared ? shared->get(member) : member;
  }

  template <class T>
  static void store(AEMRecord& record, T& member, std::type_identity_t<T> value) {
    if (record.asShared()) {
      static_cast<AEMSharedRecord&>(record).set(member, std::move(value));
    } else {
      member = std::move(value);
    }
  }
};

/// A row that names the class: its XML element, its heading in debug text and the descriptor types that it models.
struct Identity {
  struct Kind {
    DescriptorType type;
    std::string_view logName;
  };

  Identity() = default;
  Identity(std::string_view key, std::string_view logName) : xmlKey(key), name(logName) {}
  Identity(std::string_view key, std::vector<Kind> modelled)
      : xmlKey(key), name(modelled.back().logName), kinds(std::move(modelled)) {}

  bool models(DescriptorType type) const;

  /// That of `type`, or else of the last kind.
  std::string_view logName(DescriptorType type) const;

  std::string_view xmlKey;
  std::string_view name = "UNKNOWN";
  std::vector<Kind> kinds;
};

/// What a container goes through its child lists for.
enum class ChildUse { General, XML, DebugText, Renumbering, ValidTypes };

/// A row that, for one use, moves some child lists out of the order of their rows: before another, or to the end.
struct ChildMove {
  ChildUse use;
  std::vector<DescriptorType> types;
  DescriptorType before = DescriptorType::Invalid;
};

/// A row that has the descriptor renumber its tree, from 0, after reading a property list or XML.
struct RenumberAfterReading {};

/// A row that puts the variable parts on the wire in the reverse order of their rows.
struct LastListFirstOnWire {};

/// The rows of one class and of its bases. Lists are built once and never destroyed.
class FieldList {
 public:
  static const FieldList& empty();

  /// The list of `Class`, whose base has this one, and which adds `rows`.
  template <std::derived_from<AEMRecord> Class, class... Rows>
  const FieldList& extend(Rows&&... rows) const {
    FieldList& list = *new FieldList(*this);
    list.base_ = this;
    list.class_ = &typeid(Class);
    if constexpr (std::derived_from<Class, AVB17221AEMModelObject> && std::default_initializable<Class>) {
      list.newDescriptor_ = []() -> std::shared_ptr<AVB17221AEMModelObject> { return std::make_shared<Class>(); };
    }
    (list.add(std::forward<Rows>(rows)), ...);
    return list;
  }

  std::span<const Field* const> rows() const { return rows_; }
  std::span<const ChildField* const> children(ChildUse use = ChildUse::General) const;
  const Identity& identity() const { return identity_; }
  bool renumbersAfterReading() const { return renumbersAfterReading_; }

  /// Whether this is `other` or the list of a class derived from its class.
  bool extends(const FieldList& other) const;
  bool isOfClass(const std::type_info& type) const { return *class_ == type; }
  std::shared_ptr<AVB17221AEMModelObject> newDescriptor() const { return newDescriptor_(); }

  /// The length of the wire form without its variable parts.
  std::size_t fixedLength() const { return fixedLength_; }
  void readWire(AEMRecord& record, ByteView bytes) const;

  /// Returns the length written. `buffer` holds at least the fixed part.
  std::size_t writeWire(const AEMRecord& record, MutableByteView buffer, std::uint16_t descriptorIndex = 0) const;

  /// False if a required child could not be made; no list of children has then been replaced.
  bool readPlist(AEMRecord& record, const Plist& entry) const;
  bool readXML(AEMRecord& record, const XMLElement& element) const;
  void writeXML(const AEMRecord& record, XMLElement& element) const;

  /// Whether `readPlist` would succeed.
  bool canMakeChildren(AEMRecord& record, const Plist& entry) const;

 private:
  static constexpr std::size_t kChildUses = 5;

  FieldList();

  template <std::derived_from<Field> Row>
  void add(Row row) {
    addRow(*new Row(std::move(row)));
  }
  void add(Identity identity) { identity_ = std::move(identity); }
  void add(RenumberAfterReading /*marker*/) { renumbersAfterReading_ = true; }
  void add(LastListFirstOnWire /*marker*/) { lastListFirstOnWire_ = true; }
  void add(const ChildMove& move);
  void addRow(const Field& row);
  bool isChildRow(const Field* row) const;

  const FieldList* base_ = nullptr;
  const std::type_info* class_;
  std::shared_ptr<AVB17221AEMModelObject> (*newDescriptor_)();
  Identity identity_;
  std::vector<const Field*> rows_;
  std::array<std::vector<const ChildField*>, kChildUses> children_;
  std::size_t fixedLength_ = 0;
  bool renumbersAfterReading_ = false;
  bool lastListFirstOnWire_ = false;
};

}  // namespace kelvane::field
