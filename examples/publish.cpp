// Publishes a small audio entity on a network interface, until it is interrupted.
//
//     publish <interface> [--entity-id HEX] [--controls N]

#include <charconv>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "audio_entity.h"
#include "kelvane/interface/hardware_interface.h"
#include "kelvane/platform/eui64.h"
#include "kelvane/platform/log.h"

using namespace kelvane;

namespace {

struct Options {
  const char* interfaceName = nullptr;
  std::uint64_t entityID = 0;  // The interface's own.
  std::uint16_t controls = 1;
};

bool parseNumber(std::string_view text, auto& number, int base) {
  if (base == 16 && text.starts_with("0x")) text.remove_prefix(2);
  const auto [end, error] = std::from_chars(text.begin(), text.end(), number, base);
  return error == std::errc() && end == text.end();
}

std::optional<Options> parseOptions(int argc, char** argv) {
  if (argc % 2 != 0 || argv[1][0] == '-') return std::nullopt;
  Options options{argv[1]};
  for (int i = 2; i < argc; i += 2) {
    const std::string_view name = argv[i];
    const bool valid = (name == "--entity-id" && parseNumber(argv[i + 1], options.entityID, 16)) ||
                       (name == "--controls" && parseNumber(argv[i + 1], options.controls, 10));
    if (!valid) return std::nullopt;
  }
  return options;
}

int refuse(const char* subject, const char* reason) {
  std::fprintf(stderr, "%s: %s\n", subject, reason);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parseOptions(argc, argv);
  if (!options) return refuse("usage", "publish <interface> [--entity-id HEX] [--controls N]");

  // Before the library starts its threads, so that the signals wait for `sigwait`.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  const char* name = options->interfaceName;
  const LogSink usualLog = setLogSink([](const LogRecord&) {});  // Switching AV mode is talkative.
  if (!AVBInterface::isAVBCapableInterfaceNamed(name)) return refuse(name, "no such Ethernet interface");
  if (!AVBInterface::enableAVBOnInterfaceNamed(name)) return refuse(name, "AV mode needs the CAP_NET_RAW capability");
  setLogSink(usualLog);

  const auto interface = AVBEthernetInterface::create(name);
  // By default named after the interface's own address, so that those published on two interfaces of a host are two.
  std::uint64_t entityID = options->entityID;
  if (entityID == 0) {
    const auto macAddress = interface->macAddress();
    entityID = macAddress ? eui64FromMACAddress(macAddress->toInteger()) : AVBInterface::myEntityID();
  }
  const auto model = example::audioModel(*interface, entityID, options->controls);
  const auto entity = AVBVirtualEntity::create<example::AudioEntity>(model, interface);
  if (!entity || !entity->publishEntity()) return refuse(name, "cannot publish the entity");
  std::printf("published 0x%016" PRIx64 "\n", entityID);
  std::fflush(stdout);

  int received = 0;
  sigwait(&signals, &received);
  entity->unpublishEntity();
}
