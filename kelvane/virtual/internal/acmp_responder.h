#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "kelvane/platform/backlog.h"
#include "kelvane/platform/queue.h"
#include "kelvane/protocol/acmp_interface.h"
#include "kelvane/virtual/internal/publication.h"
#include "kelvane/virtual/internal/stream_registry.h"

namespace kelvane {

/// Answers a virtual entity's ACMP commands, as a talker and as a listener.
///
/// Commands are accepted on the acmp queue, which waits for no peer. A stream's connection is changed, and read for an
/// answer, on the publishing queue.
class ACMPResponder {
 public:
  /// The most listeners of one stream.
  static constexpr std::size_t kListenerLimit = 1024;

  /// `entity` owns this object and the next two.
  ACMPResponder(AVBVirtualEntity& entity, StreamRegistry& streams, const Publication& publication, Queue queue)
      : entity_(entity), streams_(streams), publication_(publication), queue_(std::move(queue)) {}

  /// Returns at once.
  void receive(const AVB17221ACMPMessage& command, std::shared_ptr<AVB17221ACMPInterface> service);

  /// Ends every connection without telling the other end. On the publishing queue.
  void disconnectAll();

  /// Ends the connections of the streams that the current configuration lacks, as their last disconnection would,
  /// without telling the other end. Waits for the publishing queue.
  void disconnectMissingStreams();

 private:
  // One command, from its arrival to its answer.
  struct Exchange {
    AVB17221ACMPMessage answer;  // Begins as the command, but for its message type.
    std::shared_ptr<AVB17221ACMPInterface> service;
    Publication::Number publication = 0;

    AVBVirtualStreamConnection talker() const { return {answer.talkerEntityID(), answer.talkerUniqueID()}; }
    AVBVirtualStreamConnection listener() const { return {answer.listenerEntityID(), answer.listenerUniqueID()}; }

    /// Puts the stream's ID, address and VLAN into the answer; zeros without a stream.
    void describe(const AVBVirtualStream* stream);
    void send(ACMPStatus status);

    /// The command, as a listener passes it on to the talker.
    AVB17221ACMPMessage forwarded(ACMPMessageType type) const;
  };

  struct Route;
  using TalkerWork = ACMPStatus (ACMPResponder::*)(Exchange&, AVBVirtualStream&);

  static const Route* routeOf(ACMPMessageType type);
  void accept(const Route& route, Exchange& exchange);
  std::size_t streamCount(StreamDirection direction) const;

  // The talker.
  void connectTX(Exchange& exchange);
  void disconnectTX(Exchange& exchange);
  void getTXState(Exchange& exchange);
  void getTXConnection(Exchange& exchange);
  void queueTalkerWork(TalkerWork work, Exchange& exchange, StreamRegistry::Stream stream);
  ACMPStatus addListener(Exchange& exchange, AVBVirtualStream& stream);
  ACMPStatus addFirstListener(const Exchange& exchange, AVBVirtualStream& stream);
  ACMPStatus removeListener(Exchange& exchange, AVBVirtualStream& stream);
  void declareTalker(const Exchange& exchange, AVBVirtualStream& stream);
  void stopTalking(AVBVirtualStream& stream);
  void releaseBandwidth(const AVBVirtualStream& stream);

  // The listener.
  void connectRX(Exchange& exchange);
  void disconnectRX(Exchange& exchange);
  void getRXState(Exchange& exchange);
  ACMPStatus completeConnection(Exchange& exchange, const AVB17221ACMPMessage& response);
  static void stopListening(AVBVirtualStream& stream);

  AVBVirtualEntity& entity_;
  StreamRegistry& streams_;
  const Publication& publication_;
  const Queue queue_;

  const Backlog commands_{2048};
  const Backlog connections_{1024};  // Those that wait for a talker, or for an address.

  // One for each output stream that has been connected, so that a slow one holds up neither the others nor more than
  // one thread. Guarded by `queue_`.
  std::map<std::uint16_t, Queue> talkerQueues_;
};

}  // namespace kelvane
