/*
 * Names the numbers that AECP messages carry on the wire. The interface uses the message types to
 * pair a response with its command, and the message classes use the statuses to pick an error
 * text. Each enumeration fixes its underlying type, so it can hold a received number that has no
 * enumerator, and a switch over one needs a path for such values.
 */
#pragma once

#include <cstdint>

// The numbers of IEEE 1722.1's enumeration and control protocol. A peer may send values that have no name here.

namespace kelvane {

/// Commands are even, and each response is its command plus one.
enum class AECPMessageType : std::uint8_t {
  AEMCommand = 0,
  AEMResponse = 1,
  AddressAccessCommand = 2,
  AddressAccessResponse = 3,
  LegacyAVCCommand = 4,
  LegacyAVCResponse = 5,
  VendorUniqueCommand = 6,
  VendorUniqueResponse = 7,
};

/// What a status above `NotImplemented` means depends on the kind of message.
enum class AECPStatus : std::uint8_t {
  Success = 0,
  NotImplemented = 1,

  // AEM
  NoSuchDescriptor = 2,
  EntityLocked = 3,
  EntityAcquired = 4,
  NotAuthenticated = 5,
  AuthenticationDisabled = 6,
  BadArguments = 7,
  NoResources = 8,
  // Not a final answer: in an AEM response it prolongs the open command instead of completing it,
  // and it yields no error.
  InProgress = 9,
  EntityMisbehaving = 10,
  NotSupported = 11,
  StreamIsRunning = 12,

  // Address access
  AddressTooLow = 2,
  // Equal to `EntityLocked`, both being 3, so one switch cannot have both labels. Look at the
  // message's kind before the status.
  AddressTooHigh = 3,
  AddressInvalid = 4,
  TLVInvalid = 5,
  DataInvalid = 6,
  AddressAccessUnsupported = 7,
};

enum class AddressAccessMode : std::uint8_t { Read = 0, Write = 1, Execute = 2 };

// Only the low 14 bits of the 16-bit wire word hold this value, since the top two are flags. An
// unsolicited `GetCounters` travels as 0x8029, so compare `commandType()` with these, not the raw
// word.
enum class AEMCommandType : std::uint16_t {
  // Zero is also the command type of a fresh AEM message.
  AcquireEntity = 0x00,
  LockEntity = 0x01,
  EntityAvailable = 0x02,
  ControllerAvailable = 0x03,
  ReadDescriptor = 0x04,
  WriteDescriptor = 0x05,
  SetConfiguration = 0x06,
  GetConfiguration = 0x07,
  SetStreamFormat = 0x08,
  GetStreamFormat = 0x09,
  SetVideoFormat = 0x0A,
  GetVideoFormat = 0x0B,
  SetSensorFormat = 0x0C,
  GetSensorFormat = 0x0D,
  SetStreamInfo = 0x0E,
  GetStreamInfo = 0x0F,
  SetName = 0x10,
  GetName = 0x11,
  SetAssociationID = 0x12,
  GetAssociationID = 0x13,
  SetSamplingRate = 0x14,
  GetSamplingRate = 0x15,
  SetClockSource = 0x16,
  GetClockSource = 0x17,
  SetControl = 0x18,
  GetControl = 0x19,
  IncrementControl = 0x1A,
  DecrementControl = 0x1B,
  SetSignalSelector = 0x1C,
  GetSignalSelector = 0x1D,
  SetMixer = 0x1E,
  GetMixer = 0x1F,
  SetMatrix = 0x20,
  GetMatrix = 0x21,
  StartStreaming = 0x22,
  StopStreaming = 0x23,
  RegisterUnsolicitedNotification = 0x24,
  DeregisterUnsolicitedNotification = 0x25,
  IdentifyNotification = 0x26,
  GetAVBInfo = 0x27,
  GetASPath = 0x28,
  GetCounters = 0x29,
  Reboot = 0x2A,
  GetAudioMap = 0x2B,
  AddAudioMappings = 0x2C,
  RemoveAudioMappings = 0x2D,
  GetVideoMap = 0x2E,
  AddVideoMappings = 0x2F,
  RemoveVideoMappings = 0x30,
  GetSensorMap = 0x31,
  AddSensorMappings = 0x32,
  RemoveSensorMappings = 0x33,
  StartOperation = 0x34,
  AbortOperation = 0x35,
  OperationStatus = 0x36,
  AuthAddKey = 0x37,
  AuthDeleteKey = 0x38,
  AuthGetKeyList = 0x39,
  AuthGetKey = 0x3A,
  AuthAddKeyToChain = 0x3B,
  AuthDeleteKeyFromChain = 0x3C,
  AuthGetKeychainList = 0x3D,
  AuthGetIdentity = 0x3E,
  AuthAddToken = 0x3F,
  AuthDeleteToken = 0x40,
  Authenticate = 0x41,
  Deauthenticate = 0x42,
  EnableTransportSecurity = 0x43,
  DisableTransportSecurity = 0x44,
  EnableStreamEncryption = 0x45,
  DisableStreamEncryption = 0x46,
  SetMemoryObjectLength = 0x47,
  GetMemoryObjectLength = 0x48,
  SetStreamBackup = 0x49,
  GetStreamBackup = 0x4A,
};

}  // namespace kelvane
