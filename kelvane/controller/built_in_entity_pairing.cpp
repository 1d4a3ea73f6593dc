// Connecting the twin's streams with the remote entity's.

#include "kelvane/controller/built_in_entity.h"
#include "kelvane/controller/completion.h"
#include "kelvane/model/topology/stream.h"
#include "kelvane/platform/log.h"
#include "kelvane/protocol/acmp_interface.h"

namespace kelvane {
namespace {

using enum ACMPMessageType;
using enum AVBBuiltInAVDECCEntity::Side;

constexpr auto kInput = DescriptorType::StreamInput;
constexpr auto kOutput = DescriptorType::StreamOutput;

// Both parts arrive together from the completion. The status in `message` counts as the peer's
// reply only when `wasAnswered` accepts `error`.
struct Outcome {
  std::optional<Error> error;
  AVB17221ACMPMessage message;
};

// The log names the connection by its listener end. `attempt` has to read on from "Trying to", as
// "connect RX" does.
void logFailure(const char* attempt, const AVB17221ACMPMessage& message, const std::string& reason) {
  logDefault("Trying to %s for 0x%016" PRIx64 ":0x%04hx failed with %s\n", attempt, message.listenerEntityID(),
             message.listenerUniqueID(), reason.c_str());
}

// Sends `command` and waits for its outcome, which is logged if it is not a response. Nothing if it could not be sent.
std::optional<Outcome> exchange(AVB17221ACMPInterface& service, const std::optional<AVB17221ACMPMessage>& command,
                                const char* attempt) {
  // Shared, since a refused command still completes, after this function has returned.
  struct State {
    Semaphore completed;
    Outcome outcome;
  };
  const auto state = std::make_shared<State>();
  const auto complete = [state](const std::optional<Error>& error, const AVB17221ACMPMessage& message) {
    // Stored before the signal, so that the waiting thread finds a complete outcome when it wakes.
    state->outcome = {error, message};
    state->completed.signal();
  };
  // An empty `command` takes the same way out as a refused one, so callers need no check of their
  // own on what `acmpCommand` gives them.
  if (!command || !service.sendACMPCommandMessage(*command, complete)) return std::nullopt;
  state->completed.wait();

  const auto& [error, message] = state->outcome;
  // An error that still counts as an answer is not logged here. It is left to the caller, which
  // knows whether the status matters: `perform` logs it, `freeListener` ignores it.
  if (error && !wasAnswered(error)) {
    logFailure(attempt, message, formatted("error 0x%08x", static_cast<std::uint32_t>(error->code())));
  }
  return state->outcome;
}

// The same for a command that has to succeed.
bool perform(AVB17221ACMPInterface& service, const std::optional<AVB17221ACMPMessage>& command, const char* attempt) {
  const auto outcome = exchange(service, command, attempt);
  // Nothing to log here: `exchange` has already reported a command that went unanswered.
  if (!outcome || !wasAnswered(outcome->error)) return false;
  const ACMPStatus status = outcome->message.status();
  if (status == ACMPStatus::Success) return true;
  logFailure(attempt, outcome->message, formatted("status 0x%02hhx", std::to_underlying(status)));
  return false;
}

// Like `all_of`, but it goes on after a failure.
bool tryAll(const auto& items, auto attempt) {
  bool allSucceeded = true;
  // The attempt stands on the left of `&&` so that it runs even when an earlier one failed. With
  // results true, false, true, all three items are tried and the answer is false. An empty list
  // gives true, which is why connecting a stream that does not exist counts as success.
  for (const auto& item : items) allSucceeded = attempt(item) && allSucceeded;
  return allSucceeded;
}

// Those of the current configuration, the inputs first.
std::vector<std::shared_ptr<AVB17221AEMStream>> streamsOf(const AVB17221AEMEntity& model) {
  const auto configuration = model.currentConfigurationObject();
  if (!configuration) return {};
  auto streams = configuration->inputStreams().toVector();
  for (const auto& stream : configuration->outputStreams()) streams.push_back(stream);
  return streams;
}

}  // namespace

// One connection

std::shared_ptr<AVB17221ACMPInterface> AVBBuiltInAVDECCEntity::acmpService() const {
  const auto interface = activeInterface();
  return interface ? interface->acmp() : nullptr;
}

// Does what it can: false only if the listener could not even be asked.
bool AVBBuiltInAVDECCEntity::freeListener(AVB17221ACMPInterface& service, StreamEnd listener) const {
  // The talker is left empty because the question is which one the listener has now, and that may
  // be one outside this pair.
  const auto state = exchange(service, acmpCommand(GetRXStateCommand, listener, {}), "read RX state");
  if (state && wasAnswered(state->error) && state->message.connectionCount() != 0) {
    const StreamEnd talker{state->message.talkerEntityID(), state->message.talkerUniqueID()};
    logDefault("Already has connection from 0x%016" PRIx64 ":0x%04hx\n", talker.entityID, talker.uniqueID);
    // The result is dropped on purpose, since the connect command that follows in `connectPair`
    // decides about success.
    exchange(service, acmpCommand(DisconnectRXCommand, listener, talker), "disconnect RX");
  }
  // An outcome exists even when the listener stayed silent, so a timeout gives true here and the
  // connection is still attempted.
  return state.has_value();
}

bool AVBBuiltInAVDECCEntity::connectPair(const Connection& connection, ACMPFlags flags) const {
  const auto& [listener, talker] = connection;
  const auto service = acmpService();
  if (!service) return false;
  const bool asked = freeListener(*service, listener);
  // `asked` comes last so that the connect command goes out even if the listener's state could not
  // be read. The result is then false all the same.
  return perform(*service, acmpCommand(ConnectRXCommand, listener, talker, flags), "connect RX") && asked;
}

bool AVBBuiltInAVDECCEntity::disconnectPair(const Connection& connection) const {
  const auto& [listener, talker] = connection;
  const auto service = acmpService();
  // Success is the one status that passes, so a listener that answers `NotConnected` makes this
  // false.
  return service && perform(*service, acmpCommand(DisconnectRXCommand, listener, talker), "disconnect RX");
}

// One stream

auto AVBBuiltInAVDECCEntity::connectionsOf(Side side, DescriptorType type, std::uint16_t index) const
    -> std::vector<Connection> {
  const Model twin = localModel();
  const Model model = modelOf(side);
  const auto configuration = model ? model->currentConfigurationObject() : nullptr;
  // The twin is needed for the remote side too, since its entity ID is one end of every pair.
  if (!twin || !configuration) return {};

  // The remote end goes by its advertised ID and not by the one in its model, in keeping with
  // `sideOf`.
  const auto entityIDOf = [&](Side member) { return member == Local ? twin->entityID() : advertisedEntityID(); };
  const StreamEnd near{entityIDOf(side), index};
  std::vector<Connection> connections;
  for (const auto& counterpart : counterpartsOf(side, configuration->objectOfType(type, index))) {
    const StreamEnd far{entityIDOf(opposite(side)), counterpart->descriptorIndex()};
    // `Connection` lists the listener first, and an input listens. For the twin's input 2 with the
    // remote output 5 as counterpart, the listener is twin:2 and the talker remote:5. For the
    // twin's output 2 and the remote input 5, the listener is remote:5 and the talker twin:2.
    connections.push_back(type == kInput ? Connection{near, far} : Connection{far, near});
  }
  return connections;
}

bool AVBBuiltInAVDECCEntity::connectStream(Side side, DescriptorType type, std::uint16_t index, ACMPFlags flags) {
  // The queue is held until the last pair is done, so other operations cannot come between.
  // `connectAllStreams` gets here while already on the queue, and so relies on `sync` being
  // allowed to nest.
  return controllerQueue().sync([&] {
    return tryAll(connectionsOf(side, type, index), [&](const Connection& each) { return connectPair(each, flags); });
  });
}

bool AVBBuiltInAVDECCEntity::disconnectStream(Side side, DescriptorType type, std::uint16_t index) {
  return controllerQueue().sync([&] {
    return tryAll(connectionsOf(side, type, index), [&](const Connection& each) { return disconnectPair(each); });
  });
}

// In these wrappers the side and type say who listens: a local input or a remote output makes the
// twin the listener, the other two make the remote entity the listener.
bool AVBBuiltInAVDECCEntity::connectLocalInputStreamWithIndex(std::uint16_t index, bool streamingWait, bool classB) {
  return connectStream(Local, kInput, index, connectionFlags(streamingWait, classB));
}

bool AVBBuiltInAVDECCEntity::connectLocalOutputStreamWithIndex(std::uint16_t index, bool streamingWait, bool classB) {
  return connectStream(Local, kOutput, index, connectionFlags(streamingWait, classB));
}

bool AVBBuiltInAVDECCEntity::connectRemoteInputStreamWithIndex(std::uint16_t index, bool streamingWait, bool classB) {
  return connectStream(Remote, kInput, index, connectionFlags(streamingWait, classB));
}

bool AVBBuiltInAVDECCEntity::connectRemoteOutputStreamWithIndex(std::uint16_t index, bool streamingWait, bool classB) {
  return connectStream(Remote, kOutput, index, connectionFlags(streamingWait, classB));
}

bool AVBBuiltInAVDECCEntity::disconnectLocalInputStreamWithIndex(std::uint16_t index) {
  return disconnectStream(Local, kInput, index);
}

bool AVBBuiltInAVDECCEntity::disconnectLocalOutputStreamWithIndex(std::uint16_t index) {
  return disconnectStream(Local, kOutput, index);
}

bool AVBBuiltInAVDECCEntity::disconnectRemoteInputStreamWithIndex(std::uint16_t index) {
  return disconnectStream(Remote, kInput, index);
}

bool AVBBuiltInAVDECCEntity::disconnectRemoteOutputStreamWithIndex(std::uint16_t index) {
  return disconnectStream(Remote, kOutput, index);
}

// All streams

bool AVBBuiltInAVDECCEntity::connectInCommonClass(const std::shared_ptr<AVB17221AEMStream>& localStream) {
  // Starts from the twin's own classes and strikes out what a counterpart lacks. If the twin's
  // stream has A and B and its counterpart just B, B remains. If one counterpart has just A and
  // another just B, nothing remains, and the stream fails without a command being sent.
  bool classA = localStream->isClassA();
  bool classB = localStream->isClassB();
  for (const auto& counterpart : remoteObjectsForLocalObject(localStream)) {
    const auto remoteStream = std::dynamic_pointer_cast<AVB17221AEMStream>(counterpart);
    if (!remoteStream) continue;
    classA = classA && remoteStream->isClassA();
    classB = classB && remoteStream->isClassB();
  }
  if (!classA && !classB) return false;
  return connectStream(Local, localStream->descriptorType(), localStream->descriptorIndex(),
                       classA ? ACMPFlags::None : ACMPFlags::ClassB);
}

bool AVBBuiltInAVDECCEntity::connectAllStreams() {
  return controllerQueue().sync([this] {
    const Model twin = localModel();
    if (!twin || !remoteModel()) return false;
    const bool connected =
        tryAll(streamsOf(*twin), [this](const auto& stream) { return connectInCommonClass(stream); });
    // The early return above leaves `isConnected` as it was; from here on it follows the result.
    setConnected(connected);
    // This ends the pairs that did succeed. Connections that `freeListener` dropped on the way are
    // not restored.
    if (!connected) disconnectAllStreams();
    return connected;
  });
}

bool AVBBuiltInAVDECCEntity::disconnectAllStreams() {
  return controllerQueue().sync([this] {
    const Model twin = localModel();
    if (!twin || !remoteModel()) return false;
    const bool disconnected = tryAll(streamsOf(*twin), [this](const auto& stream) {
      return disconnectStream(Local, stream->descriptorType(), stream->descriptorIndex());
    });
    // Cleared even if a stream could not be disconnected, so the return value is what tells of
    // leftovers.
    setConnected(false);
    return disconnected;
  });
}

}  // namespace kelvane
