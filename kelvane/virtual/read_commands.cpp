// Reading the model: READ_DESCRIPTOR, and address access to its memory objects.

#include <vector>

#include "kelvane/model/core/memory_object.h"
#include "kelvane/virtual/internal/aem_handling.h"

namespace kelvane {
namespace {

using TLV = AVB17221AECPAddressAccessTLV;

// Without a sum, which a peer could make wrap.
bool fitsWithin(std::uint64_t offset, std::uint64_t count, std::uint64_t size) {
  // The first test keeps `size - offset` from going below zero. With offset 8, size 16 and a count
  // of 2^64 - 1, a sum would wrap to 7 and pass; here the count is compared with 8 and fails.
  return offset <= size && count <= size - offset;
}

// A count of 0 is treated as 1, so the address just past the end is not held: with start 100 and
// length 16, address 116 leaves no room for a byte. Testing `address >= start` first keeps the
// subtraction from wrapping.
bool holds(const AVB17221AEMMemoryObject& object, std::uint64_t address, std::uint64_t count) {
  const std::uint64_t start = object.startAddress();
  return address >= start && fitsWithin(address - start, std::max<std::uint64_t>(count, 1), object.length());
}

// The first memory object of the current configuration that holds the address, and `count` bytes from there.
std::shared_ptr<AVB17221AEMMemoryObject> memoryAt(const AVB17221AEMEntity& model, std::uint64_t address,
                                                  std::uint64_t count) {
  const auto configuration = model.currentConfigurationObject();
  if (!configuration) return nullptr;
  for (const auto& object : configuration->memoryObjects()) {
    if (holds(*object, address, count)) return object;
  }
  return nullptr;
}

}  // namespace

aem::Response AVBVirtualEntity::handleReadDescriptorCommand(const Command& command) {
  return aem::withPayload<aem::ReadDescriptor>(*this, command, aem::Permission::NotNeeded, [&](const auto& request) {
    const auto [type, index] = request.target;
    // Looks in the configuration that the request names, which need not be the current one.
    const auto object = entityModel_->objectOfType(type, index, request.configurationIndex);
    if (!object) return aem::respond(command, AECPStatus::NoSuchDescriptor, request);
    return aem::respond(command, AECPStatus::Success,
                        aem::Descriptor{request.configurationIndex, object->descriptorData()});
  });
}

// Works in two passes, so no TLV is processed unless every one is supported. If one is not, the
// answer still carries the TLVs copied from the command.
AVB17221AECPAddressAccessMessage AVBVirtualEntity::accessAddresses(const AVB17221AECPAddressAccessMessage& command) {
  auto response = command;
  response.setMessageType(AECPMessageType::AddressAccessResponse);
  response.setStatus(AECPStatus::Success);
  for (const TLV& tlv : command.tlvs()) {
    if (!supportsAddressAccessTLV(tlv)) response.setStatus(AECPStatus::TLVInvalid);
  }
  if (response.status() != AECPStatus::Success) return response;

  std::vector<TLV> answers;
  for (const TLV& tlv : command.tlvs()) {
    std::optional<TLV> answer;
    const AECPStatus status = processAddressAccessTLV(tlv, answer);
    if (answer) answers.push_back(std::move(*answer));
    // The first failure decides the status, but later TLVs are still processed and their answers
    // included.
    if (response.status() == AECPStatus::Success) response.setStatus(status);
  }
  response.setTlvs(std::move(answers));
  return response;
}

bool AVBVirtualEntity::supportsAddressAccessTLV(const TLV& tlv) {
  // Finds the object by address alone; the next line tests whether the full length fits in it.
  const auto object = tlv.mode() == AddressAccessMode::Read ? memoryAt(*entityModel_, tlv.address(), 0) : nullptr;
  return object && holds(*object, tlv.address(), tlv.memoryData().size());
}

AECPStatus AVBVirtualEntity::processAddressAccessTLV(const TLV& tlv, std::optional<TLV>& responseTLV) {
  // Starts as a copy of the command's TLV, so a failure below echoes it back.
  responseTLV = tlv;
  const std::size_t count = tlv.memoryData().size();
  // A memory object of another class makes the cast null, and is then refused like one without
  // data.
  const auto object =
      std::dynamic_pointer_cast<AVB17221AEMMemoryObjectData>(memoryAt(*entityModel_, tlv.address(), count));
  const auto data = object ? object->data() : nullptr;
  if (tlv.mode() != AddressAccessMode::Read || !data) return AECPStatus::AddressAccessUnsupported;

  // The bytes may be fewer than the descriptor promises.
  const std::uint64_t offset = tlv.address() - object->startAddress();
  // The lookup checked the length in the descriptor, this checks the bytes present. If 1024 are
  // promised and 512 present, 16 bytes at offset 600 are refused here; `subspan` relies on it.
  if (!fitsWithin(offset, count, data->size())) return AECPStatus::AddressAccessUnsupported;
  responseTLV->setMemoryData(toBytes(ByteView(*data).subspan(offset, count)));
  return AECPStatus::Success;
}

}  // namespace kelvane
