/*
 * Reads the clock, parent and port state of a local ptp4l over a Unix datagram socket.
 * `queryPtp4l` opens one `Session`, asks for the default and parent data sets, and then has
 * `addPort` ask for three more per port. All answers share one buffer and one deadline, so fields
 * must be copied out before the next request. A single missing or malformed answer discards the
 * whole result.
 */
#include "kelvane/platform/driver/ptp4l.h"

#include <poll.h>
#include <sys/un.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "kelvane/platform/internal/file_descriptor.h"
#include "kelvane/platform/text.h"

namespace kelvane::driver {
namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;

enum class DataSet : std::uint16_t {
  Default = 0x2000,
  Parent = 0x2002,
  Port = 0x2004,
  PortExtras = 0xC002,      // linuxptp's PORT_DATA_SET_NP
  PortProperties = 0xC004,  // and its PORT_PROPERTIES_NP.
};

enum class Action : std::uint8_t { Get = 0, Response = 2 };
enum class PortRole : std::uint8_t { Uncalibrated = 8, Slave = 9 };

// A management message.
constexpr std::uint8_t kGPTPManagement = 0x1D;  // The transport-specific nibble and the message type.
constexpr std::uint8_t kVersion = 2;
constexpr std::uint8_t kManagementControl = 4;
constexpr std::uint8_t kNoInterval = 0x7F;
constexpr std::uint16_t kManagementTLV = 1;
constexpr std::uint16_t kAllPorts = 0xFFFF;
constexpr std::uint64_t kAllClocks = ~std::uint64_t{0};
constexpr std::size_t kSequenceOffset = 30;
constexpr std::size_t kActionOffset = 46;
// The TLV starts with three 16-bit fields, its type, length and data set identifier, so the data
// begins at 48 + 6 = 54.
constexpr std::size_t kTLVOffset = 48;
constexpr std::size_t kDataOffset = 54;
constexpr std::size_t kLongestMessage = 1500;

// Within the data sets.
constexpr std::size_t kPortCountOffset = 2;
constexpr std::size_t kClockIdentityOffset = 10;
constexpr std::size_t kGrandmasterOffset = 24;
constexpr std::size_t kPortRoleOffset = 10;
constexpr std::size_t kPeerDelayOffset = 12;
constexpr std::size_t kASCapableOffset = 4;
constexpr std::size_t kInterfaceNameOffset = 12;
constexpr unsigned kScaledNanosecondShift = 16;

// This bounds the whole session rather than each answer, so the number of ports does not lengthen
// the wait.
constexpr auto kPatience = 250ms;

// One conversation. Its socket lives no longer, so ptp4l can never block on answers that nobody reads.
class Session {
 public:
  bool connect(const std::string& path) {
    sockaddr_un address{.sun_family = AF_UNIX};
    // The path must leave room for a terminating zero, which the zeroed address already holds.
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    path.copy(address.sun_path, path.size());
    // Binding to no name has Linux make one up for the answers, and leaves no file behind.
    return socket_.bind(address, sizeof address.sun_family) && socket_.connect(address);
  }

  // A reader of the data set, valid until the next call; a failed one if it does not come.
  ByteReader get(DataSet dataSet, std::uint16_t port = kAllPorts) {
    if (sendRequest(dataSet, port)) {
      while (const auto message = receive()) {
        ByteReader reader(*message);
        reader.seek(kSequenceOffset);
        // Messages with another sequence number are skipped until the deadline. One with the right
        // number ends the wait, even if `dataOf` then rejects it.
        if (reader.u16() == sequence_) return dataOf(*message, dataSet);
      }
    }
    return dataOf({}, dataSet);
  }

 private:
  bool sendRequest(DataSet dataSet, std::uint16_t port) {
    // Fields that the writer skips stay zero, among them the domain number and the hop counts. The
    // message ends where the data would begin, because a question carries none.
    std::array<std::uint8_t, kDataOffset> message{};
    ByteWriter writer(message);
    writer.u8(kGPTPManagement).u8(kVersion).u16(message.size()).seek(kSequenceOffset);
    writer.u16(++sequence_).u8(kManagementControl).u8(kNoInterval).u64(kAllClocks).u16(port);
    writer.seek(kActionOffset);  // No boundary hops: the question stays with this ptp4l, off the wire.
    writer.write(Action::Get).seek(kTLVOffset);
    // The length counts what follows it, here only the two bytes of the identifier.
    writer.u16(kManagementTLV).u16(sizeof dataSet).write(dataSet);
    return send(socket_.get(), message.data(), message.size(), MSG_NOSIGNAL) >= 0;
  }

