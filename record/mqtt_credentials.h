#pragma once

#include <functional>
#include <string>

namespace velmora {

// The user name and password given to the broker. The password is passed to the broker
// only: it is never printed, logged or put into a message.
struct MqttCredentials {
    std::string user;
    std::string password;

    bool Empty() const { return user.empty(); }
};

// Reads the credentials from a file whose first line that is neither blank nor a comment
// ('#') is "USER:PASSWORD" (the user name ends at the first ':'; the password is the rest
// of the line, without the line end). The file must be a regular file that other users
// cannot read or write (mode 600 or 640); otherwise it is refused, as a private key is.
// On a fault returns false and says why in `error`, never quoting the password.
[[nodiscard]] bool ReadCredentialsFile(const std::string& path, MqttCredentials& credentials,
                                       std::string& error);

// The environment's credentials: VELMORA_MQTT_USER and VELMORA_MQTT_PASSWORD. Neither set
// gives empty credentials; a password without a user name is refused. `lookup` reads one
// variable (std::getenv in a program).
using EnvironmentLookup = std::function<const char*(const char* name)>;
[[nodiscard]] bool CredentialsFromEnvironment(const EnvironmentLookup& lookup,
                                              MqttCredentials& credentials, std::string& error);

inline constexpr const char* kUserVariable = "VELMORA_MQTT_USER";
inline constexpr const char* kPasswordVariable = "VELMORA_MQTT_PASSWORD";

}  // namespace velmora
