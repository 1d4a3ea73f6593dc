#pragma once

#include "kelvane/model/core/object.h"
#include "kelvane/platform/observable.h"

namespace kelvane {

class AEMSharedRecord;

namespace field {
class Field;
class FieldList;
}  // namespace field

using field::FieldList;

/// An object whose stored forms, equality, hash and debug text all follow from a list of its fields; see fields.h.
/// Classes that derive from this directly are small plain values, such as signals and mappings.
class AEMRecord : public AVB17221AEMObject {
 public:
  bool updateWithPlistEntry(const Plist& entry) override;
  Plist plistRepresentation() const override;
  bool updateWithXML(const XMLElement& element) override;
  XMLElement xmlRepresentation() const override;
  std::string_view xmlKey() const override;
  std::string debugLogStringWithIndentation(std::string_view indentation) const override;
  std::uint32_t hash() const override;
  bool isEqual(const AVB17221AEMObject& other) const override;

  /// The fields of this object's class, those of its bases first.
  virtual const FieldList& fields() const;

 private:
  friend field::Field;

  virtual const AEMSharedRecord* asShared() const { return nullptr; }
};

/// A record that lives in a `shared_ptr` and may be read by one thread while another changes it.
class AEMSharedRecord : public AEMRecord, public Observable {
 public:
  ~AEMSharedRecord() override = default;

 private:
  friend field::Field;

  const AEMSharedRecord* asShared() const final { return this; }
};

}  // namespace kelvane
