#include "kelvane/virtual/internal/stream_registry.h"

#include "kelvane/virtual/virtual_entity.h"

namespace kelvane {

StreamRegistry::Stream StreamRegistry::find(StreamDirection direction, std::uint16_t uniqueID) {
  return queue_.sync([&] {
    const auto entry = table(direction).find(uniqueID);
    return entry == table(direction).end() ? nullptr : entry->second;
  });
}

StreamRegistry::Stream StreamRegistry::findOrCreate(StreamDirection direction, std::uint16_t uniqueID) {
  return queue_.sync([&] {
    if (auto known = find(direction, uniqueID)) return known;
    auto stream = direction == StreamDirection::Input ? entity_.createInputStreamForUniqueID(uniqueID)
                                                      : entity_.createOutputStreamForUniqueID(uniqueID);
    if (stream) {
      table(direction).emplace(uniqueID, stream);
      stream->setVirtualEntity(weakSelf(&entity_));
      stream->calculateBandwidth();
    }
    return stream;
  });
}

void StreamRegistry::remove(StreamDirection direction, std::uint16_t uniqueID) {
  const auto removed = queue_.sync([&] { return table(direction).extract(uniqueID); });  // Dies off the queue.
}

std::vector<StreamRegistry::Stream> StreamRegistry::all(StreamDirection direction) {
  return queue_.sync([&] {
    std::vector<Stream> streams;
    for (const auto& entry : table(direction)) streams.push_back(entry.second);
    return streams;
  });
}

}  // namespace kelvane
