#include "kelvane/virtual/device_clients.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/virtual/validator/valid_model.h"

namespace kelvane {
namespace {

using Array = Plist::Array;
using Dictionary = Plist::Dictionary;

// Notes each request, and answers it with the request's name.
class TestDaemon : public ORLDeviceService {
 public:
  void addVistalDevice(const Plist& device) override { note(__func__, {device}); }
  void removeVistalDevice(const Plist& device) override { note(__func__, {device}); }
  void getVistalDeviceList(const Reply& reply) override { note(__func__, {}, reply); }
  void addSondraDevice(const Plist& device) override { note(__func__, {device}); }
  void removeSondraDevice(const Plist& device) override { note(__func__, {device}); }
  void getSondraDeviceList(const Reply& reply) override { note(__func__, {}, reply); }
  void addCustomVirtualAudioEntityWithConfig(const Plist& config, const Plist& uid, const Reply& completion) override {
    note(__func__, {config, uid}, completion);
  }
  void addCustomVirtualAudioEntityInterfaceWithName(const Plist& name, const Plist& uid,
                                                    const Reply& completion) override {
    note(__func__, {name, uid}, completion);
  }
  void removeCustomVirtualAudioEntityInterfaceWithName(const Plist& name, const Plist& uid,
                                                       const Reply& completion) override {
    note(__func__, {name, uid}, completion);
  }
  void getCustomVirtualAudioEntityConfigForUID(const Plist& uid, const Reply& reply) override {
    note(__func__, {uid}, reply);
  }
  void getCustomVirtualAudioEntityUIDList(const Reply& reply) override { note(__func__, {}, reply); }
  void addSimpleVirtualAudioOnInterface(const Plist& interface, const Reply& completion) override {
    note(__func__, {interface}, completion);
  }
  void removeSimpleVirtualAudioOnInterface(const Plist& interface, const Reply& completion) override {
    note(__func__, {interface}, completion);
  }
  void getSimpleVirtualAudioInterfaceList(const Reply& reply) override { note(__func__, {}, reply); }

  Array requests;  // Each is a name and the arguments.

 private:
  void note(const char* name, Array arguments, const Reply& reply = [](const Plist&) {}) {
    arguments.insert(arguments.begin(), name);
    requests.emplace_back(std::move(arguments));
    reply(name);
  }
};

class DeviceClients : public testing::Test {
 protected:
  DeviceClients() { publishLocalService("varnuco.orlend", daemon); }
  ~DeviceClients() override { publishLocalService("varnuco.orlend", nullptr); }

