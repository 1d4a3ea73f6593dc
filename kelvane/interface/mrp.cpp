/*
 * Carries a protocol's declarations to the driver and the driver's events back. `declare` and
 * `withdraw` turn the derived class's numbers into calls, while the callback set up in `didOpen`
 * sorts incoming events and hands their words to the derived class. Apart from that path, the
 * attribute lists are read from the service's properties and formatted for diagnostics.
 */
#include "kelvane/interface/mrp.h"

#include "kelvane/platform/log.h"

namespace kelvane {
namespace {

using namespace abi::mrp;

constexpr const char* kRegistrarStates[] = {"In", "Leaving", "Empty"};
constexpr const char* kApplicantStates[] = {
    "Very Anxious Observer", "Very Anxious Passive", "Very Anxious New", "Anxious New",
    "Anxious Active",        "Quiet Active",         "Leaving Active",   "Anxious Observer",
    "Quiet Observer",        "Anxious Passive",      "Quiet Passive",    "Leaving Observer",
};

// Taken by value so that the array can be moved out. A property that is not an array gives
// nothing, which callers can tell from an empty list.
std::optional<Plist::Array> arrayOf(Plist value) {
  return value.isArray() ? std::optional(std::move(*value.array())) : std::nullopt;
}

// The first row heads the attribute and the others are indented below it. A missing number shows as 0.
std::string describeAttribute(const Plist& attribute, std::string indent, std::span<const DiagnosticText::Row> rows) {
  std::string text;
  for (const DiagnosticText::Row& row : rows) {
    text += indent + row.label + ": " + row.style(attribute[row.key]);
    // Only the first row matches this address, so the indent grows once and the two state lines
    // share the deeper level.
    if (&row == rows.data()) indent += "    ";
  }
  return text + indent + "Registrar State: " + DiagnosticText::named(attribute[kRegistrarStateKey], kRegistrarStates) +
         indent + "Applicant State: " + DiagnosticText::named(attribute[kApplicantStateKey], kApplicantStates);
}

}  // namespace

// True says that the call succeeded. The attributes themselves are reported as events, through
// `callbackWithArgs`.
bool AVBMRP::sendPreregisteredAttributes() { return call(Selector::SendPreregistered).has_value(); }

std::optional<Plist::Array> AVBMRP::localAttributes() const { return arrayOf(property(kLocalAttributesKey)); }

std::optional<Plist::Array> AVBMRP::remoteAttributes() const { return arrayOf(property(kRemoteAttributesKey)); }

std::string AVBMRP::diagnosticDescriptionForService(const ServiceHandle& service, std::string_view indent) {
  return DiagnosticText(service, indent).text();
}

// The order of `inputs` is the argument order of the driver's call and is up to the derived class:
// a listener passes one number, a talker eight.
bool AVBMRP::declare(std::initializer_list<std::uint64_t> inputs) {
  return call(Selector::Register, inputs).has_value();
}

bool AVBMRP::withdraw(std::uint64_t id) { return call(Selector::Deregister, {id}).has_value(); }

bool AVBMRP::didOpen() {
  // The lambda holds a plain `this`, which does not keep the object alive, so the callback must
  // not run after its destruction.
  return registerCallback(Selector::RegisterCallback, [this](Scalars arguments) { callbackWithArgs(arguments); });
}

void AVBMRP::callbackWithArgs(Scalars arguments) {
  // Guards the event word alone. The handlers check for the further words that they read.
  if (arguments.empty()) return;
  const CallbackWords words(arguments);
  switch (words.get<Event>(kEventWord)) {
    case Event::Registered:
      return didRegister(words);
    case Event::Deregistered:
      return didDeregister(words);
  }
  // Both cases return, so this is reached just for an event value that is neither of them.
  logStandardOutput("%s unknown callback: 0x%08x\n", protocolName(), words.get(kEventWord));
}

std::string describeMRPAttributes(DiagnosticText text, std::initializer_list<DiagnosticText::Row> rows) {
  const auto list = [&](const Plist& attributes) {
    std::string lines = "\n";
    for (const Plist& attribute : attributes.elements()) {
      lines += describeAttribute(attribute, text.indent() + "        ", rows);
    }
    return lines;
  };
  text.value("Local Attributes", text.service().property(kLocalAttributesKey), list);
  text.value("Remote Attributes", text.service().property(kRemoteAttributesKey), list);
  return text.text();
}

}  // namespace kelvane
