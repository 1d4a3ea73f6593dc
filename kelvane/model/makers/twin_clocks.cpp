// The local model maker's first pass over clock domains and clock sources.
//
// A clock of the remote entity's own reaches the host only in the streams that the entity sends, so it has a twin on
// each of them. A clock that the entity recovers from a stream is the host's own.

#include <map>
#include <set>

#include "kelvane/model/makers/twin_support.h"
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

/// By the index of each clock source that a domain lists, the indexes of those domains.
std::map<std::uint16_t, std::set<std::uint16_t>> domainsOfSources(const AVB17221AEMConfiguration& configuration) {
  std::map<std::uint16_t, std::set<std::uint16_t>> domains;
  for (const auto& domain : only<AVB17221AEMClockDomain>(configuration.clockDomains())) {
    for (const std::uint16_t source : domain->clockSources()) domains[source].insert(domain->descriptorIndex());
  }
  return domains;
}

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
  const auto domains = domainsOfSources(remote);
  std::vector<ClockSource> clocks;
  ClockSource hostClock;
  for (const auto& source : only<AVB17221AEMClockSource>(remote.clockSources())) {
    const auto listing = domains.find(source->descriptorIndex());
    if (listing == domains.end()) continue;

    const ClockSourceType type = source->clockSourceType();
    if (type == ClockSourceType::Internal || type == ClockSourceType::External) {
      for (const auto& stream : local->inputStreams()) {
        if (!listing->second.contains(stream->clockDomainIndex())) continue;
        if (!claimIndex(DescriptorType::ClockSource)) break;
        const auto& carrier = dynamic_cast<const AVB17221AEMStream&>(*links.originalOf(*stream));
        links.add(source, clocks.emplace_back(streamClock(*this, entityName, *source, carrier)));
      }
    } else if (type == ClockSourceType::InputStream) {
      if (!hostClock && claimIndex(DescriptorType::ClockSource)) hostClock = clocks.emplace_back(systemClock(*this));
      if (hostClock) links.add(source, hostClock);
    }
  }
  for (const auto& clock : clocks) clock->setParent(local);
  local->setClockSources(std::move(clocks));
}

}  // namespace kelvane
