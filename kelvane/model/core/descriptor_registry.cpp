/*
 * Decides which class is created for a descriptor type, and lets clients put their own classes in
 * place of the built-in ones. One registry, built on first use, holds two maps under one mutex:
 * one from descriptor type to factory, one from C++ class to factory. setClass writes to both, and
 * the lookups hand out copies, so a caller runs a factory after the lock has been released.
 */
#include <map>
#include <mutex>
#include <typeindex>

#include "kelvane/model/model.h"
#include "kelvane/platform/internal/immortal.h"

namespace kelvane {
namespace {

using Factory = AVB17221AEMModelObject::Factory;

// Gives each class a function with the same signature, returning the base pointer, so that one map
// can hold them all.
template <class T>
std::shared_ptr<AVB17221AEMModelObject> make() {
  return std::make_shared<T>();
}

struct Registry {
  using enum DescriptorType;

  std::mutex mutex;  // Guards the rest.
  // The built-in classes. Input and output types share a class, as StreamInput and StreamOutput
  // do, so the class alone does not tell the type.
  std::map<DescriptorType, Factory> byType{
      {Entity, &make<AVB17221AEMEntity>},
      {Configuration, &make<AVB17221AEMConfiguration>},
      {AudioUnit, &make<AVB17221AEMAudioUnit>},
      {VideoUnit, &make<AVB17221AEMVideoUnit>},
      {SensorUnit, &make<AVB17221AEMSensorUnit>},
      {StreamInput, &make<AVB17221AEMStream>},
      {StreamOutput, &make<AVB17221AEMStream>},
      {JackInput, &make<AVB17221AEMJack>},
      {JackOutput, &make<AVB17221AEMJack>},
      {AVBInterface, &make<AVB17221AEMAVBInterface>},
      {ClockSource, &make<AVB17221AEMClockSource>},
      {MemoryObject, &make<AVB17221AEMMemoryObject>},
      {Locale, &make<AVB17221AEMLocale>},
      {Strings, &make<AVB17221AEMStrings>},
      {StreamPortInput, &make<AVB17221AEMStreamPort>},
      {StreamPortOutput, &make<AVB17221AEMStreamPort>},
      {ExternalPortInput, &make<AVB17221AEMExternalPort>},
      {ExternalPortOutput, &make<AVB17221AEMExternalPort>},
      {InternalPortInput, &make<AVB17221AEMInternalPort>},
      {InternalPortOutput, &make<AVB17221AEMInternalPort>},
      {AudioCluster, &make<AVB17221AEMAudioCluster>},
      {VideoCluster, &make<AVB17221AEMVideoCluster>},
      {SensorCluster, &make<AVB17221AEMSensorCluster>},
      {AudioMap, &make<AVB17221AEMAudioMap>},
      {VideoMap, &make<AVB17221AEMVideoMap>},
      {SensorMap, &make<AVB17221AEMSensorMap>},
      {Control, &make<AVB17221AEMControl>},
      {SignalSelector, &make<AVB17221AEMSignalSelector>},
      {Mixer, &make<AVB17221AEMMixer>},
      {Matrix, &make<AVB17221AEMMatrix>},
      {MatrixSignal, &make<AVB17221AEMMatrixSignal>},
      {SignalSplitter, &make<AVB17221AEMSignalSplitter>},
      {SignalCombiner, &make<AVB17221AEMSignalCombiner>},
      {SignalDemultiplexer, &make<AVB17221AEMSignalDemultiplexer>},
      {SignalMultiplexer, &make<AVB17221AEMSignalMultiplexer>},
      {SignalTranscoder, &make<AVB17221AEMSignalTranscoder>},
      {ClockDomain, &make<AVB17221AEMClockDomain>},
      {ControlBlock, &make<AVB17221AEMControlBlock>},
  };
  // Every class that a client has ever registered, since its objects may outlive the registration.
  std::map<std::type_index, Factory> byClass;
};

Registry& registry() {
  // A local static is initialised once, even when several threads make the first call together.
  static const Immortal<Registry> instance;
  return *instance;
}

template <class Key>
Factory lookUp(const std::map<Key, Factory>& table, const Key& key) {
  const std::lock_guard lock(registry().mutex);
  const auto entry = table.find(key);
  // The copy is made while the lock is held; an unknown key gives a null factory.
  return entry == table.end() ? nullptr : entry->second;
}

}  // namespace

Factory AVB17221AEMModelObject::classForDescriptorType(DescriptorType type) { return lookUp(registry().byType, type); }

Factory AVB17221AEMModelObject::registeredClass(const std::type_info& type) {
  return lookUp(registry().byClass, std::type_index(type));
}

void AVB17221AEMModelObject::setClass(Factory factory, DescriptorType type) {
  // The sample reveals which class the factory makes. It is made before locking because the
  // factory is the client's code: if it called back into the registry, the non-recursive mutex
  // would deadlock.
  const auto sample = factory ? factory() : nullptr;
  const std::lock_guard lock(registry().mutex);
  // Has to copy the factory before the next line moves it away. A null factory skips this step but
  // still replaces the entry by type, so classForDescriptorType then returns null for that type.
  if (const auto* object = sample.get()) registry().byClass[typeid(*object)] = factory;
  registry().byType[type] = std::move(factory);
}

}  // namespace kelvane
