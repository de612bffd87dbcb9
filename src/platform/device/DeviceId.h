#pragma once
#include <string>
#include <string_view>

namespace engine::DeviceId {

// The device's unique identifier: 32 hexadecimal characters derived from the machine's id and
// the application's salt (the "device.idSalt" setting), so it is stable for this machine and
// game but never reveals the machine's id. Computed once; an identifier, so never logged.
const std::string& UniqueIdentifier();

// The derivation itself: the machine id as read from its file (surrounding white space is not
// part of it) and the salt. An empty machine id gives an empty identifier.
std::string Derive(std::string_view machineIdFileText, std::string_view salt);

// The identifier from the first of these files that holds a machine id, or, when none does, a
// random one for this run (with a warning line).
std::string FromFiles(std::initializer_list<const char*> machineIdFiles, std::string_view salt);

} // namespace engine::DeviceId
