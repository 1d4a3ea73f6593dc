/*
 * Carries a change that one member of a pair has asked for over to both. Each request pairs the
 * sender's object with its counterpart and takes a ticket for its kind; without either it is
 * dropped. Clocking changes then run later on the handle's controller queue, a configuration
 * change runs there while the caller waits, and a rename is sent directly. A Sequence sends the
 * commands of one step together, waits for them, and goes back to the old values where a member
 * refuses. Both keeps the two members' values apart, indexed by side.
 */
#include "kelvane/controller/internal/pair_request.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "kelvane/controller/avdecc_controller.h"
#include "kelvane/controller/completion.h"
#include "kelvane/controller/internal/command_group.h"
#include "kelvane/model/topology/audio_map.h"
#include "kelvane/model/topology/audio_unit.h"
#include "kelvane/model/topology/clock_domain.h"
#include "kelvane/model/topology/stream.h"

namespace kelvane {
namespace {

using Entity = AVBBuiltInAVDECCEntity;
using Handler = AEMCommands::Handler;
using Rate = AVB17221AEMSamplingRate;
using Side = Entity::Side;
using enum Entity::Side;

constexpr auto kInput = DescriptorType::StreamInput;
constexpr auto kOutput = DescriptorType::StreamOutput;

// In the order in which they are sent a command.
constexpr Side kSides[] = {Local, Remote};

// One value for each member.
template <class T>
struct Both {
  T local;
  T remote;

