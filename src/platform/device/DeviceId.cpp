/*
 * Turns a machine id and a salt into a hashed identifier. UniqueIdentifier passes two system paths
 * to FromFiles, which tries each file in turn through Derive and falls back to random text put
 * through the same derivation. The first result is kept in a static, so the salt setting must be
 * loaded before the first call.
 */
#include "platform/device/DeviceId.h"

#include "platform/device/Sha256.h"
#include "platform/files/CappedFile.h"
#include "platform/log/Log.h"
#include "platform/settings/Settings.h"

#include <random>

namespace engine::DeviceId {
namespace {

// A machine id is 32 hexadecimal characters and a newline; anything much larger is not one.
constexpr std::size_t MachineIdCap = 4096;

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string Derive(std::string_view machineIdFileText, std::string_view salt) {
    const std::string_view id = Trimmed(machineIdFileText);
    if (id.empty()) return {};
    std::string material(salt);
    // Keeps the two parts apart: salt "ab" with id "c" hashes differently from salt "a" with id
    // "bc".
    material += '\n';
    material += id;
    return Sha256Hex(material).substr(0, 32);
}

std::string FromFiles(std::initializer_list<const char*> machineIdFiles, std::string_view salt) {
    for (const char* path : machineIdFiles) {
        const Files::CappedRead read = Files::ReadCapped(path, MachineIdCap);
        if (read.state != Files::CappedRead::State::Good) continue;
        std::string id = Derive(read.bytes, salt);
        // A readable file holding just white space yields an empty id, so the next one is tried.
        if (!id.empty()) return id;
    }
    Log::Warning("No machine id found; the device identifier is a random one for this run only");
    std::random_device random;
    std::string seed;
    for (int i = 0; i < 8; ++i) seed += std::to_string(random());
    return Derive(seed, salt);
}

const std::string& UniqueIdentifier() {
    static const std::string id = FromFiles({"/etc/machine-id", "/var/lib/dbus/machine-id"},
                                            Settings::GetString("device.idSalt"));
    return id;
}

} // namespace engine::DeviceId
