#pragma once

#include <string>
#include <vector>

namespace velmora {

// The serial devices the window lists, in the order of their COM numbers: what the system
// lists, and the entries of the "Ports" section of the window's settings file
// (`settingsPath`) whose device exists. The settings file is only read.
std::vector<std::string> WindowPorts(const std::string& settingsPath);

// The window's settings file as seen from this program, by the window's own rule
// (app/file_locations.h): ../config/Config.ini from the program's folder in a tree such as
// the staged one; installed, ${XDG_CONFIG_HOME:-~/.config}/velmora/Config.ini.
std::string WindowSettingsPath();

}  // namespace velmora
