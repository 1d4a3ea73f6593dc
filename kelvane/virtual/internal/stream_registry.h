#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "kelvane/platform/queue.h"
#include "kelvane/virtual/virtual_stream.h"

namespace kelvane {

enum class StreamDirection { Input, Output };

/// A virtual entity's streams, by direction and unique ID. Every operation waits for its turn on the streams queue.
class StreamRegistry {
 public:
  using Stream = std::shared_ptr<AVBVirtualStream>;

  /// `entity` owns this object.
  StreamRegistry(AVBVirtualEntity& entity, Queue queue) : entity_(entity), queue_(std::move(queue)) {}

  /// Null if there is none.
  Stream find(StreamDirection direction, std::uint16_t uniqueID);

  /// Null if there is none and the entity's factory makes none.
  Stream findOrCreate(StreamDirection direction, std::uint16_t uniqueID);

  void remove(StreamDirection direction, std::uint16_t uniqueID);

  /// A snapshot, in the order of the unique IDs.
  std::vector<Stream> all(StreamDirection direction);

 private:
  using Table = std::map<std::uint16_t, Stream>;

  Table& table(StreamDirection direction) { return direction == StreamDirection::Input ? inputs_ : outputs_; }

  AVBVirtualEntity& entity_;
  const Queue queue_;  // Guards the tables.
  Table inputs_;
  Table outputs_;
};

}  // namespace kelvane
