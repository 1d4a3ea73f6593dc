#pragma once

#include <cstdint>
#include <string>

#include "kelvane/platform/backlog.h"
#include "kelvane/platform/queue.h"
#include "kelvane/virtual/internal/acmp_responder.h"
#include "kelvane/virtual/internal/controller_registrations.h"
#include "kelvane/virtual/internal/publication.h"
#include "kelvane/virtual/internal/stream_registry.h"
#include "kelvane/virtual/virtual_entity.h"

namespace kelvane {

/// The queues and the collaborators of an `AVBVirtualEntity`, shared by the files that implement it.
struct AVBVirtualEntityImpl {
  /// `label` is what the labels of the queues begin with.
  AVBVirtualEntityImpl(AVBVirtualEntity& entity, const std::string& label)
      : unsolicitedQueue(label + "unsolicited"),
        persistentQueue(label + "persistent"),
        notificationsQueue(label + "notifications"),
        timerQueue(label + "timer"),
        aecpQueue(label + "aecp"),
        streamStopQueue(Queue::concurrent(label + "streamStop")),
        publication(Queue(label + "publishing")),
        streams(entity, Queue(label + "streams")),
        acmp(entity, streams, publication, Queue(label + "acmp")) {}

  const Queue unsolicitedQueue;    ///< Sends the notifications, in order.
  const Queue persistentQueue;     ///< Decides who acquires and locks the entity.
  const Queue notificationsQueue;  ///< Follows the driver's changes to the ADP record.
  const Queue timerQueue;          ///< Sends IN_PROGRESS.
  const Queue aecpQueue;           ///< Runs the handlers and their hooks.
  const Queue streamStopQueue;     ///< Runs `stopStream`.

  Publication publication;
  StreamRegistry streams;
  ACMPResponder acmp;
  ControllerRegistrations registrations;
  std::uint16_t unsolicitedSequenceID = 0;  // Guarded by the unsolicited queue.

  // A controller has a handful of commands in flight, and sends again those that are dropped.
  const Backlog commands{2048};
  const Backlog notifications{1024};
  const Backlog probes{64};
  const Backlog stops{64};  // Each may block a thread.
};

}  // namespace kelvane
