/*
 * Gives the root of the model neutral defaults that suit an object without content: updates report
 * failure, stored forms are empty, and two objects compare equal. A derived class with state
 * overrides what it needs.
 */
#include "kelvane/model/core/object.h"

#include "kelvane/platform/text.h"

namespace kelvane {

bool AVB17221AEMObject::updateWithPlistEntry(const Plist& /*entry*/) { return false; }

Plist AVB17221AEMObject::plistRepresentation() const { return {}; }

bool AVB17221AEMObject::updateWithXML(const XMLElement& /*element*/) { return false; }

XMLElement AVB17221AEMObject::xmlRepresentation() const { return {xmlKey()}; }

std::string_view AVB17221AEMObject::xmlKey() const { return "unknown"; }

std::string AVB17221AEMObject::debugLogStringWithIndentation(std::string_view /*indentation*/) const { return {}; }

std::string AVB17221AEMObject::description() const {
  // `typeid` on the dereferenced object yields its dynamic type, so a derived class that inherits
  // this prints its own name.
  return formatted("<%s: %p>", className(typeid(*this)).c_str(), static_cast<const void*>(this));
}

std::uint32_t AVB17221AEMObject::hash() const { return 0; }

// As the root finds everything equal, its hash must be a constant too; override the two together.
bool AVB17221AEMObject::isEqual(const AVB17221AEMObject& /*other*/) const { return true; }

std::string indented(std::string_view indentation) { return std::string(indentation) + "    "; }

}  // namespace kelvane
