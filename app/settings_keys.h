#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace velmora {

class CIniFile;

// Every key of the settings file, Config.ini: the window, velmora-cli and the demo all go
// by this table, and README.md ("The settings file") shows it to people. Keys are read
// case-insensitively; integers are signed decimal text.

enum class SettingType { Integer, Text };

struct SettingKey {
    const char* section;
    const char* name;  // "COM<n>" stands for COM1 to COM199
    SettingType type;
    // Integer keys: the value taken when the key is absent or its value is no number, the
    // value a settings file made by the window starts with, and the values that mean
    // something (first to last).
    int absentInt;
    int newFileInt;
    int first;
    int last;
    // Text keys: the value taken when the key is absent or empty ("" keeps the program's
    // own).
    const char* absentText;
    // Whether a settings file made by the window starts with the key.
    bool inNewFile;
    const char* meaning;
};

constexpr SettingKey IntegerSetting(const char* section, const char* name, int absent, int newFile,
                                    int first, int last, const char* meaning) {
    return {section, name, SettingType::Integer, absent, newFile, first, last, "", true, meaning};
}

constexpr SettingKey TextSetting(const char* section, const char* name, const char* absent,
                                 bool inNewFile, const char* meaning) {
    return {section, name, SettingType::Text, 0, 0, 0, 0, absent, inNewFile, meaning};
}

inline constexpr const char* kConfigSection = "Config";
inline constexpr const char* kPortsSection = "Ports";

inline constexpr SettingKey kLanguageSetting = TextSetting(
    kConfigSection, "LANGUAGE", "EN", false,
    "the window's language from the next start: Chinese when the value begins with \"CH\", "
    "English otherwise");
inline constexpr SettingKey kModelSetting = TextSetting(
    kConfigSection, "MODEL", "", true,
    "the sensor model: VT5100, VT5200, VT5300 or VT5400 (a new file: VT5100); another text "
    "selects the first model and names the recording files");
inline constexpr SettingKey kProtocolSetting = IntegerSetting(
    kConfigSection, "PROTOCOL", 1, 1, 0, 2,
    "the protocol: 0 Tazu_68, 1 Modbus03, 2 Modbus04; another number selects none (Tazu_68)");
inline constexpr SettingKey kAddressSetting =
    TextSetting(kConfigSection, "ADDR", "", true,
                "the sensor's bus address, 0 to 254 (a new file: 1); absent or empty leaves the "
                "address box empty");
inline constexpr SettingKey kComSetting = IntegerSetting(
    kConfigSection, "COM", 1, 0, 0, 199,
    "the number of the port opened at start (an entry COM<n> of \"Ports\" or a device the "
    "system lists); 0 (a new file): no port chosen yet, nothing is opened or scanned at "
    "start");
// COM's value before the user has chosen a port.
inline constexpr int kNoPortChosen = 0;
inline constexpr SettingKey kBaudSetting = IntegerSetting(
    kConfigSection, "BAUD", 0, 2, 0, 6,
    "the line's baud rate: 0 2400, 1 4800, 2 9600, 3 19200, 4 38400, 5 115200, 6 230400; "
    "another number selects none");
inline constexpr SettingKey kParitySetting =
    IntegerSetting(kConfigSection, "PARITY", 0, 0, 0, 2,
                   "the line's parity: 0 N, 1 E, 2 O; another number selects none");
inline constexpr SettingKey kPathSetting =
    TextSetting(kConfigSection, "PATH", "", true,
                "the recording folder, its bytes as the file system names it (a new file: \"data\" "
                "beside the program's folder); absent or empty keeps that default");
inline constexpr SettingKey kLinkSetting = TextSetting(
    kConfigSection, "LINK", "", false,
    "the web page the program's mark opens: an http or https address; anything else does "
    "nothing");
inline constexpr SettingKey kPortSetting = TextSetting(
    kPortsSection, "COM<n>", "", false,
    "a serial device's path and its number n (1 to 199) in the port list; the window adds "
    "every device the system lists, an entry whose path exists is listed too");

// The machine's condition: severity profile, alarms and the trend (section "Condition").
inline constexpr const char* kConditionSection = "Condition";

constexpr SettingKey ConditionInteger(const char* name, int absent, int first, int last,
                                      const char* meaning) {
    return {kConditionSection,
            name,
            SettingType::Integer,
            absent,
            absent,
            first,
            last,
            "",
            false,
            meaning};
}

inline constexpr SettingKey kConditionEnabledSetting = ConditionInteger(
    "ENABLED", 1, 0, 1,
    "1: the condition is judged every second and the trend is written while the port is open; "
    "0: neither");
inline constexpr SettingKey kProfileSetting = TextSetting(
    kConditionSection, "PROFILE", "iso20816-3-group2-rigid", false,
    "the severity profile by its name (iso20816-3-group2-rigid, ...; custom: the boundaries of "
    "CUSTOM); an unknown name, or custom without boundaries, gives the default");
inline constexpr SettingKey kCustomBoundariesSetting =
    TextSetting(kConditionSection, "CUSTOM", "", false,
                "the custom profile's boundaries A/B,B/C,C/D in mm/s RMS, positive and "
                "increasing, e.g. 1.4,2.8,4.5");
inline constexpr SettingKey kAlertSetting = TextSetting(
    kConditionSection, "ALERT", "", false,
    "the alert level in mm/s RMS; absent, empty or broken: the profile's B/C boundary; 0: off");
inline constexpr SettingKey kDangerSetting = TextSetting(
    kConditionSection, "DANGER", "", false,
    "the danger level in mm/s RMS; absent, empty or broken: the profile's C/D boundary; 0: off");
inline constexpr SettingKey kHysteresisSetting = ConditionInteger(
    "HYSTERESIS", 10, 0, 50, "percent below a level that clears it; another number: 10");
inline constexpr SettingKey kDelaySetting = ConditionInteger(
    "DELAY", 5, 1, 3600,
    "seconds a level must hold to be raised, and again to be cleared; another number: 5");
inline constexpr SettingKey kNotifySetting = ConditionInteger(
    "NOTIFY", 0, 0, 1, "1: a desktop notification when an alarm level is entered; 0: none");

inline constexpr SettingKey kSettingKeys[] = {
    kLanguageSetting,
    kModelSetting,
    kProtocolSetting,
    kAddressSetting,
    kComSetting,
    kBaudSetting,
    kParitySetting,
    kPathSetting,
    kLinkSetting,
    kPortSetting,
    kConditionEnabledSetting,
    kProfileSetting,
    kCustomBoundariesSetting,
    kAlertSetting,
    kDangerSetting,
    kHysteresisSetting,
    kDelaySetting,
    kNotifySetting,
};

constexpr bool InRange(const SettingKey& key, int value) {
    return value >= key.first && value <= key.last;
}

// The key of port number n in "Ports": "COM<n>".
QString PortSettingName(int number);

// An integer key's value, or its absentInt when the key is absent or holds no number.
int ReadSetting(const CIniFile& settings, const SettingKey& key);
// A text key's value (UTF-8), or its absentText when the key is absent or empty.
QString ReadTextSetting(const CIniFile& settings, const SettingKey& key);

// A text key's bytes as they stand (a path), or empty.
QByteArray ReadSettingBytes(const CIniFile& settings, const SettingKey& key);

bool WriteSetting(CIniFile& settings, const SettingKey& key, int value);
bool WriteSetting(CIniFile& settings, const SettingKey& key, const QString& value);
bool WriteSettingBytes(CIniFile& settings, const SettingKey& key, const QByteArray& value);

}  // namespace velmora
