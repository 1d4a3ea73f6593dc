#include <algorithm>
#include <limits>

#include "kelvane/controller/avdecc_entity.h"
#include "kelvane/controller/completion.h"
#include "kelvane/interface/gptp_port.h"
#include "kelvane/model/core/memory_object.h"
#include "kelvane/model/topology/avb_interface.h"
#include "kelvane/platform/log.h"
#include "kelvane/protocol/aecp_interface.h"
#include "kelvane/protocol/aem_payloads.h"

namespace kelvane {
namespace {

using AddressAccess = AVB17221AECPAddressAccessMessage;

// A READ_DESCRIPTOR response has the configuration index and a reserved word before its descriptor.
constexpr std::size_t kDescriptorOffset = 4;

// In CONFIGURATION: where the number of descriptor counts and their offset are, and where the counts begin.
constexpr std::uint16_t kCountsHeaderOffset = 70;
constexpr std::uint16_t kCountsOffset = 74;

constexpr std::uint16_t kAVBInterfaceLength = 98;

// Why a response is not the block that was asked for, if it is not.
std::optional<Error> faultOfChunk(const std::optional<Error>& error, const AddressAccess& response,
                                  std::uint64_t address, std::size_t length) {
  if (!wasAnswered(error)) return error;
  if (response.status() != AECPStatus::Success) return Error(AVBErrorDomain, std::to_underlying(response.status()));
  const auto& tlvs = response.tlvs();
  if (tlvs.size() == 1 && tlvs[0].address() == address && tlvs[0].memoryData().size() == length) return std::nullopt;
  return Error(KSReturn::Error);
}

}  // namespace

// Memory

void AVBAVDECCEntity::readMemoryObject(const AVB17221AEMMemoryObject& object, MemoryHandler completion) {
  addressAccessReadAtAddress(object.startAddress(), object.length(), nullptr, std::move(completion));
}

void AVBAVDECCEntity::addressAccessReadAtAddress(std::uint64_t address, std::uint64_t length,
                                                 std::shared_ptr<Bytes> data, MemoryHandler completion) {
  if (!completion) completion = [](const auto&, const auto&) {};
  if (length > 0 && length - 1 > std::numeric_limits<std::uint64_t>::max() - address) {
    return failLater(KSReturn::BadArgument, std::move(completion));
  }
  readChunk(address, length, data ? std::move(data) : std::make_shared<Bytes>(), std::move(completion));
}

void AVBAVDECCEntity::readChunk(std::uint64_t address, std::uint64_t length, std::shared_ptr<Bytes> data,
                                MemoryHandler completion) {
  const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(length, kMaximumMemoryChunk));
  auto command = std::make_unique<AddressAccess>(AddressAccess::commandMessage());
  command->setTlvs({{AddressAccessMode::Read, address, Bytes(size)}});

  const auto received = [=, self = sharedSelf(this)](const std::optional<Error>& error, const AddressAccess& response) {
    if (const auto fault = faultOfChunk(error, response, address, size)) return completion(fault, nullptr);
    const Bytes& chunk = response.tlvs().front().memoryData();
    data->insert(data->end(), chunk.begin(), chunk.end());
    if (size == length) return completion(error, data);
    self->readChunk(address + size, length - size, data, completion);
  };
  if (!sendAddressed(std::nullopt, std::move(command), forAnyKind<AddressAccess>(received))) {
    failLater(KSReturn::Error, std::move(completion));
  }
}

void AVBAVDECCEntity::failLater(KSReturn reason, MemoryHandler completion) {
  Queue::global().async([reason, completion = std::move(completion)] { completion(Error(reason), nullptr); });
}

// Descriptors

void AVBAVDECCEntity::directReadDescriptorOfType(DescriptorType type, std::uint16_t index, std::uint16_t configuration,
                                                 const Handler& handler) {
  readDirectly(type, index, configuration, handler, __func__);
}

void AVBAVDECCEntity::readDirectly(DescriptorType type, std::uint16_t index, std::uint16_t configuration,
                                   const Handler& handler, const char* operation) {
  if (!mayAwaitResponse(operation)) return;
  const Bytes payload = aem::encode(aem::ReadDescriptor{configuration, {type, index}});
  sendAndWait(
      [&](Handler completion) {
        return sendAEMCommand(AEMCommandType::ReadDescriptor, payload, std::move(completion));
      },
      [&](const auto& error, const auto& message) {
        if (handler) handler(error, message);
      });
}

std::optional<ByteView> AVBAVDECCEntity::descriptorFieldsFromAEMResponse(const AVB17221AECPAEMMessage& response,
                                                                         std::uint16_t length) {
  ByteReader reader(response.commandSpecificData());
  reader.skip(kDescriptorOffset);
  return reader.fits(length) ? std::optional(reader.rest()) : std::nullopt;
}

