// The rules for streams and clock domains.

#include <vector>

#include "kelvane/model/topology/clock_domain.h"
#include "kelvane/model/topology/stream.h"
#include "kelvane/virtual/validator/internal/rule.h"

namespace kelvane {

using namespace validation;

namespace {

// The stream flags of the primary, secondary and tertiary backup talker.
constexpr std::uint16_t kBackupSupported = 0x0010 | 0x0040 | 0x0100;
// Each bit is the matching bit of kBackupSupported shifted left by one: 0x0150 becomes 0x02A0.
constexpr std::uint16_t kBackupValid = 0x0020 | 0x0080 | 0x0200;

// Takes the 64-bit word of each format, so that formats compare by value and not by which object
// holds them. Position i of the result belongs to format i. The list must hold no null entry, as
// each one is dereferenced.
List<std::uint64_t> wordsOf(const List<AVB17221AEMStream::Format>& formats) {
  std::vector<std::uint64_t> words;
  for (const auto& format : formats) words.push_back(format->streamFormat());
  return words;
}

}  // namespace

bool Validator::validateCustomVirtualAudioEntityAEMStream(const AVB17221AEMStream& stream, ValidationLog& log) {
  const Verdict verdict(log);
  const Surroundings configuration(stream);
  const std::string direction = directionWord(stream.descriptorType() == DescriptorType::StreamInput);
  const std::uint16_t index = stream.descriptorIndex();
  // The list is initialised straight from braces, so the array behind it lives as long as `place`
  // does and can serve several messages. An initializer_list owns nothing: one copied from a
  // temporary list would dangle.
  const MessageArguments place{direction, index, configuration.index()};

  configuration.checkName(stream, localizedMessage("%@ stream %hu", {direction, index}), log);
  log.require(stream.avbInterfaceIndex() == 0, "%@ stream %hu in configuration %hu must connect to AVB interface 0",
              place);
  log.require((stream.streamFlags() & kBackupSupported) == 0,
              "%@ stream %hu in configuration %hu should not support backup talkers", place);
  // Only a warning, so a stream whose flags are 0x0020 still passes, while 0x0010 fails above.
  if ((stream.streamFlags() & kBackupValid) != 0) {
    log.warning("%@ stream %hu in configuration %hu should not have valid backup talkers", place);
  }
  // A stream without a configuration fails here too, since find() then gives null for whatever
  // index it is asked.
  log.require(configuration.find(DescriptorType::ClockDomain, stream.clockDomainIndex()) != nullptr,
              "Clock domain for %@ stream %hu in configuration %hu does not exist", place);

  // The indices in the messages below count the formats that are left once null ones are dropped.
  const auto formats = present(stream.formats());
  const auto words = wordsOf(formats);
  for (std::size_t i = 0; i < formats.size(); ++i) {
    log.require(formats[i]->isSupportedAudioFormat(),
                "Stream format at index %u of %@ stream %hu in configuration %hu is unsupported",
                {i, direction, index, configuration.index()});
    // Each pair is reported from its earlier member: equal formats at 0, 1 and 2 give the pairs 0
    // and 1, 0 and 2, then 1 and 2.
    forEachRepeat(words, i, [&](std::size_t j) {
      log.error("Duplicate stream formats in %@ stream %hu of configuration %hu at format indices %u and %u",
                {direction, index, configuration.index(), i, j});
    });
  }
  // A missing current format fails, and so does any current format when the list is empty. The
  // null test must come first, as the second half dereferences it.
  const auto current = stream.currentFormat();
  log.require(current && words.contains(current->streamFormat()),
              "Current format for %@ stream %hu in configuration %hu cannot be found among the stream's list of "
              "possible formats",
              place);
  return verdict.passed();
}

bool Validator::validateCustomVirtualAudioEntityAEMClockDomain(const AVB17221AEMClockDomain& domain,
                                                               ValidationLog& log) {
  const Verdict verdict(log);
  const Surroundings configuration(domain);
  const std::uint16_t index = domain.descriptorIndex();
  configuration.checkName(domain, localizedMessage("clock domain %hu", {index}), log);

  // These are descriptor indices and not objects, so there are no null entries to drop and they
  // can be compared directly.
  const auto sources = domain.clockSources();
  for (std::size_t i = 0; i < sources.size(); ++i) {
    log.require(
        configuration.find(DescriptorType::ClockSource, sources[i]) != nullptr,
        "In clock domain %hu of configuration %hu, the clock source listed at index %u of clock_sources is nonexistent",
        {index, configuration.index(), i});
    forEachRepeat(sources, i, [&](std::size_t j) {
      log.error("Duplicate clock sources in clock domain %hu of configuration %hu, at indices %u and %u",
                {index, configuration.index(), i, j});
    });
  }
  // The index is looked for among the listed values and is not taken as a position: with sources 3
  // and 5, 5 passes and 1 fails. An empty list fails for every index.
  log.require(sources.contains(domain.clockSourceIndex()),
              "In clock domain %hu of configuration %hu, clock_source_index could not be found among the list of "
              "available clock sources.",
              {index, configuration.index()});
  return verdict.passed();
}

}  // namespace kelvane
