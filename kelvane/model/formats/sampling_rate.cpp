/*
 * Converts sampling rates between a pull with a base frequency, IIDC frame-rate codes, a frequency
 * in hertz, and their property-list, XML and text forms. One table of code runs serves both
 * directions of the code conversion, so the two stay inverse to each other. A range holds two
 * optional rates and hands its serial work to them. For hashing, comparison and description, an
 * absent limit counts as a zero rate.
 */
#include "kelvane/model/formats/sampling_rate.h"

#include <algorithm>
#include <array>

#include "kelvane/model/core/keys.h"
#include "kelvane/model/formats/internal/word_forms.h"
#include "kelvane/platform/internal/immortal.h"

namespace kelvane {
namespace {

using Rate = AVB17221AEMSamplingRate;
using Limit = AVB17221AEMSamplingRateRange::Limit;

/// Consecutive IIDC frame-rate codes that share a pull.
struct IIDCRateRun {
  // The code of a rate is this plus the position of its base frequency in `baseFrequencies`, so
  // the order of those lists is part of the encoding.
  std::uint8_t firstCode;
  std::uint8_t pull;
  std::span<const std::uint32_t> baseFrequencies;
};

constexpr std::uint32_t kEighthBases[] = {15, 30, 60};
constexpr std::uint32_t kStandardBases[] = {15, 30, 60, 120, 240};
constexpr std::uint32_t kExtendedBases[] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 16, 20, 24, 25, 32, 40, 50, 100, 150, 200};
constexpr std::uint32_t kPulledBases[] = {15, 24, 25, 30, 50, 60, 120, 240};

// The runs must not overlap. Two of them have no pull, but their lists share no base frequency, so
// a rate has at most one code. The 19 extended rates take codes 128 to 146, and the next run
// starts at 147.
constexpr IIDCRateRun kIIDCRates[] = {
    {0, Rate::kPullEighth, kEighthBases},  //
    {3, Rate::kPullNone, kStandardBases},     {128, Rate::kPullNone, kExtendedBases},
    {147, Rate::kPullPALDown, kPulledBases},  {155, Rate::kPullPALUp, kPulledBases},
    {163, Rate::kPullNTSCDown, kPulledBases}, {171, Rate::kPullNTSCUp, kPulledBases},
};

constexpr std::uint32_t kSupportedAudioRates[] = {48000, 96000, 192000};
constexpr std::uint32_t kFastestSupportedFrameRate = 30;

Rate rateForCode(std::uint8_t code) {
  Rate rate;
  rate.setIidcVideoFrameRate(code);
  return rate;
}

template <std::uint8_t... Codes>
std::span<const Rate> sharedRates() {
  // Built once for each list of codes and kept, so the returned span stays valid after the call.
  static const Immortal<std::array<Rate, sizeof...(Codes)>> rates(std::array{rateForCode(Codes)...});
  return *rates;
}

std::string summary(const Rate& rate) {
  return formatted("pull %hhx base frequency %u frequency %f", rate.pull(), rate.baseFrequency(), rate.frequency());
}

Rate orZero(const Limit& limit) { return limit.value_or(Rate()); }

}  // namespace

std::span<const Rate> AVB17221AEMSamplingRate::IIDCStandardFrameRates() {
  // From fastest to slowest: 240, 120, 60, 50, 30, 25, 24, 15, 12, 10 and 7.5, the last being 60
  // with the eighth pull.
  return sharedRates<7, 6, 5, 143, 4, 140, 139, 3, 136, 135, 2>();
}

std::span<const Rate> AVB17221AEMSamplingRate::IIDCNTSCDownFrameRates() {
  // Bases 240, 120, 60, 50, 30, 25, 24 and 15, again in falling order, each divided by 1.001.
  return sharedRates<170, 169, 168, 167, 166, 165, 164, 163>();
}

