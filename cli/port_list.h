#pragma once

#include <string>
#include <vector>

namespace velmora {

// The serial devices the window lists, in the order of their COM numbers: what the system
// lists, and the entries of the "Ports" section of the window's settings file
// (`settingsPath`) whose device exists. The settings file is only read.
std::vector<std::string> WindowPorts(const std::string& settingsPath);

// The window's settings file as seen from this program: ../config/Config.ini from the
// program's folder (the staged tree), otherwise the one in the user's own tree that the
// installed launcher makes (${XDG_DATA_HOME:-~/.local/share}/velmora/config).
std::string WindowSettingsPath();

}  // namespace velmora