  // Indexing by side lets one loop over kSides treat both members alike.
  T& operator[](Side side) { return side == Local ? local : remote; }
  const T& operator[](Side side) const { return side == Local ? local : remote; }
};

template <class T>
using Objects = Both<std::shared_ptr<T>>;

// Finding things

std::shared_ptr<AVB17221AEMConfiguration> currentConfiguration(const Entity& entity, Side side) {
  // Null if that side has no model; callers test for it.
  const auto model = entity.modelOf(side);
  return model ? model->currentConfigurationObject() : nullptr;
}

// Asks the model anew on each call, so the answer can differ once the member has changed its
// configuration.
template <class T = AVB17221AEMModelObject>
std::shared_ptr<T> currentObject(const Entity& entity, Side side, DescriptorType type, std::uint16_t index) {
  const auto configuration = currentConfiguration(entity, side);
  return configuration ? configuration->objectOfType<T>(type, index) : nullptr;
}

// What to do about several counterparts. With two of them, Only gives no pair, while First takes
// the one at the front.
enum class Counterpart { Only, First };

// The sender's `object` with its counterpart.
template <class T>
std::optional<Objects<T>> pairUp(const Entity& entity, Side sender, const std::shared_ptr<T>& object,
                                 Counterpart choice = Counterpart::Only) {
  // Callers hand in the result of a lookup unchecked, so this relies on a null object having no
  // counterparts.
  const ModelObjects counterparts = entity.counterpartsOf(sender, object);
  if (counterparts.empty() || (choice == Counterpart::Only && counterparts.size() > 1)) return std::nullopt;
  const auto counterpart = std::dynamic_pointer_cast<T>(counterparts.front());
  if (!counterpart) return std::nullopt;
  // The result goes by member, not by who asked: if the sender is Remote, its object lands in
  // remote and the counterpart in local.
  return sender == Local ? Objects<T>{object, counterpart} : Objects<T>{counterpart, object};
}

// Paired objects may have different indexes in their two models, so each member has to be
// addressed by its own.
template <class T>
Both<std::uint16_t> indexesOf(const Objects<T>& objects) {
  return {objects.local->descriptorIndex(), objects.remote->descriptorIndex()};
}

// Streams

struct Stream {
  Side side;
  DescriptorType type;
  std::uint16_t index;
};

using Streams = std::vector<Stream>;
using Indexes = std::vector<std::uint16_t>;

// What `select(side, type)` names, each once: the twin's inputs, the remote entity's, and then the outputs likewise.
Streams gatherStreams(auto select) {
  Streams streams;
  for (const DescriptorType type : {kInput, kOutput}) {
    for (const Side side : kSides) {
      // Starts afresh for each side and type, so only true repeats are dropped. If select gives 3,
      // 3, 5, then 3 and 5 remain, while input 3 of the twin and input 3 of the remote entity are
      // both kept.
      std::set<std::uint16_t> seen;
      for (const std::uint16_t index : select(side, type)) {
        if (seen.insert(index).second) streams.push_back({side, type, index});
      }
    }
  }
  return streams;
}

Indexes streamsInDomain(const Entity& entity, Side side, DescriptorType type, std::uint16_t domainIndex) {
  const auto configuration = currentConfiguration(entity, side);
  // Without a current configuration there are no streams, so that side has nothing to stop or
  // start.
  if (!configuration) return {};
  Indexes indexes;
  for (const auto& stream : type == kInput ? configuration->inputStreams() : configuration->outputStreams()) {
    if (stream->clockDomainIndex() == domainIndex) indexes.push_back(stream->descriptorIndex());
  }
  return indexes;
}

// Gives an index once for each mapping that names it, so a stream with eight mapped channels
// appears eight times. Callers leave it to gatherStreams to remove the repeats.
Indexes streamsMappedBy(const AVB17221AEMAudioUnit& unit, DescriptorType type) {
  Indexes indexes;
  const auto add = [&](const List<AVB17221AEMAudioMapping>& mappings) {
    for (const auto& mapping : mappings) indexes.push_back(mapping.streamIndex());
  };
  for (const auto& port : type == kInput ? unit.inputStreamPorts() : unit.outputStreamPorts()) {
    // Dynamic mappings take the place of the port's maps, even if their list is empty. The maps
    // are read only for a port that reports no dynamic mappings at all.
    if (const auto mappings = port->dynamicMappings()) {
      add(*mappings);
      continue;
    }
    for (const auto& object : port->maps()) {
      if (const auto map = std::dynamic_pointer_cast<AVB17221AEMAudioMap>(object)) add(map->mappings());
    }
  }
  return indexes;
}

// Null if the stream has none, or is not in the model.
Entity::Format formatOf(const Entity& entity, const Stream& stream) {
  const auto descriptor = currentObject<AVB17221AEMStream>(entity, stream.side, stream.type, stream.index);
  return descriptor ? descriptor->currentFormat() : nullptr;
}

// The steps of a change. Each sends its commands together, and returns when all of them have completed.
class Sequence {
 public:
  // Each step must end in group_.wait(). Completions refer to locals of the step, and the group
  // has to be idle before the sequence is destroyed.
  explicit Sequence(Entity& entity) : entity_(entity), group_(entity.controllerQueue().label() + ".sequence") {}

  void stop(const Streams& streams) {
    // Inputs are told to stop before outputs, and start goes the other way round. That is the
    // order of sending only: nothing waits between the two kinds.
    sendToEach(streams, kInput, &AEMCommands::stopInputStreamWithIndex);
    sendToEach(streams, kOutput, &AEMCommands::stopOutputStreamWithIndex);
    group_.wait();
  }

  void start(const Streams& streams) {
    sendToEach(streams, kOutput, &AEMCommands::startOutputStreamWithIndex);
    sendToEach(streams, kInput, &AEMCommands::startInputStreamWithIndex);
    group_.wait();
  }