  ManualClock clock;
  const std::shared_ptr<TestDaemon> daemon = std::make_shared<TestDaemon>();
  Array answers;
  const ORLDeviceService::Reply keep = [this](const Plist& answer) { answers.push_back(answer); };
};

TEST_F(DeviceClients, EveryRequestArrivesInOrderAndItsReplyComesBack) {
  const Plist config = Dictionary{{"EntityModel", test::validModel()->plistRepresentation()}, {"Other", 1}};
  const auto client = AVBAudioDeviceSharing::create();
  client->addVistalDevice("camera");
  client->removeVistalDevice("old camera");
  client->getVistalDeviceList(keep);
  client->addSondraDevice("desk");
  client->removeSondraDevice("old desk");
  client->getSondraDeviceList(keep);
  EXPECT_TRUE(client->addCustomVirtualAudioEntityWithConfig(config, 7, keep));
  client->addCustomVirtualAudioEntityInterfaceWithName("eth0", 7, keep);
  client->removeCustomVirtualAudioEntityInterfaceWithName("eth1", 7, keep);
  client->getCustomVirtualAudioEntityConfigForUID(7, keep);
  client->getCustomVirtualAudioEntityUIDList(keep);
  clock.settle();
  AVBSimpleVirtualAudio::simpleVirtualAudio()->addSimpleVirtualAudioOnInterface("eth2", keep);
  AVBSimpleVirtualAudio::simpleVirtualAudio()->removeSimpleVirtualAudioOnInterface("eth3", nullptr);
  AVBSimpleVirtualAudio::simpleVirtualAudio()->getSimpleVirtualAudioInterfaceList(keep);
  clock.settle();

  const Array expected{Array{"addVistalDevice", "camera"},
                       Array{"removeVistalDevice", "old camera"},
                       Array{"getVistalDeviceList"},
                       Array{"addSondraDevice", "desk"},
                       Array{"removeSondraDevice", "old desk"},
                       Array{"getSondraDeviceList"},
                       Array{"addCustomVirtualAudioEntityWithConfig", config, 7},
                       Array{"addCustomVirtualAudioEntityInterfaceWithName", "eth0", 7},
                       Array{"removeCustomVirtualAudioEntityInterfaceWithName", "eth1", 7},
                       Array{"getCustomVirtualAudioEntityConfigForUID", 7},
                       Array{"getCustomVirtualAudioEntityUIDList"},
                       Array{"addSimpleVirtualAudioOnInterface", "eth2"},
                       Array{"removeSimpleVirtualAudioOnInterface", "eth3"},
                       Array{"getSimpleVirtualAudioInterfaceList"}};
  EXPECT_EQ(Plist(daemon->requests).description(), Plist(expected).description());
  EXPECT_THAT(answers,
              testing::ElementsAre(
                  "getVistalDeviceList", "getSondraDeviceList", "addCustomVirtualAudioEntityWithConfig",
                  "addCustomVirtualAudioEntityInterfaceWithName", "removeCustomVirtualAudioEntityInterfaceWithName",
                  "getCustomVirtualAudioEntityConfigForUID", "getCustomVirtualAudioEntityUIDList",
                  "addSimpleVirtualAudioOnInterface", "getSimpleVirtualAudioInterfaceList"));
}

TEST_F(DeviceClients, ModelThatIsMissingUnreadableOrInvalidIsNotSent) {
  const auto invalid = test::validModel();
  invalid->configurations()[0]->setAvbInterfaces({});
  const struct {
    Plist model;
    const char* reason;
    Plist errors;
    Plist warnings;
  } cases[] = {
      {{}, "Custom virtual entity model not found in entityConfig.", {}, {}},
      {"junk", "Custom virtual entity model failed validation.", Array{"Entity model could not be read."}, Array()},
      {invalid->plistRepresentation(), "Custom virtual entity model failed validation.",
       Array{"Configuration 0 should contain exactly one AVB Interface"},
       Array{"No entity logo found in configuration 0.", "No vendor logo found in configuration 0."}},
  };
  for (const auto& [model, reason, errors, warnings] : cases) {
    Plist config = Dictionary();
    config.set("EntityModel", model);
    const auto result =
        AVBAudioDeviceSharing::audioDeviceSharing()->addCustomVirtualAudioEntityWithConfig(config, 7, keep);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code(), 0xE00002BC);
    EXPECT_EQ(result.error().localizedDescription(), "Failed to add custom virtual audio entity.");
    EXPECT_EQ(result.error().userInfo()[kLocalizedFailureReasonKey], reason);
    EXPECT_EQ(result.error().userInfo()["ValidationErrors"], errors);
    EXPECT_EQ(result.error().userInfo()["ValidationWarnings"], warnings);
  }
  clock.settle();
  EXPECT_TRUE(daemon->requests.empty());
  EXPECT_TRUE(answers.empty());
}

TEST_F(DeviceClients, CannotBeCreatedWithoutADaemon) {
  publishLocalService("varnuco.orlend", nullptr);
  EXPECT_EQ(AVBAudioDeviceSharing::create(), nullptr);
  EXPECT_EQ(AVBSimpleVirtualAudio::create(), nullptr);
}

}  // namespace
}  // namespace kelvane
