/*
 * Carries a sensor format to and from property lists and XML, and prints it for debugging. The 64
 * bits travel as one number, so nothing here depends on which layout they follow.
 */
#include "kelvane/model/formats/sensor_format.h"

#include "kelvane/model/core/keys.h"
#include "kelvane/model/formats/internal/word_forms.h"

namespace kelvane {

bool AVB17221AEMSensorFormat::updateWithPlistEntry(const Plist& entry) {
  // With an entry that is no number the current word is stored back, so only the result shows the
  // failure.
  setWord(entry.numberOr(word()));
  return entry.isNumber();
}

Plist AVB17221AEMSensorFormat::plistRepresentation() const { return word(); }

bool AVB17221AEMSensorFormat::updateWithXML(const XMLElement& element) {
  const auto scanned =
      detail::scanElement<Word>(element, AVB17221AEMModelSensorFormatKey, AVB17221AEMDescriptorCurrentSensorFormatKey);
  if (scanned) setWord(*scanned);
  return true;
}

XMLElement AVB17221AEMSensorFormat::xmlRepresentation() const {
  return detail::hexElement(AVB17221AEMModelSensorFormatKey, word());
}

std::string AVB17221AEMSensorFormat::debugLogStringWithIndentation(std::string_view indentation) const {
  return detail::debugText(indentation, "Sensor Format", {formatted("Full Format: 0x%016" PRIx64, word())});
}

}  // namespace kelvane