double AVB17221AEMSamplingRate::frequency() const {
  // A `double` from the start, so that no division below truncates: 60 / 8 gives 7.5, and 30 /
  // 1.001 about 29.97.
  const double base = baseFrequency();
  switch (pull()) {
    case kPullNTSCDown:
      return base / 1.001;
    case kPullNTSCUp:
      return base * 1.001;
    case kPullPALDown:
      return base * 24 / 25;
    case kPullPALUp:
      return base * 25 / 24;
    case kPullEighth:
      return base / 8;
    default:
      return base;
  }
}

std::uint8_t AVB17221AEMSamplingRate::iidcVideoFrameRate() const {
  for (const auto& [firstCode, runPull, bases] : kIIDCRates) {
    // A miss within a run with the right pull does not end the search, since another run may share
    // the pull. 25 without a pull is not in the standard run but is found at index 12 of the
    // extended one, giving 128 + 12 = 140.
    if (runPull != pull()) continue;
    const auto found = std::ranges::find(bases, baseFrequency());
    if (found != bases.end()) return static_cast<std::uint8_t>(firstCode + (found - bases.begin()));
  }
  return kIIDCCustomFrameRate;
}

// The custom code clears the rate to zero. A code that is neither custom nor in a run leaves the
// rate as it was.
void AVB17221AEMSamplingRate::setIidcVideoFrameRate(std::uint8_t code) {
  if (code == kIIDCCustomFrameRate) setWord(0);
  for (const auto& [firstCode, runPull, bases] : kIIDCRates) {
    if (code >= firstCode && code < firstCode + bases.size()) *this = Rate(runPull, bases[code - firstCode]);
  }
}

bool AVB17221AEMSamplingRate::isSupportedAudioSamplingRate() const {
  // Compares the whole word, so 48000 with any pull bits set does not count.
  return std::ranges::count(kSupportedAudioRates, word()) != 0;
}

bool AVB17221AEMSamplingRate::isSupportedVideoSamplingRate() const {
  // The limit applies to the base frequency before the pull, so 30 pulled up to 30.03 passes. The
  // eighth pull is exempt because even its largest base, 60, gives only 7.5.
  return iidcVideoFrameRate() != kIIDCCustomFrameRate &&
         (pull() == kPullEighth || baseFrequency() <= kFastestSupportedFrameRate);
}

bool AVB17221AEMSamplingRate::updateWithPlistEntry(const Plist& entry) {
  if (!entry.isDictionary()) return false;
  // No current value is passed as a fallback, so unlike in `updateWithXML` a missing key does not
  // preserve the old field.
  setPull(entry[AVB17221AEMSamplingRatePullKey].numberOr<std::uint8_t>());
  setBaseFrequency(entry[AVB17221AEMSamplingRateBaseFrequencyKey].numberOr<std::uint32_t>());
  return true;
}

Plist AVB17221AEMSamplingRate::plistRepresentation() const {
  Plist::Dictionary entries;
  entries.reserve(2);
  entries.emplace(AVB17221AEMSamplingRatePullKey, pull());
  entries.emplace(AVB17221AEMSamplingRateBaseFrequencyKey, baseFrequency());
  return entries;
}

bool AVB17221AEMSamplingRate::updateWithXML(const XMLElement& element) {
  // The current value is the fallback, so a child that is missing or does not scan leaves its
  // field alone.
  setPull(detail::scanChild(element, AVB17221AEMSamplingRatePullKey, pull()));
  setBaseFrequency(detail::scanChild(element, AVB17221AEMSamplingRateBaseFrequencyKey, baseFrequency()));
  return true;
}

XMLElement AVB17221AEMSamplingRate::xmlRepresentation() const {
  return {AVB17221AEMModelSamplingRateKey,
          {detail::hexElement(AVB17221AEMSamplingRatePullKey, pull()),
           detail::hexElement(AVB17221AEMSamplingRateBaseFrequencyKey, baseFrequency())}};
}

