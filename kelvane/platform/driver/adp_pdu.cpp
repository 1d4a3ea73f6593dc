#include "kelvane/platform/driver/adp_pdu.h"

#include <algorithm>

#include "kelvane/platform/bits.h"

namespace kelvane::driver {
namespace {

// The first quadlet.
using Subtype = BitField<std::uint8_t, 31, 24>;
using Version = BitField<std::uint8_t, 22, 20>;
using MessageType = BitField<ADPMessageType, 19, 16>;
using ValidTime = BitField<std::uint8_t, 15, 11>;
using ControlDataLength = BitField<std::uint16_t, 10, 0>;

constexpr std::uint16_t kControlDataLength = 56;
constexpr std::size_t kHeaderSize = ADPPDU::kSize - kControlDataLength;
constexpr std::uint8_t kSecondsPerValidTimeUnit = 2;
constexpr std::uint8_t kLongestTimeToLive = 62;

// Visits what follows the first quadlet, in wire order.
template <class Entity, class Visit>
void forEachField(Entity& entity, Visit visit) {
  std::uint8_t reserved8 = 0;
  std::uint16_t reserved16 = 0;
  std::uint32_t reserved32 = 0;
  [&](auto&... fields) { (visit(fields), ...); }(
      entity.entityID, entity.entityModelID, entity.entityCapabilities, entity.talkerStreamSources,
      entity.talkerCapabilities, entity.listenerStreamSinks, entity.listenerCapabilities, entity.controllerCapabilities,
      entity.availableIndex, entity.gPTPGrandmasterID, entity.gPTPDomainNumber, reserved8, reserved16,
      entity.identifyControlIndex, entity.interfaceIndex, entity.associationID, reserved32);
}

}  // namespace

std::uint8_t representableTimeToLive(std::uint64_t seconds) {
  const auto bounded = std::clamp<std::uint64_t>(seconds, kSecondsPerValidTimeUnit, kLongestTimeToLive);
  return static_cast<std::uint8_t>(bounded + bounded % kSecondsPerValidTimeUnit);
}

std::array<std::uint8_t, ADPPDU::kSize> ADPPDU::encode() const {
  std::uint32_t header = Subtype::with(std::uint32_t{0}, kSubtype);
  header = MessageType::with(header, messageType);
  header = ValidTime::with(header, advertisement.timeToLive / kSecondsPerValidTimeUnit);
  header = ControlDataLength::with(header, kControlDataLength);

  std::array<std::uint8_t, kSize> bytes{};
  ByteWriter writer(bytes);
  writer.u32(header);
  forEachField(advertisement, [&](auto field) { writer.write(field); });
  return bytes;
}

std::optional<ADPPDU> ADPPDU::decode(ByteView bytes) {
  ByteReader reader(bytes);
  const std::uint32_t header = reader.u32();
  ADPPDU pdu{.messageType = MessageType::of(header)};
  pdu.advertisement.timeToLive = ValidTime::of(header) * kSecondsPerValidTimeUnit;
  forEachField(pdu.advertisement, [&]<class T>(T& field) { field = reader.read<T>(); });

  // A later edition of the standard may append fields.
  const std::size_t length = ControlDataLength::of(header);
  const bool whole = reader.ok() && length >= kControlDataLength && kHeaderSize + length <= bytes.size();
  const bool known =
      Subtype::of(header) == kSubtype && Version::of(header) == 0 && pdu.messageType <= ADPMessageType::EntityDiscover;
  return whole && known ? std::optional(pdu) : std::nullopt;
}

}  // namespace kelvane::driver