AVBAVDECCEntity::DirectRead AVBAVDECCEntity::readDescriptor(DescriptorType type, std::uint16_t index,
                                                            std::uint16_t configuration, std::uint16_t minimumLength,
                                                            const char* methodName) {
  DirectRead read;
  const auto received = [&](const auto& error, const auto& message) {
    read.answered = wasAnswered(error);
    if (!succeeded(error, message)) return logReadDescriptorFailureOfType(type, message.status(), methodName);
    read.descriptor = toBytes(descriptorFieldsFromAEMResponse(message, minimumLength).value_or(ByteView()));
  };
  readDirectly(type, index, configuration, received, methodName);
  return read;
}

void AVBAVDECCEntity::logReadDescriptorFailureOfType(DescriptorType type, AECPStatus status,
                                                     const char* methodName) const {
  const auto record = activeEntity();
  const auto model = entityModel();
  logDefault("%s: Failed to read descriptor type 0x%04hx id 0x%04hx of configuration 0x%04hx from entity 0x%016" PRIx64
             " with message status 0x%02hhx\n",
             methodName, std::to_underlying(type), record ? record->interfaceIndex() : std::uint16_t{0},
             model ? model->currentConfiguration() : std::uint16_t{0}, entityID_, std::to_underlying(status));
}

// The link partner

std::uint16_t AVBAVDECCEntity::numberOfAVBInterfacesFromConfigurationID(std::uint16_t configuration) {
  const DirectRead read = readDescriptor(DescriptorType::Configuration, configuration, 0, kCountsOffset, __func__);
  ByteReader reader(read.descriptor);
  reader.seek(kCountsHeaderOffset);
  std::uint16_t entries = reader.u16();
  if (reader.u16() != kCountsOffset) return 0;
  for (; entries > 0 && reader.ok(); --entries) {
    const auto type = reader.read<DescriptorType>();
    const std::uint16_t count = reader.u16();
    if (type == DescriptorType::AVBInterface) return count;
  }
  return 0;
}

bool AVBAVDECCEntity::localInterfaceMatchesRemoteInterfaceObject(
    const std::shared_ptr<AVB17221AEMAVBInterface>& object) const {
  const auto interface = object ? activeInterface() : nullptr;
  const auto port = interface ? interface->linkLayerPort() : nullptr;
  return port && object->clockIdentity() == port->remoteClockIdentity() &&
         object->portNumber() == port->remotePortNumber();
}

std::optional<bool> AVBAVDECCEntity::probeInterface(std::uint16_t index, std::uint16_t configuration) {
  const DirectRead read = readDescriptor(DescriptorType::AVBInterface, index, configuration, kAVBInterfaceLength,
                                         "localInterfaceMatchesRemoteInterfaceDescriptorWithID");
  if (!read.answered) return std::nullopt;
  return localInterfaceMatchesRemoteInterfaceObject(
      AVB17221AEMModelObject::create<AVB17221AEMAVBInterface>(read.descriptor));
}

bool AVBAVDECCEntity::localInterfaceMatchesRemoteInterfaceDescriptorWithID(std::uint16_t index,
                                                                           std::uint16_t configuration) {
  return probeInterface(index, configuration).value_or(false);
}

bool AVBAVDECCEntity::isDirectlyConnected() {
  if (const auto record = activeEntity(); record && record->isInterfaceIndexValid()) {
    return isLinkPartner(record->interfaceIndex());
  }
  const auto entity = AVB17221AEMModelObject::create<AVB17221AEMEntity>(
      readDescriptor(DescriptorType::Entity, 0, 0, AVB17221AEMEntity::kLength, __func__).descriptor);
  if (!entity) return false;

  const std::uint16_t configuration = entity->currentConfiguration();
  const std::uint16_t count = numberOfAVBInterfacesFromConfigurationID(configuration);
  for (std::uint16_t index = 0; index < count; ++index) {
    const auto matches = probeInterface(index, configuration);
    if (!matches) return false;  // An entity that has fallen silent would cost a timeout for each one it claims.
    if (*matches) return true;
  }
  return false;
}

bool AVBAVDECCEntity::isLinkPartner(std::uint16_t index) {
  const auto model = entityModel();
  if (const auto configuration = model ? model->currentConfigurationObject() : nullptr) {
    const auto object = configuration->objectOfType<AVB17221AEMAVBInterface>(DescriptorType::AVBInterface, index);
    if (object) return localInterfaceMatchesRemoteInterfaceObject(object);
  }
  return localInterfaceMatchesRemoteInterfaceDescriptorWithID(index, model ? model->currentConfiguration() : 0);
}

}  // namespace kelvane
