// Discovers the entities on a network interface and prints their models.
//
//     inspect <interface> [--seconds N]

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

#include "kelvane/controller/avdecc_controller.h"
#include "kelvane/platform/log.h"

using namespace kelvane;

namespace {

// The two failures differ in what was printed: 1 comes after a loop that still went through the
// other entities, while 2 is returned before a single model is written.
constexpr int kUnreadEntity = 1;
constexpr int kCannotStart = 2;

// The number must fill the whole text: "5" gives 5, while "", "-1", "5s" and a value too large for
// unsigned give nullopt.
std::optional<unsigned> parseSeconds(std::string_view text) {
  unsigned seconds = 0;
  const auto [end, error] = std::from_chars(text.begin(), text.end(), seconds);
  return error == std::errc() && end == text.end() ? std::optional(seconds) : std::nullopt;
}

int refuse(const char* interfaceName, const char* reason) {
  std::fprintf(stderr, "inspect: %s: %s\n", interfaceName, reason);
  return kCannotStart;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<unsigned> seconds;
  if (argc == 2) seconds = 2;
  if (argc == 4 && std::string_view(argv[2]) == "--seconds") seconds = parseSeconds(argv[3]);
  // Testing `seconds` first matters: it is empty for argument counts other than 2 and 4, so
  // argv[1] is not touched when it may be missing.
  if (!seconds || argv[1][0] == '-') {
    std::fputs("usage: inspect <interface> [--seconds N]\n", stderr);
    return kCannotStart;
  }

  const char* name = argv[1];
  const LogSink usualLog = setLogSink([](const LogRecord&) {});  // Switching AV mode is talkative.
  if (!AVBInterface::isAVBCapableInterfaceNamed(name)) return refuse(name, "no such Ethernet interface");
  if (!AVBInterface::enableAVBOnInterfaceNamed(name)) return refuse(name, "AV mode needs the CAP_NET_RAW capability");
  setLogSink(usualLog);

  const auto controller = AVBAVDECCController::create();
  if (controller) controller->startInterfaceMatching();
  // Each step yields null if the one before did, so a single test of `discovery` covers the
  // controller, the interface and the discovery.
  const auto interface = controller ? controller->interfaceWithName(name) : nullptr;
  const auto discovery = interface ? interface->entityDiscovery() : nullptr;
  if (!discovery || !discovery->discoverEntities()) return refuse(name, "cannot start discovery");
  // Entities are gathered in the background during this sleep; with 0 seconds the list below is
  // read at once.
  Clock::sleepFor(std::chrono::seconds(*seconds));

  int status = 0;
  for (const auto& [entityID, entity] : controller->entities()) {
    entity->makeInterfaceActive(interface);
    entity->enumerate();
    // An entity without a model changes the exit status but does not end the loop, so the
    // remaining ones are still printed.
    if (const auto model = entity->entityModel()) {
      std::fputs(model->debugLogStringWithIndentation("").c_str(), stdout);
    } else {
      std::fprintf(stderr, "inspect: cannot read entity 0x%016" PRIx64 "\n", entityID);
      status = kUnreadEntity;
    }
  }
  return status;
}
