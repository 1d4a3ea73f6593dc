// Ending every connection of the remote entity.

#include <atomic>

#include "kelvane/controller/built_in_entity.h"
#include "kelvane/controller/completion.h"
#include "kelvane/controller/internal/command_group.h"
#include "kelvane/model/topology/stream.h"
#include "kelvane/platform/log.h"

namespace kelvane {
namespace {

using Message = AVB17221ACMPMessage;

// All streams are cleared at once, each by a chain of completions.
class Clearing {
 public:
  Clearing(AVBAVDECCEntity& entity, std::uint64_t entityID)
      : entity_(entity), group_(formatted("varnuco.avb.entity.0x%016" PRIx64 ".clear", entityID)) {}

  bool run(const AVB17221AEMConfiguration& configuration) {
    for (const auto& stream : configuration.inputStreams()) clearInput(stream->descriptorIndex());
    for (const auto& stream : configuration.outputStreams()) clearOutput(stream->descriptorIndex());
    group_.wait();
    return !failed_;
  }

 private:
  // The search for the listeners of one output.
  struct Survey {
    std::uint16_t stream;
    std::uint16_t count;
    std::uint16_t next = 0;
    std::vector<Message> connections = {};
  };

  // Notes a failure, and passes the verdict on.
  bool require(bool condition) {
    if (!condition) failed_ = true;
    return condition;
  }

  bool send(auto command, auto... completion) {
    return require(group_.add(std::move(command), std::move(completion)...));
  }

  void clearInput(std::uint16_t stream) {
    send([&](auto handler) { return entity_.getInputStreamStateWithUniqueIndex(stream, handler); },
         [this, stream](const auto& error, const Message& state) {
           if (require(succeeded(error, state)) && state.connectionCount() != 0) disconnectInput(stream, state);
         });
  }

  void disconnectInput(std::uint16_t stream, const Message& state) {
    send([&](auto handler) {
      return entity_.disconnectInputStreamWithUniqueIndex(stream, state.talkerEntityID(), state.talkerUniqueID(),
                                                          handler);
    });
  }

  void clearOutput(std::uint16_t stream) {
    send([&](auto handler) { return entity_.getOutputStreamStateWithUniqueIndex(stream, handler); },
         [this, stream](const auto& error, const Message& state) {
           if (!require(succeeded(error, state))) return;
           proceed(std::make_shared<Survey>(Survey{stream, state.connectionCount()}));
         });
  }

  // One query at a time, so that a talker that claims thousands of listeners and falls silent costs one timeout.
  void proceed(const std::shared_ptr<Survey>& survey) {
    const auto query = [&](auto handler) {
      return entity_.getOutputStreamConnectionWithUniqueIndex(survey->stream, survey->next++, std::move(handler));
    };
    const auto record = [this, survey](const auto& error, const Message& connection) {
      if (require(succeeded(error, connection))) survey->connections.push_back(connection);
      wasAnswered(error) ? proceed(survey) : finish(*survey);
    };
    if (survey->next == survey->count || !send(query, record)) finish(*survey);
  }

  // Not before the last query, since a talker renumbers its connections when one ends.
  void finish(const Survey& survey) {
    for (const Message& connection : survey.connections) disconnectListener(survey.stream, connection);
  }

  void disconnectListener(std::uint16_t stream, const Message& connection) {
    const auto command = [&](auto handler) {
      return entity_.disconnectListenerEntityID(connection.listenerEntityID(), connection.listenerUniqueID(),
                                                connection.talkerEntityID(), connection.talkerUniqueID(),
                                                std::move(handler));
    };
    send(command, [this, stream, connection](const auto& error, const Message& response) {
      const bool answered = wasAnswered(error);
      if (!require(answered || error->is(KSReturn::Timeout))) return;
      // A listener that is silent, or knows of no such connection, will not tell the talker.
      if (!answered || response.status() == ACMPStatus::NotConnected) disconnectOutput(stream, connection);
    });
  }

  void disconnectOutput(std::uint16_t stream, const Message& connection) {
    send([&](auto handler) {
      return entity_.disconnectOutputStreamWithUniqueIndex(stream, connection.listenerEntityID(),
                                                           connection.listenerUniqueID(), handler);
    });
  }

  AVBAVDECCEntity& entity_;
  CommandGroup group_;
  std::atomic<bool> failed_ = false;
};

}  // namespace

bool AVBBuiltInAVDECCEntity::clearAllConnections() {
  const Model model = remoteModel();
  if (!model || !acmpService()) return false;
  return controllerQueue().sync([&] {
    const auto configuration = model->currentConfigurationObject();
    return !configuration || Clearing(*this, model->entityID()).run(*configuration);
  });
}

}  // namespace kelvane
