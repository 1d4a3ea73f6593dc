/*
 * Supplies the behaviour that stream formats share, all of it resting on the 64-bit word. Two
 * formats are compatible here only when their words are equal, and the listener checks call one
 * another through virtual functions, so a subclass that overrides one also changes those built on
 * it. Reading a plist or XML replaces the word in place, while streamFormatWithXMLRepresentation
 * has the factory make a new object.
 */
#include "kelvane/model/formats/stream_format.h"

#include "kelvane/model/core/keys.h"
#include "kelvane/model/formats/internal/word_forms.h"

namespace kelvane {
namespace {

std::optional<std::uint64_t> scanWord(const XMLElement& element) {
  return detail::scanElement<std::uint64_t>(element, AVB17221AEMModelStreamFormatKey,
                                            AVB17221AEMDescriptorCurrentStreamFormatKey);
}

}  // namespace

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMStreamFormat::streamFormatWithXMLRepresentation(
    const XMLElement& element) {
  const auto word = scanWord(element);
  return word ? streamFormatWithFormat(*word) : nullptr;
}

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMStreamFormat::copy() const { return detail::copyOf(*this); }

bool AVB17221AEMStreamFormat::isCompatibleWithFormat(const AVB17221AEMStreamFormat& other) const {
  return streamFormat() == other.streamFormat();
}

bool AVB17221AEMStreamFormat::isPotentiallyCompatibleWithFormat(const AVB17221AEMStreamFormat& other) const {
  return isCompatibleWithFormat(other);
}

bool AVB17221AEMStreamFormat::isCompatibleAsListenerForFormat(const AVB17221AEMStreamFormat& talker) const {
  return isCompatibleWithFormat(talker);
}

bool AVB17221AEMStreamFormat::isPotentiallyCompatibleAsListenerForFormat(const AVB17221AEMStreamFormat& talker) const {
  return isCompatibleAsListenerForFormat(talker);
}

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMStreamFormat::streamFormatCompatibleWithTalkerFormat(
    const AVB17221AEMStreamFormat& talker) const {
  return isCompatibleAsListenerForFormat(talker) ? copy() : nullptr;
}

bool AVB17221AEMStreamFormat::updateWithPlistEntry(const Plist& entry) {
  setStreamFormat(entry.numberOr(streamFormat()));
  return entry.isNumber();
}

Plist AVB17221AEMStreamFormat::plistRepresentation() const { return streamFormat(); }

bool AVB17221AEMStreamFormat::updateWithXML(const XMLElement& element) {
  // The object keeps its class even if the factory would pick another for the new word.
  if (const auto word = scanWord(element)) setStreamFormat(*word);
  return true;
}

XMLElement AVB17221AEMStreamFormat::xmlRepresentation() const {
  return detail::hexElement(AVB17221AEMModelStreamFormatKey, streamFormat());
}

std::string AVB17221AEMStreamFormat::debugLogStringWithIndentation(std::string_view indentation) const {
  return detail::debugText(indentation, "Stream Format", {formatted("Full Format: 0x%016" PRIx64, streamFormat())});
}

std::string AVB17221AEMStreamFormat::description() const {
  return detail::describe(*this, formatted(" Full Format 0x%016" PRIx64, streamFormat()));
}

std::uint32_t AVB17221AEMStreamFormat::hash() const {
  const std::uint64_t word = streamFormat();
  // Joins the low half with the inverted high half: 0x00a0020840000800 gives 0x40000800 |
  // 0xff5ffdf7 = 0xff5ffdf7. The class must stay out of it, because isEqual ignores the class and
  // equal objects need equal hashes.
  return static_cast<std::uint32_t>(word | ~word >> 32);
}

bool AVB17221AEMStreamFormat::isEqual(const AVB17221AEMObject& other) const {
  const auto* format = dynamic_cast<const AVB17221AEMStreamFormat*>(&other);
  // Testing for the same object first keeps a format equal to itself even when another thread
  // changes the word between the two loads.
  return format && (format == this || format->streamFormat() == streamFormat());
}

// Repeated here because copyOf is handed the static type of *this; the inherited version would
// pass the base type.
std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMVendorStreamFormat::copy() const { return detail::copyOf(*this); }

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEMStandardStreamFormat::copy() const { return detail::copyOf(*this); }

}  // namespace kelvane
