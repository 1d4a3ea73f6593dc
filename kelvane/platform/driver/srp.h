#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "kelvane/platform/driver/adapter.h"
#include "kelvane/platform/driver/mrp_participant.h"
#include "kelvane/platform/driver/srp_attributes.h"

// An end station's side of MVRP and MSRP. Everything here is made, called and released on the adapter's queue.

namespace kelvane::driver::mrp {

/// An application's participant on one interface.
class Port {
 public:
  class Observer {
   public:
    /// A peer has registered, changed or withdrawn `attribute`.
    virtual void indicate(const Attribute& attribute, bool registered) = 0;

    /// While this is true, frames are dropped. Peers repeat them, whereas a dropped indication would be lost for good.
    virtual bool isCongested() const = 0;

   protected:
    ~Observer() = default;
  };

  virtual ~Port() = default;

  const Participant& participant() const { return participant_; }

  /// `observer` is borrowed until it is removed.
  void addObserver(Observer& observer) { observers_.push_back(&observer); }
  void removeObserver(Observer& observer) { std::erase(observers_, &observer); }

 protected:
  Port(const Application& application, const std::shared_ptr<Adapter>& adapter);

  /// Whether a received item is passed over. `fromThisHost` if another process on the same interface sent it.
  virtual bool ignores(const Pdu::Item& item, bool fromThisHost) const = 0;

  /// Tells the observers.
  virtual void indicate(const Attribute& attribute, bool registered);

  Participant participant_;

 private:
  void receive(const Frame& frame);

  const Application& application_;
  const std::shared_ptr<Adapter> adapter_;
  Adapter::Subscription subscription_;
  std::vector<Observer*> observers_;
};

/// The VLANs that an interface is a member of.
class MVRPPort final : public Port {
 public:
  /// The interface's one port, which lasts while somebody holds it.
  static std::shared_ptr<MVRPPort> of(const std::shared_ptr<Adapter>& adapter);

  explicit MVRPPort(const std::shared_ptr<Adapter>& adapter) : Port(kMVRP, adapter) {}

  /// Counted: the VLAN is declared until each join has been undone.
  void join(std::uint16_t vlanID);
  void leave(std::uint16_t vlanID);

 private:
  bool ignores(const Pdu::Item& item, bool fromThisHost) const override;

  std::map<std::uint16_t, std::size_t> members_;
};

/// An interface's streams and SRP domain.
///
/// Bridges forward a stream only within its VLAN, so the port joins that of each stream it talks or is ready for.
class MSRPPort final : public Port {
 public:
  /// The interface's one port, which lasts while somebody holds it.
  static std::shared_ptr<MSRPPort> of(const std::shared_ptr<Adapter>& adapter);

  explicit MSRPPort(const std::shared_ptr<Adapter>& adapter);
  ~MSRPPort() override;

  void declareTalker(const Talker& talker);
  void withdrawTalker(std::uint64_t streamID);

  /// The listener is ready while the stream's talker is advertised, and asks in vain otherwise.
  void declareListener(std::uint64_t streamID);
  void withdrawListener(std::uint64_t streamID);

  /// The parameters in use for class A or B: the neighbour's, or else the defaults.
  const Domain& domain(std::uint8_t trafficClass) const { return domains_.at(trafficClass); }

 private:
  bool ignores(const Pdu::Item& item, bool fromThisHost) const override;
  void indicate(const Attribute& attribute, bool registered) override;
  void updateListener(std::uint64_t streamID);
  void updateDomains();
  Domain neighboursDomainOr(const Domain& fallback) const;
  void setVLAN(Participant::Key declaration, std::uint16_t vlanID);

  const std::shared_ptr<MVRPPort> mvrp_;
  std::map<Participant::Key, std::uint16_t> vlans_;  // The one joined for each declaration.
  std::set<std::uint64_t> listeners_;
  std::map<std::uint8_t, Domain> domains_;
};

}  // namespace kelvane::driver::mrp
