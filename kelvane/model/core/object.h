#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <typeinfo>

#include "kelvane/platform/plist.h"
#include "kelvane/platform/xml.h"

namespace kelvane {

/// The root of the entity model: what every descriptor and every value in one can do.
class AVB17221AEMObject {
 public:
  constexpr virtual ~AVB17221AEMObject() {}  // NOLINT(modernize-use-equals-default): g++ 12 needs the body.

  /// Reads the property-list form; false if `entry` is not one. The root has none.
  virtual bool updateWithPlistEntry(const Plist& entry);
  virtual Plist plistRepresentation() const;

  /// Reads the XML form, whatever the element's name; false if it cannot be read. The root has none.
  virtual bool updateWithXML(const XMLElement& element);
  virtual XMLElement xmlRepresentation() const;

  /// The name of the XML element.
  virtual std::string_view xmlKey() const;

  /// Everything in the object, over as many lines as it takes, each starting with `indentation`.
  virtual std::string debugLogStringWithIndentation(std::string_view indentation) const;

  /// One line that identifies the object.
  virtual std::string description() const;

  /// Equal objects hash alike.
  virtual std::uint32_t hash() const;

  /// Whether `other` is of this class, or derived from it, with equal content.
  virtual bool isEqual(const AVB17221AEMObject& other) const;

  friend bool operator==(const AVB17221AEMObject& a, const AVB17221AEMObject& b) {
    return a.isEqual(b) && (typeid(a) == typeid(b) || b.isEqual(a));
  }

  AVB17221AEMObject() = default;

 protected:
  AVB17221AEMObject(const AVB17221AEMObject&) = default;
  AVB17221AEMObject& operator=(const AVB17221AEMObject&) = default;
};

/// `indentation` one level deeper.
std::string indented(std::string_view indentation);

}  // namespace kelvane