  /// Gives each member its `wanted` value by `set(side, value, handler)`. Wherever that fails, the other member is sent
  /// its `old` one; but only once both commands have completed, lest a resent change arrive after its roll-back.
  template <class T>
  bool setBothOrRollBack(auto set, const Both<T>& wanted, const Both<T>& old) {
    // Both begin as false, so a command that could not be sent counts as refused: its handler is
    // never called, and nothing else writes the verdict.
    Both<bool> accepted{false, false};
    for (const Side side : kSides) {
      // Refers into accepted, not to a loop local, because the completion may run after this
      // iteration is over. Each completion writes its own bool, and neither is read before the
      // wait, so they need not be atomic.
      bool& verdict = accepted[side];
      group_.add([&](Handler handler) { return set(side, wanted[side], std::move(handler)); },
                 [&verdict](const auto& error, const auto& response) { verdict = succeeded(error, response); });
    }
    group_.wait();
    // Each side looks at the other's verdict. If Local accepted and Remote refused, only Local is
    // sent its old value; if both refused, both are sent theirs.
    for (const Side side : kSides) {
      if (!accepted[Entity::opposite(side)])
        group_.add([&](Handler handler) { return set(side, old[side], std::move(handler)); });
    }
    group_.wait();
    return accepted.local && accepted.remote;
  }

  /// The same whatever comes of it.
  template <class T>
  void setBoth(auto set, const Both<T>& values) {
    for (const Side side : kSides)
      group_.add([&](Handler handler) { return set(side, values[side], std::move(handler)); });
    group_.wait();
  }

  /// Sends each stream its current format at its member's rate, unless either is missing. False if one is refused.
  bool setFormats(const Streams& streams, const Both<Rate>& rates) {
    // Atomic because the completions of several streams write this one flag, and they may run on
    // other threads.
    std::atomic<bool> accepted = true;
    const auto note = [&accepted](const auto& error, const auto& response) {
      if (!succeeded(error, response)) accepted = false;
    };
    for (const Stream& stream : streams) {
      const auto current = formatOf(entity_, stream);
      // A rate equal to Rate() counts as missing. Skipping a stream is not a refusal, so accepted
      // stays true.
      if (!current || rates[stream.side] == Rate()) continue;
      // The model's own format must not change before the member has accepted, so the rate is set
      // on a copy. All else in the format stays as it was.
      const auto format = current->copy();
      format->setSamplingRate(rates[stream.side]);
      const auto set =
          stream.type == kInput ? &AEMCommands::setInputStreamWithIndex : &AEMCommands::setOutputStreamWithIndex;
      AEMCommands& member = entity_.commandsTo(stream.side);
      // When add answers false, note is never called, so the refusal has to be recorded here.
      if (!group_.add([&](Handler handler) { return (member.*set)(stream.index, format, std::move(handler)); }, note)) {
        accepted = false;
      }
    }
    group_.wait();
    return accepted;
  }

 private:
  // Filters by type, so that stop and start can take the same list and each choose which kind goes
  // first.
  void sendToEach(const Streams& streams, DescriptorType type, bool (AEMCommands::*command)(std::uint16_t, Handler)) {
    for (const Stream& stream : streams) {
      if (stream.type != type) continue;
      group_.add([&](Handler handler) {
        return (entity_.commandsTo(stream.side).*command)(stream.index, std::move(handler));
      });
    }
  }

