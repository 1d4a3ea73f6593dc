// The talker's side of connection management.

#include <algorithm>
#include <tuple>

#include "kelvane/interface/maap.h"
#include "kelvane/interface/streaming_manager.h"
#include "kelvane/platform/log.h"
#include "kelvane/virtual/internal/acmp_responder.h"
#include "kelvane/virtual/internal/entity_services.h"

namespace kelvane {
namespace {

constexpr auto kOutput = StreamDirection::Output;

std::uint16_t listenerCount(const AVBVirtualStream* stream) {
  return stream ? static_cast<std::uint16_t>(stream->listeners().size()) : 0;
}

}  // namespace

void ACMPResponder::connectTX(Exchange& exchange) {
  auto stream = streams_.findOrCreate(kOutput, exchange.talker().uniqueID());
  if (!stream) return exchange.send(ACMPStatus::TalkerMisbehaving);
  if (stream->streamID() == 0) {
    logError("Output stream 0x%04hx has no stream ID to connect with", stream->uniqueID());
    return exchange.send(ACMPStatus::TalkerNoStreamIndex);
  }
  queueTalkerWork(&ACMPResponder::addListener, exchange, std::move(stream));
}

void ACMPResponder::disconnectTX(Exchange& exchange) {
  auto stream = streams_.find(kOutput, exchange.talker().uniqueID());
  if (!stream) return exchange.send(ACMPStatus::Success);
  queueTalkerWork(&ACMPResponder::removeListener, exchange, std::move(stream));
}

void ACMPResponder::getTXState(Exchange& exchange) {
  const auto stream = streams_.findOrCreate(kOutput, exchange.talker().uniqueID());
  publication_.queue().sync([&] {
    exchange.describe(stream.get());
    exchange.answer.setConnectionCount(listenerCount(stream.get()));
  });
  exchange.send(ACMPStatus::Success);
}

void ACMPResponder::getTXConnection(Exchange& exchange) {
  const auto stream = streams_.find(kOutput, exchange.talker().uniqueID());
  const auto listeners = publication_.queue().sync([&] {
    exchange.describe(stream.get());
    return stream ? stream->listeners() : List<AVBVirtualStreamConnection>();
  });
  const std::size_t index = exchange.answer.connectionCount();
  if (index >= listeners.size()) return exchange.send(ACMPStatus::NoSuchConnection);

  const auto& listener = listeners[index];
  logDebug("listener 0x%016" PRIx64 ";0x%04hx", listener.entityID(), listener.uniqueID());
  exchange.answer.setListenerEntityID(listener.entityID());
  exchange.answer.setListenerUniqueID(listener.uniqueID());
  exchange.send(ACMPStatus::Success);
}

void ACMPResponder::queueTalkerWork(TalkerWork work, Exchange& exchange, StreamRegistry::Stream stream) {
  auto ticket = connections_.admit();
  if (!ticket) return;

  auto turn = stream->talkerSync();
  if (!turn) stream->setTalkerSync(turn = std::make_shared<Semaphore>(1));

  const Queue& queue = talkerQueues_.try_emplace(stream->uniqueID(), queue_.label() + ".talker").first->second;
  queue.async([this, entity = sharedSelf(&entity_), work, exchange = std::move(exchange), stream = std::move(stream),
               turn = std::move(turn), ticket = std::move(ticket)]() mutable {
    turn->wait();
    const ACMPStatus status = (this->*work)(exchange, *stream);
    exchange.describe(stream.get());
    exchange.answer.setConnectionCount(listenerCount(stream.get()));
    exchange.send(status);
    turn->signal();
  });
}

ACMPStatus ACMPResponder::addListener(Exchange& exchange, AVBVirtualStream& stream) {
  bool isFirst = false;
  bool isFull = false;
  const bool committed = publication_.commit(exchange.publication, [&] {
    const auto listeners = stream.listeners();
    isFirst = !stream.connected();
    if (isFirst || std::ranges::count(listeners, exchange.listener()) != 0) return;
    isFull = listeners.size() >= kListenerLimit;
    if (!isFull) stream.setListeners(listeners.appending(exchange.listener()));
  });
  if (!committed || isFull) return ACMPStatus::TalkerMisbehaving;
  return isFirst ? addFirstListener(exchange, stream) : ACMPStatus::Success;
}

ACMPStatus ACMPResponder::addFirstListener(const Exchange& exchange, AVBVirtualStream& stream) {
  const std::uint64_t bandwidth = stream.maximumBandwidth();
  logDefault("Attempting to allocate %" PRIu64 " bps for stream 0x%016" PRIx64
             " with max frame size %hu and max intervale %hu\n",
             bandwidth, stream.streamID(), stream.maximumFrameSize(), stream.maximumIntervalFrames());
  const auto manager = serviceOf(entity_, &AVBInterface::streamingManager);
  if (!manager || !manager->allocateBandwidth(bandwidth, stream.streamID())) return ACMPStatus::TalkerNoBandwidth;

  // MAAP takes more than a second, in which the entity may be unpublished.
  if (!stream.destinationMAC()) {
    stream.setDestinationMAC(AVBMAAPMACAddress::randomMAAPMACAddressOnInterface(entity_.interface()));
  }
  const bool hasAddress = stream.destinationMAC().has_value();
  if (hasAddress && publication_.commit(exchange.publication, [&] { declareTalker(exchange, stream); })) {
    return ACMPStatus::Success;
  }
  releaseBandwidth(stream);
  return hasAddress ? ACMPStatus::TalkerMisbehaving : ACMPStatus::TalkerDestMACFail;
}

void ACMPResponder::declareTalker(const Exchange& exchange, AVBVirtualStream& stream) {
  const char* outcome = stream.registerMSRPTalker() ? "Published" : "Failed to publish";
  logDefault("%s talker with 0x%016" PRIx64 " for 0x%016" PRIx64 ":%04hx", outcome, stream.streamID(),
             exchange.talker().entityID(), exchange.talker().uniqueID());
  stream.setListeners({exchange.listener()});
  stream.setStreamingWait(hasFlag(exchange.answer.flags(), ACMPFlags::StreamingWait));
  stream.setConnected(true);

  // The listener may have declared itself before the stream was there to hear it.
  if (const auto listener = serviceOf(entity_, &AVBInterface::msrpListener)) listener->sendPreregisteredAttributes();
}

ACMPStatus ACMPResponder::removeListener(Exchange& exchange, AVBVirtualStream& stream) {
  // Had the publication ended, the listener would be gone already.
  std::ignore = publication_.commit(exchange.publication, [&] {
    auto listeners = stream.listeners().toVector();
    std::erase(listeners, exchange.listener());
    listeners.empty() ? stopTalking(stream) : stream.setListeners(std::move(listeners));
  });
  return ACMPStatus::Success;
}

void ACMPResponder::stopTalking(AVBVirtualStream& stream) {
  stream.deregisterMSRPTalker();
  stream.setListeners({});
  stream.setConnected(false);
  releaseBandwidth(stream);
}

void ACMPResponder::releaseBandwidth(const AVBVirtualStream& stream) {
  const auto manager = serviceOf(entity_, &AVBInterface::streamingManager);
  if (manager) std::ignore = manager->releaseBandwidthForOutputStream(stream.streamID());
}

}  // namespace kelvane