std::string AVB17221AEMSamplingRate::debugLogStringWithIndentation(std::string_view indentation) const {
  return detail::debugText(indentation, "Sample Rate",
                           {formatted("Pull: 0x%1hhx", pull()), formatted("Base Frequency: 0x%08x", baseFrequency())});
}

std::string AVB17221AEMSamplingRate::description() const { return detail::describe(*this, ": " + summary(*this)); }

bool AVB17221AEMSamplingRateRange::updateWithPlistEntry(const Plist& entry) {
  if (!entry.isDictionary()) return false;
  // `emplace` starts each limit from a zero rate and the inner result is ignored, so a limit whose
  // entry is not a dictionary ends up as zero, not absent.
  minimum_.emplace().updateWithPlistEntry(entry[AVB17221AEMSamplingRateRangeMinimum]);
  maximum_.emplace().updateWithPlistEntry(entry[AVB17221AEMSamplingRateRangeMaximum]);
  return true;
}

Plist AVB17221AEMSamplingRateRange::plistRepresentation() const {
  Plist entry = Plist::Dictionary();
  if (minimum_) entry.set(AVB17221AEMSamplingRateRangeMinimum, minimum_->plistRepresentation());
  if (maximum_) entry.set(AVB17221AEMSamplingRateRangeMaximum, maximum_->plistRepresentation());
  return entry;
}

bool AVB17221AEMSamplingRateRange::updateWithXML(const XMLElement& element) {
  // A limit that the element does not name keeps its value, and the last of several with the same
  // name wins. A named one is rebuilt from zero, so no field of the old rate survives.
  for (const XMLElement& child : element.children) {
    const XMLElement* rate = child.child(AVB17221AEMModelSamplingRateKey);
    if (!rate) continue;
    if (child.name == AVB17221AEMSamplingRateRangeMinimum) minimum_.emplace().updateWithXML(*rate);
    if (child.name == AVB17221AEMSamplingRateRangeMaximum) maximum_.emplace().updateWithXML(*rate);
  }
  return true;
}

XMLElement AVB17221AEMSamplingRateRange::xmlRepresentation() const {
  XMLElement element(AVB17221AEMModelSamplingRateRangeKey);
  // The rate is nested inside the limit's element, which is where `updateWithXML` looks for it.
  if (minimum_) element.add(AVB17221AEMSamplingRateRangeMinimum).add(minimum_->xmlRepresentation());
  if (maximum_) element.add(AVB17221AEMSamplingRateRangeMaximum).add(maximum_->xmlRepresentation());
  return element;
}

std::string AVB17221AEMSamplingRateRange::debugLogStringWithIndentation(std::string_view indentation) const {
  const auto section = [deeper = indented(indentation)](std::string_view heading, const Limit& limit) {
    // An absent limit still prints its heading, with nothing under it.
    return detail::debugText(deeper, heading) + (limit ? limit->debugLogStringWithIndentation(deeper) : "");
  };
  return detail::debugText(indentation, "Sampling Rate Range") + section("Minimum Rate", minimum_) +
         section("Maximum Rate", maximum_);
}

std::string AVB17221AEMSamplingRateRange::description() const {
  return detail::describe(*this,
                          ": <minimum " + summary(orZero(minimum_)) + "> <maximum " + summary(orZero(maximum_)) + ">");
}

std::uint32_t AVB17221AEMSamplingRateRange::hash() const {
  // Keeps the low 16 bits of each word: 48000 to 96000 gives 0x7700bb80. Absent limits must be
  // read as zero here because `isEqual` does so, and equal ranges need equal hashes.
  return orZero(maximum_).word() << 16 | static_cast<std::uint16_t>(orZero(minimum_).word());
}

bool AVB17221AEMSamplingRateRange::isEqual(const AVB17221AEMObject& other) const {
  const auto* range = dynamic_cast<const AVB17221AEMSamplingRateRange*>(&other);
  return range && orZero(minimum_) == orZero(range->minimum_) && orZero(maximum_) == orZero(range->maximum_);
}

}  // namespace kelvane
