// The local model maker's first pass over clock domains and clock sources.
//
// A clock of the remote entity's own reaches the host only in the streams that the entity sends, so it has a twin on
// each of them. A clock that the entity recovers from a stream is the host's own.

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "kelvane/model/makers/internal/twin_support.h"
#include "kelvane/model/topology/clock_domain.h"
#include "kelvane/model/topology/clock_source.h"
#include "kelvane/model/topology/stream.h"
#include "kelvane/platform/eui64.h"
#include "kelvane/platform/time_sync.h"

namespace kelvane {

using namespace twin;
using Maker = AVB17221AEMLocalModelMaker;

namespace {

using ClockSource = std::shared_ptr<AVB17221AEMClockSource>;

/// Which of the twin's input streams carry which remote clock source. The work is in proportion to the streams that it
/// names, however many sources and streams the peer has.
class Carriers {
 public:
  Carriers(const AVB17221AEMConfiguration& remote, const ObjectList<AVB17221AEMStream>& streams) {
    for (std::size_t position = 0; position < streams.size(); ++position) {
      streamsByDomain_[streams[position]->clockDomainIndex()].push_back(position);
    }
    for (const auto& domain : only<AVB17221AEMClockDomain>(remote.clockDomains())) {
      const std::uint16_t index = domain->descriptorIndex();
      for (const std::uint16_t source : domain->clockSources()) {
        auto& domains = domainsBySource_[source];
        if (streamsByDomain_.contains(index)) domains.insert(index);
      }
    }
  }

  bool isInADomain(std::uint16_t source) const { return domainsBySource_.contains(source); }

  /// The positions, in order, of the streams in the domains of a source that is in one.
  std::vector<std::size_t> streamsFor(std::uint16_t source) const {
    std::vector<std::size_t> positions;
    for (const std::uint16_t domain : domainsBySource_.at(source)) {
      std::ranges::copy(streamsByDomain_.at(domain), std::back_inserter(positions));
    }
    std::ranges::sort(positions);
    return positions;
  }

 private:
  std::map<std::uint16_t, std::vector<std::size_t>> streamsByDomain_;
  std::map<std::uint16_t, std::set<std::uint16_t>> domainsBySource_;  // Only the domains that have streams.
};

ClockSource localClock(ClockSourceType type, std::uint64_t identifier, Maker::StringReference description) {
  auto clock = std::make_shared<AVB17221AEMClockSource>();
  clock->setClockSourceType(type);
  clock->setClockSourceIdentifier(identifier);
  clock->setLocalID(true);
  clock->setLocalizedDescription(description);
  return clock;
}

ClockSource systemClock(Maker& maker) {
  return localClock(ClockSourceType::Internal, CNClockManager::sharedClockManager().monotonicClockIdentifier(),
                    maker.addLocalizedString("Tarvo System Clock"));
}

/// The twin of `source` as the remote `stream` carries it. Its location is that stream's index until the second pass.
ClockSource streamClock(Maker& maker, const OptionalString& entityName, const AVB17221AEMClockSource& source,
                        const AVB17221AEMStream& stream) {
  const std::string name = entityName.value_or("") + ':' + displayName(source) + ':' + displayName(stream);
  auto clock = localClock(ClockSourceType::InputStream, AVBNullEUI64, maker.addLocalizedString(fitted(name)));
  clock->setClockSourceLocationType(DescriptorType::StreamInput);
  clock->setClockSourceLocationIndex(stream.descriptorIndex());
  return clock;
}

}  // namespace

void Maker::addClockDomains(const Configuration& local, const AVB17221AEMConfiguration& remote, OldNewMappings& links) {
  local->setClockDomains(twinsOf<AVB17221AEMClockDomain>(remote.clockDomains(), DescriptorType::ClockDomain, local,
                                                         [&](const auto& original) {
                                                           auto domain = copyOf(*original);
                                                           nameAfter(*domain, *original);
                                                           links.add(original, domain);
                                                           return domain;
                                                         }));
}

void Maker::addClockSources(const Configuration& local, const AVB17221AEMConfiguration& remote,
                            const OptionalString& entityName, OldNewMappings& links) {
  const auto streams = local->inputStreams();
  const Carriers carriers(remote, streams);
  std::vector<ClockSource> clocks;
  ClockSource hostClock;
  for (const auto& source : only<AVB17221AEMClockSource>(remote.clockSources())) {
    const std::uint16_t index = source->descriptorIndex();
    if (!hasIndexLeft(DescriptorType::ClockSource)) break;
    if (!carriers.isInADomain(index)) continue;

    const ClockSourceType type = source->clockSourceType();
    if (type == ClockSourceType::Internal || type == ClockSourceType::External) {
      for (const std::size_t position : carriers.streamsFor(index)) {
        if (!claimIndex(DescriptorType::ClockSource)) break;
        const auto& carrier = dynamic_cast<const AVB17221AEMStream&>(*links.originalOf(*streams[position]));
        links.add(source, clocks.emplace_back(streamClock(*this, entityName, *source, carrier)));
      }
    } else if (type == ClockSourceType::InputStream) {
      if (!hostClock && claimIndex(DescriptorType::ClockSource)) hostClock = clocks.emplace_back(systemClock(*this));
      links.add(source, hostClock);
    }
  }
  for (const auto& clock : clocks) clock->setParent(local);
  local->setClockSources(std::move(clocks));
}

}  // namespace kelvane