  std::optional<ByteView> receive() {
    // Rounding up keeps a remainder such as 0.4 ms from becoming a zero timeout, which would give
    // up before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - steady_clock::now());
    pollfd event{.fd = socket_.get(), .events = POLLIN};
    if (left <= 0ms || poll(&event, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    const ssize_t size = recv(socket_.get(), buffer_.data(), buffer_.size(), 0);
    if (size < 0) return std::nullopt;
    // The view points into `buffer_`, which the next receive overwrites.
    return ByteView(buffer_).first(size);
  }

  static ByteReader dataOf(ByteView message, DataSet dataSet) {
    ByteReader reader(message);
    reader.seek(kActionOffset);
    const auto action = reader.read<Action>();
    reader.seek(kTLVOffset);
    const std::uint16_t type = reader.u16();
    // The inner read takes the TLV's length and the outer one that many bytes, so later reads
    // cannot run past the value. A length of 22 leaves 20 bytes of data after the identifier.
    ByteReader value(reader.bytes(reader.u16()));
    const bool isAnswer = action == Action::Response && type == kManagementTLV && value.read<DataSet>() == dataSet;
    ByteReader data(value.rest());
    if (!isAnswer) data.fail();
    return data;
  }

  // Being non-blocking, a send to a full peer or a receive with nothing waiting fails at once
  // instead of outlasting the deadline.
  const FileDescriptor socket_ = FileDescriptor::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK);
  const steady_clock::time_point deadline_ = steady_clock::now() + kPatience;
  std::uint16_t sequence_ = 0;
  std::array<std::uint8_t, kLongestMessage> buffer_{};
};

template <class T>
T fieldAt(ByteReader& reader, std::size_t offset) {
  reader.seek(offset);
  return reader.read<T>();
}

struct PortIdentity {
  std::uint64_t clock = 0;
  std::uint16_t number = 0;
};

bool addPort(Session& session, std::uint16_t number, const PortIdentity& parent, GPTPState& state) {
  GPTPPortState port{.portNumber = number};

  ByteReader link = session.get(DataSet::Port, number);
  const auto role = fieldAt<PortRole>(link, kPortRoleOffset);
  // The delay is in units of 1/65536 ns: 32768000 >> 16 gives 500 ns. The clamp below turns a
  // negative delay into 0 and caps one too large for 32 bits.
  const auto delay = fieldAt<std::int64_t>(link, kPeerDelayOffset) >> kScaledNanosecondShift;
  port.propagationDelay = static_cast<std::uint32_t>(std::clamp<std::int64_t>(delay, 0, UINT32_MAX));
  if (role == PortRole::Slave || role == PortRole::Uncalibrated) {
    // gPTP goes from hop to hop, so the parent is the neighbour.
    port.remoteClockIdentity = parent.clock;
    port.remotePortNumber = parent.number;
  }

  ByteReader extras = session.get(DataSet::PortExtras, number);
  port.asCapable = fieldAt<std::int32_t>(extras, kASCapableOffset) != 0;

  ByteReader properties = session.get(DataSet::PortProperties, number);
  // A length byte precedes the name, and reading it leaves the reader at the first character. The
  // text must be taken before another `get` reuses the buffer.
  const ByteView name = properties.bytes(fieldAt<std::uint8_t>(properties, kInterfaceNameOffset));
  state.ports.emplace(textOf(name), port);
  // The port has been entered even when this is false, so the caller must then drop the state.
  return link.ok() && extras.ok() && properties.ok();
}

}  // namespace

std::optional<GPTPState> queryPtp4l(const std::string& socketPath) {
  Session session;
  if (!session.connect(socketPath)) return std::nullopt;
  GPTPState state;

  ByteReader clock = session.get(DataSet::Default);
  const auto portCount = fieldAt<std::uint16_t>(clock, kPortCountOffset);
  state.clockIdentity = fieldAt<std::uint64_t>(clock, kClockIdentityOffset);

  ByteReader upstream = session.get(DataSet::Parent);
  // Braced initializers are evaluated from left to right, so the clock is read before the port
  // number that follows it.
  const PortIdentity parent{upstream.u64(), upstream.u16()};
  state.grandmasterIdentity = fieldAt<std::uint64_t>(upstream, kGrandmasterOffset);
  if (!clock.ok() || !upstream.ok()) return std::nullopt;

  state.path = {state.grandmasterIdentity, parent.clock, state.clockIdentity};
  // Equal neighbours collapse. If the grandmaster G is also the parent of clock C, {G, G, C}
  // becomes {G, C}, and a clock that is its own grandmaster and parent leaves one entry.
  state.path.erase(std::unique(state.path.begin(), state.path.end()), state.path.end());

  for (std::uint16_t i = 0; i < portCount; ++i) {
    // Port numbers start at 1.
    if (!addPort(session, i + 1, parent, state)) return std::nullopt;
  }
  return state;
}

}  // namespace kelvane::driver
