// Controls and operations.

#include "kelvane/model/controls/control.h"
#include "kelvane/model/controls/utf8_value.h"
#include "kelvane/model/controls/vendor_value.h"
#include "kelvane/virtual/internal/aem_handling.h"

namespace kelvane {
namespace {

using aem::Permission;

// Whether a value of the control's type can store a payload of that length.
bool isSuitableLength(ControlValueType type, const AVB17221AEMControlDescriptorValue& value, std::size_t length) {
  if (type == ControlValueType::UTF8) return length <= AVB17221AEMControlDescriptorUTF8Value::kMaximumPayloadLength;
  if (type == ControlValueType::Vendor) return length <= AVB17221AEMControlDescriptorVendorValue::kMaximumPayloadLength;
  return length >= value.currentValueSize();
}

aem::Control valuesOf(aem::Target target, const AVB17221AEMControl& control) {
  const auto value = control.value();
  return {target, value ? value->currentValueData() : Bytes()};
}

}  // namespace

aem::Response AVBVirtualEntity::handleSetControlCommand(const Command& command, const AECPService& service) {
  const auto change = [&](const aem::Control& request, AVB17221AEMControl& control) {
    if (control.isReadOnly()) return aem::respond(command, AECPStatus::NotSupported);
    const auto value = control.value();
    if (value && !isSuitableLength(control.controlValueType(), *value, request.values.size())) {
      return aem::respond(command, AECPStatus::BadArguments);
    }
    const auto values = value ? value->objectsForSetCommandValuesData(request.values) : std::nullopt;
    if (!values) return aem::respond(command, AECPStatus::EntityMisbehaving);

    const InProgressGuard inProgress(*this, command, service);
    const AECPStatus status = setControl(control, *values);
    const auto current = control.value();  // The hook may have replaced it.
    if (status == AECPStatus::Success && current) current->setCurrentValueData(request.values);
    return aem::respond(command, status, valuesOf(request.target, control));
  };
  return aem::withDescriptor<aem::Control, AVB17221AEMControl>(*this, command, Permission::BeforeLookup,
                                                               {DescriptorType::Control}, change);
}

aem::Response AVBVirtualEntity::handleGetControlCommand(const Command& command) {
  return aem::withDescriptor<aem::Target, AVB17221AEMControl>(
      *this, command, Permission::BeforeLookup, {DescriptorType::Control}, [&](auto target, auto& control) {
        const AECPStatus status = updateControlValues(control);
        return aem::respond(command, status, valuesOf(target, control));
      });
}

aem::Response AVBVirtualEntity::handleStartOperationCommand(const Command& command, const AECPService& service) {
  return aem::withPayload<aem::Operation>(*this, command, Permission::BeforeLookup, [&](aem::Operation& request) {
    const InProgressGuard inProgress(*this, command, service);
    request.operationID = 0;
    const AECPStatus status =
        startOperation(request.operationType, request.target.type, request.target.index, request.operationID);
    return status == AECPStatus::Success ? aem::respond(command, status, request) : aem::respond(command, status);
  });
}

AECPStatus AVBVirtualEntity::setControl(AVB17221AEMControl&, const ControlValues&) { return AECPStatus::NotSupported; }

AECPStatus AVBVirtualEntity::updateControlValues(AVB17221AEMControl&) { return AECPStatus::Success; }

AECPStatus AVBVirtualEntity::startOperation(std::uint16_t, DescriptorType, std::uint16_t, std::uint16_t&) {
  return AECPStatus::NotSupported;
}

}  // namespace kelvane
