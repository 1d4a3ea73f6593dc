/*
 * Works out payload sizes and listener-to-talker compatibility for the IEC 61883 formats. Sizes
 * come from a table indexed by the sampling frequency code, multiplied by the data block size.
 * Compatibility is tested in stages: an exact match first, then agreement in all but the block
 * size, then whether differing sizes or label counts can be settled. The AM824 class builds on the
 * base class's tests and can also produce the settled format.
 */
#include "kelvane/model/formats/iec61883_stream_format.h"

#include <algorithm>
#include <iterator>

#include "kelvane/model/formats/internal/word_forms.h"

namespace kelvane {
namespace {

using AM824 = AVB17221AEM618836AM824StreamFormat;

/// A sampling frequency, and the most data blocks that one PDU holds in each mode.
struct Frequency {
  // 0 in the last row, which stands for no frequency.
  std::uint32_t hertz;
  std::uint32_t blocking;
  std::uint32_t synchronous;
  std::uint32_t asynchronous;
};

// By sampling frequency code.
constexpr Frequency kFrequencies[] = {
    {32000, 8, 6, 7},    {44100, 8, 6, 7},     {48000, 8, 6, 7},     {88200, 16, 12, 13},
    {96000, 16, 12, 13}, {176400, 32, 24, 25}, {192000, 32, 24, 25}, {0, 0, 0, 0},
};

constexpr std::uint32_t kSlotSize = 4;
// Limits the data blocks alone; `maximumPDUSize` adds the headers separately.
constexpr std::uint32_t kLargestPayload = 1464;

// Gives 0 when the mode is off, so that `isSupportedAudioFormat` can take the larger of both modes
// without asking which are set. The code has three bits and the table eight rows, so the index
// stays in range. At 48 kHz with a `dbs` of 8 this is 8 * 8 * 4 = 256 bytes.
std::uint32_t blockingPayload(const AVB17221AEM618836StreamFormat& format) {
  return format.isBlockingMode() ? kFrequencies[format.fdfSfc()].blocking * format.dbs() * kSlotSize : 0;
}

std::uint32_t nonblockingPayload(const AVB17221AEM618836StreamFormat& format) {
  if (!format.isNonblockingMode()) return 0;
  const Frequency& frequency = kFrequencies[format.fdfSfc()];
  // An asynchronous clock may need one block more per PDU: at 48 kHz, 7 instead of 6.
  return (format.isSynchronousClock() ? frequency.synchronous : frequency.asynchronous) * format.dbs() * kSlotSize;
}

// Getter and setter pairs that let the test and the settling walk the same counts. A new count
// needs a row here, a place in `labelCount` and its mask in `isCompatibleAsListenerForFormat`.
constexpr struct {
  std::uint8_t (AM824::*get)() const;
  void (AM824::*set)(std::uint8_t);
} kLabelCounts[] = {
    {&AM824::iec60958Cnt, &AM824::setIec60958Cnt},
    {&AM824::mblaCnt, &AM824::setMblaCnt},
    {&AM824::midiCnt, &AM824::setMidiCnt},
    {&AM824::smpteCnt, &AM824::setSmpteCnt},
};

}  // namespace

// Each class overrides `copy` because `copyOf` builds the static type of its argument; an
// inherited override would return an object of the base class.
std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEM61883StreamFormat::copy() const { return detail::copyOf(*this); }

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEM618834StreamFormat::copy() const { return detail::copyOf(*this); }

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEM618836StreamFormat::copy() const { return detail::copyOf(*this); }

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEM618836AM824StreamFormat::copy() const {
  return detail::copyOf(*this);
}

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEM618836FloatStreamFormat::copy() const {
  return detail::copyOf(*this);
}

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEM61883632BitStreamFormat::copy() const {
  return detail::copyOf(*this);
}

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEM618837StreamFormat::copy() const { return detail::copyOf(*this); }

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEM618838StreamFormat::copy() const { return detail::copyOf(*this); }

bool AVB17221AEM618836StreamFormat::isSupportedAudioFormat() const {
  const std::uint8_t event = fdfEvt();
  const auto rate = samplingRate();
  // The rate is tested before it is dereferenced, as it is empty for `kSfcNone`. At 192 kHz in
  // blocking mode a `dbs` of 11 takes 32 * 11 * 4 = 1408 bytes and fits, while 12 takes 1536 and
  // does not.
  return (event == kEventAM824 || event == kEventFloat || event == kEvent32Bit) && rate &&
         rate->isSupportedAudioSamplingRate() && dbs() != 0 &&
         std::max(blockingPayload(*this), nonblockingPayload(*this)) <= kLargestPayload;
}

std::optional<AVB17221AEMSamplingRate> AVB17221AEM618836StreamFormat::samplingRate() const {
  const std::uint8_t code = fdfSfc();
  if (code == kSfcNone) return std::nullopt;
  return AVB17221AEMSamplingRate(kFrequencies[code].hertz);
}

void AVB17221AEM618836StreamFormat::setSamplingRate(const AVB17221AEMSamplingRate& rate) {
  // The search stops before the last row and returns that row's address if nothing matches, so the
  // index becomes `kSfcNone` without a special case. 96000 is found at index 4.
  const auto* found = std::ranges::find(kFrequencies, &kFrequencies[kSfcNone], rate.baseFrequency(), &Frequency::hertz);
  setFdfSfc(static_cast<std::uint8_t>(found - kFrequencies));
}

std::uint32_t AVB17221AEM618836StreamFormat::maximumPayloadSize() const {
  return isBlockingMode() ? blockingPayload(*this) : nonblockingPayload(*this);
}

const AVB17221AEM618836StreamFormat* AVB17221AEM618836StreamFormat::alikeButForDbs(
    const AVB17221AEMStreamFormat& talker) const {
  const auto* other = dynamic_cast<const AVB17221AEM618836StreamFormat*>(&talker);
  // The clock test is one-sided: a listener with an asynchronous clock accepts either kind of
  // talker. The up-to flag is left out of the mask, so a difference there does not matter.
  const bool alike = other &&
                     agreesWith(talker, FdfEvt::kMask | FdfSfc::kMask | Blocking::kMask | Nonblocking::kMask) &&
                     (!isSynchronousClock() || other->isSynchronousClock());
  return alike ? other : nullptr;
}

bool AVB17221AEM618836StreamFormat::isCompatibleAsListenerForFormat(const AVB17221AEMStreamFormat& talker) const {
  return isCompatibleWithFormat(talker) || (alikeButForDbs(talker) && agreesWith(talker, Dbs::kMask));
}

bool AVB17221AEM618836StreamFormat::isPotentiallyCompatibleAsListenerForFormat(
    const AVB17221AEMStreamFormat& talker) const {
  if (isCompatibleAsListenerForFormat(talker)) return true;
  const auto* other = alikeButForDbs(talker);
  return other && canSettle(dbs(), upTo(), other->dbs(), other->upTo());
}

bool AVB17221AEM618836AM824StreamFormat::isSupportedAudioFormat() const {
  // The sum is an `unsigned`, so large counts cannot wrap round to a matching `dbs`. Eight audio
  // slots and one MIDI slot need a `dbs` of 9.
  return dbs() == labelCount() && mblaCnt() != 0 && AVB17221AEM618836StreamFormat::isSupportedAudioFormat();
}

// An equal word is compatible whatever the talker's class; only a word that differs needs an AM824 talker.
bool AVB17221AEM618836AM824StreamFormat::isCompatibleAsListenerForFormat(const AVB17221AEMStreamFormat& talker) const {
  return isCompatibleWithFormat(talker) ||
         (AVB17221AEM618836StreamFormat::isCompatibleAsListenerForFormat(talker) &&
          dynamic_cast<const AM824*>(&talker) &&
          agreesWith(talker, IEC60958Count::kMask | MBLACount::kMask | MIDICount::kMask | SMPTECount::kMask));
}

bool AVB17221AEM618836AM824StreamFormat::isPotentiallyCompatibleAsListenerForFormat(
    const AVB17221AEMStreamFormat& talker) const {
  // The base class settles only `dbs` and does not look at the counts. The exact test it starts
  // with is virtual, so it runs this class's stricter version.
  if (AVB17221AEM618836StreamFormat::isPotentiallyCompatibleAsListenerForFormat(talker)) return true;
  const auto* other = dynamic_cast<const AM824*>(&talker);
  return other && std::ranges::all_of(kLabelCounts, [&](const auto& count) {
           return canSettle((this->*count.get)(), upTo(), (other->*count.get)(), other->upTo());
         });
}

std::shared_ptr<AVB17221AEMStreamFormat> AVB17221AEM618836AM824StreamFormat::streamFormatCompatibleWithTalkerFormat(
    const AVB17221AEMStreamFormat& talker) const {
  if (isCompatibleAsListenerForFormat(talker)) return copy();
  if (!isPotentiallyCompatibleAsListenerForFormat(talker)) return nullptr;

  const AM824 offered(talker.streamFormat());  // The talker may be of any IEC 61883-6 class.
  AM824 settled(*this);
  // With 8 audio and 1 MIDI slots here and 6 and 1 offered, the counts become 6 and 1. If the
  // `dbs` values are 9 and 7, the result is 7, which the 7 labels just fill; a smaller `dbs` would
  // be raised to 7.
  for (const auto& [get, set] : kLabelCounts) (settled.*set)(std::min((this->*get)(), (offered.*get)()));
  const unsigned smallerDbs = std::min(dbs(), offered.dbs());
  settled.setDbs(static_cast<std::uint8_t>(std::max(smallerDbs, settled.labelCount())));

  // `copy` returns a pointer to the general base, which is why the fields are settled in an AM824
  // value first and moved over as one word.
  auto result = copy();
  result->setStreamFormat(settled.streamFormat());
  return result;
}

}  // namespace kelvane