  Entity& entity_;
  CommandGroup group_;
};

// These two run on the handle's controller queue. They note what to go back to only then, because an earlier change
// may still have been under way when this one was asked for.

void changeSamplingRate(Entity& entity, const Objects<AVB17221AEMAudioUnit>& units, const Streams& streams,
                        const Rate& rate) {
  const Both<Rate> wanted{rate, rate};
  // Must be read before the first command goes out, since an accepted change shows in the models.
  const Both<Rate> old{units.local->currentSamplingRate(), units.remote->currentSamplingRate()};
  const auto setUnit = [&](Side side, const Rate& value, Handler handler) {
    // A unit with no known old rate cannot be sent back to it. Answering false without passing the
    // handler on tells the group not to wait for one.
    return value != Rate() &&
           entity.commandsTo(side).setAudioUnitWithIndex(units[side]->descriptorIndex(), value, std::move(handler));
  };
  Sequence sequence(entity);
  sequence.stop(streams);
  // Formats are touched only after both units have taken the rate. If a unit refuses,
  // setBothOrRollBack has already gone back and the formats are left alone. If a stream refuses,
  // the units get their old rates again, and then the formats follow them.
  if (sequence.setBothOrRollBack(setUnit, wanted, old) && !sequence.setFormats(streams, wanted)) {
    sequence.setBoth(setUnit, old);
    sequence.setFormats(streams, old);
  }
  // Reached whatever came of the change, so a refused request also ends with the streams being
  // told to start.
  sequence.start(streams);
}

void changeClockSource(Entity& entity, const Objects<AVB17221AEMClockDomain>& domains,
                       const Both<std::uint16_t>& sources) {
  // Evaluated once for the stop and again for the start, so the streams started are those that the
  // models place in the domains after the change.
  const auto streams = [&] {
    return gatherStreams([&](Side side, DescriptorType type) {
      return streamsInDomain(entity, side, type, domains[side]->descriptorIndex());
    });
  };
  const auto setDomain = [&](Side side, std::uint16_t source, Handler handler) {
    return entity.commandsTo(side).setClockDomainWithIndex(domains[side]->descriptorIndex(), source,
                                                           std::move(handler));
  };
  Sequence sequence(entity);
  sequence.stop(streams());
  // The old sources are read as this call's arguments are built: after the stop, but before either
  // domain is sent its new source.
  sequence.setBothOrRollBack(setDomain, sources,
                             {domains.local->clockSourceIndex(), domains.remote->clockSourceIndex()});
  sequence.start(streams());
}

// Whether both units, and every stream in their clock domains, have `rate`.
bool runsAt(const Entity& entity, const Objects<AVB17221AEMAudioUnit>& units, const Rate& rate) {
  // Looks at the streams of the clock domains only, not at others that the units map.
  const Streams streams = gatherStreams([&](Side side, DescriptorType type) {
    return streamsInDomain(entity, side, type, units[side]->clockDomainIndex());
  });
  const auto hasRate = [&](const Stream& stream) {
    const auto format = formatOf(entity, stream);
    // A stream without a format counts as not having the rate, so the change goes ahead.
    return format && format->samplingRate() == rate;
  };
  // With no streams in the domains all_of is true, and the units alone decide.
  return units.local->currentSamplingRate() == rate && units.remote->currentSamplingRate() == rate &&
         std::ranges::all_of(streams, hasRate);
}

}  // namespace

// sender_ is worked out from entity_, because the parameter has been moved from. This relies on
// entity_ being declared first.
PairRequest::PairRequest(std::shared_ptr<Entity> entity, std::uint64_t senderEntityID)
    : entity_(std::move(entity)), sender_(entity_->sideOf(senderEntityID)) {}

void PairRequest::setConfiguration(std::uint16_t position) const {
  const Both<Entity::Model> models{entity_->localModel(), entity_->remoteModel()};
  if (!models.local || !models.remote) return;
  const auto configurations = pairUp(*entity_, sender_, models[sender_]->configurations().valueAt(position));
  const auto controller = entity_->entityController();
  // The request counts as unfinished while a copy of the ticket exists, so the early return below
  // gives its place back.
  const auto ticket = entity_->configurationRequests_.admit();
  if (!configurations || !controller || !ticket) return;

  Both<std::uint16_t> wanted = indexesOf(*configurations);
  // The sender gets the very position it asked for, while the counterpart is addressed by its
  // descriptor index.
  wanted[sender_] = position;
  const Both<std::uint16_t> old{models.local->currentConfiguration(), models.remote->currentConfiguration()};
  const auto set = [this](Side side, std::uint16_t index, Handler handler) {
    return entity_->commandsTo(side).setConfiguration(index, std::move(handler));
  };
  // In one turn, so that no client connects a stream in between.
  entity_->controllerQueue().sync([&] {
    entity_->disconnectAllStreams();
    Sequence(*entity_).setBothOrRollBack(set, wanted, old);
    // The verdict above is not used: streams are connected again whether the change was taken or
    // rolled back.
    entity_->connectAllStreams();
  });
  // Further requests have piled up behind this one, among everybody's news. It counts until that pile has been seen to.
  controller->entityAccessQueue().async([ticket] {});
}

void PairRequest::setName(DescriptorType type, std::uint16_t index, std::uint16_t configuration,
                          std::uint16_t nameIndex, const std::string& name) const {
  const auto model = entity_->modelOf(sender_);
  const auto objects = pairUp(*entity_, sender_, model ? model->objectOfType(type, index, configuration) : nullptr);
  const auto ticket = entity_->nameRequests_.admit();
  if (!objects || !ticket) return;

  // Holds its own copies of all that it needs, because the commands may complete after setName has
  // returned.
  const auto rename = [entity = entity_, objects = *objects, name, nameIndex](Side side, Handler handler) {
    const AVB17221AEMModelObject& object = *objects[side];
    entity->commandsTo(side).setObjectOfType(object.descriptorType(), object.descriptorIndex(),
                                             object.configurationIndex(), name, nameIndex, std::move(handler));
  };
  // The handler keeps a copy of rename for the second command. The ticket moves on into that
  // command's handler, so the request counts until the twin is done as well.
  rename(Remote, [rename, ticket](const auto& error, const auto& response) {
    if (succeeded(error, response)) rename(Local, [ticket](const auto& /*error*/, const auto& /*response*/) {});
  });
}

void PairRequest::setSamplingRate(std::uint16_t unitIndex, const Rate& rate) const {
  const auto unit = currentObject<AVB17221AEMAudioUnit>(*entity_, sender_, DescriptorType::AudioUnit, unitIndex);
  const auto units = pairUp(*entity_, sender_, unit);
  const auto ticket = entity_->clockingRequests_.admit();
  // runsAt has to come last, as it dereferences units, which the first test has found to be there.
  if (!units || !ticket || rate == Rate() || runsAt(*entity_, *units, rate)) return;

  // Joins the streams that a unit maps with those of its clock domain. If it maps 0, 0, 1 and the
  // domain holds 1, 2, the result is 0, 1, 2. The list is fixed now, and changeSamplingRate uses
  // it as it stands.
  Streams streams = gatherStreams([&](Side side, DescriptorType type) {
    const AVB17221AEMAudioUnit& each = *(*units)[side];
    Indexes indexes = streamsMappedBy(each, type);
    std::ranges::copy(streamsInDomain(*entity_, side, type, each.clockDomainIndex()), std::back_inserter(indexes));
    return indexes;
  });
  entity_->controllerQueue().async([entity = entity_, units = *units, streams = std::move(streams), rate, ticket] {
    changeSamplingRate(*entity, units, streams, rate);
  });
}

void PairRequest::setClockSource(std::uint16_t domainIndex, std::uint16_t sourceIndex) const {
  const auto domain =
      currentObject<AVB17221AEMClockDomain>(*entity_, sender_, DescriptorType::ClockDomain, domainIndex);
  // Looked up as a plain model object, since only the descriptor index of a source is needed.
  const auto source = currentObject(*entity_, sender_, DescriptorType::ClockSource, sourceIndex);
  const auto domains = pairUp(*entity_, sender_, domain);
  const auto sources = pairUp(*entity_, sender_, source, Counterpart::First);
  const auto ticket = entity_->clockingRequests_.admit();
  if (!domains || !sources || !ticket) return;

  // The closure owns what it uses, including the ticket, so the request counts until its turn on
  // the queue is over.
  entity_->controllerQueue().async([entity = entity_, domains = *domains, sources = indexesOf(*sources), ticket] {
    changeClockSource(*entity, domains, sources);
  });
}

}  // namespace kelvane
