#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "kelvane/model/core/entity.h"
#include "kelvane/platform/driver/adp_pdu.h"
#include "kelvane/platform/in_memory_network.h"
#include "kelvane/platform/queue.h"
#include "kelvane/protocol/acmp_message.h"
#include "kelvane/protocol/aecp_message.h"

namespace kelvane::test {

/// A device on an in-memory network that does as a test tells it, well or badly. It is a raw station, and so remote
/// to every interface.
///
/// Left alone, it advertises itself, serves its model's descriptors as they were at construction and its memory,
/// remembers who has registered for notifications and what its sinks are connected to, and answers every other command
/// with SUCCESS and the command's own payload. Every operation may be called from any thread, and from a script.
class ScriptedEntity {
 public:
  using AEM = AVB17221AECPAEMMessage;
  using AddressAccess = AVB17221AECPAddressAccessMessage;
  using ACMP = AVB17221ACMPMessage;

  /// Sees each response before it is sent, and may change it. False drops it.
  template <class Message>
  using Script = std::function<bool(const Message& command, Message& response)>;

  /// Its MAC address is the low 40 bits of the model's entity ID after 0x06.
  ScriptedEntity(InMemoryNetwork& network, const std::shared_ptr<AVB17221AEMEntity>& model);
  ~ScriptedEntity();

  std::uint64_t entityID() const { return entityID_; }

  /// Advertises with the next available index, after `change` has had its way with the advertisement. It is valid for
  /// 62 s and is repeated only when a controller asks.
  void advertise(const std::function<void(driver::Advertisement&)>& change = {});
  void depart();

  void onAEM(Script<AEM> script);
  void onAddressAccess(Script<AddressAccess> script);
  void onACMP(Script<ACMP> script);

  /// The entity then neither hears nor says anything.
  void setSilent(bool silent);

  /// How long each response takes; no time at first.
  void setDelay(Duration delay);

  /// AECP commands that arrive while this many await their response are dropped.
  void setCapacity(std::size_t commands);

  void setDescriptor(std::uint16_t configuration, DescriptorType type, std::uint16_t index, Bytes descriptor);
  void setMemory(std::uint64_t address, Bytes contents);

  /// Sends an unsolicited response to each registered controller, after `change` has had its way with it.
  void notify(AEMCommandType type, const Bytes& payload, const std::function<void(AEM&)>& change = {});

  /// Sends `message` as it is.
  void send(const AVB17221AECPMessage& message, std::uint64_t destinationMAC);

  // What has arrived since the last call, resent and dropped commands included.
  std::vector<AEM> takeAEMCommands();
  std::vector<AEM> takeAEMResponses();
  std::vector<AddressAccess> takeAddressAccessCommands();
  std::vector<ACMP> takeACMPCommands();

  /// The most commands that have awaited their response at once, since the last call.
  std::size_t takePeakInFlight();

 private:
  using DescriptorKey = std::tuple<std::uint16_t, DescriptorType, std::uint16_t>;

  void receive(ByteView frame);
  void receiveAECP(const AVB17221AECPMessage& message);
  void receiveACMP(const ACMP& command);
  template <class Message>
  void answerAECP(const Message& command, std::vector<Message>& log, const Script<Message>& script);
  void fill(AEM& response);
  void fill(AddressAccess& response) const;
  void fill(ACMP& response);
  void afterDelay(Task respond);
  void sendADP(driver::ADPMessageType type);
  void sendFrame(std::uint64_t destinationMAC, ByteView pdu);

  const std::uint64_t entityID_;
  const Queue queue_{"scripted entity"};  // Guards the rest.
  driver::Advertisement advertisement_;
  bool present_ = false;
  bool silent_ = false;
  Duration delay_{};
  std::size_t capacity_ = SIZE_MAX;
  std::size_t inFlight_ = 0;
  std::size_t peakInFlight_ = 0;
  std::map<DescriptorKey, Bytes> descriptors_;
  std::uint64_t memoryAddress_ = 0;
  Bytes memory_;
  std::map<std::uint64_t, std::uint64_t> registered_;  // MAC addresses by controller entity ID.
  std::map<std::uint16_t, ACMP> connections_;          // By sink.
  Script<AEM> aemScript_;
  Script<AddressAccess> addressAccessScript_;
  Script<ACMP> acmpScript_;
  std::vector<AEM> aemCommands_;
  std::vector<AEM> aemResponses_;
  std::vector<AddressAccess> addressAccessCommands_;
  std::vector<ACMP> acmpCommands_;
  std::vector<Timer> delayed_;
  std::unique_ptr<InMemoryNetwork::Tap> tap_;
};

}  // namespace kelvane::test
