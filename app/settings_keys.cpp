/*
 * Reads and writes settings by passing a SettingKey's section, name and fallback on to CIniFile.
 * The key's type is not checked here: an integer key belongs with the integer functions, a text
 * key with the text or byte ones.
 */
#include "settings_keys.h"

#include <iterator>

#include "app/ini_file.h"
#include "protocol/sensor_types.h"

namespace velmora {

// The lists the window fills hold exactly the values the keys take.
static_assert(kProtocolSetting.last + 1 == std::size(kProtocolNames));
// Seven rates for the values 0 to 6; adding a rate without raising last stops the build.
static_assert(kBaudSetting.last + 1 == std::size(kBaudRates));
static_assert(kParitySetting.last + 1 == std::size(kParityLetters));

QString PortSettingName(int number) {
    return QStringLiteral("COM%1").arg(number);
}

// The key's range is not applied: a stored PROTOCOL of 9 comes back as 9, and InRange() tells
// whether it means something.
int ReadSetting(const CIniFile& settings, const SettingKey& key) {
    return settings.GetInt(QLatin1String(key.name), key.absentInt, QLatin1String(key.section));
}

QString ReadTextSetting(const CIniFile& settings, const SettingKey& key) {
    const QString value = settings.GetString(QLatin1String(key.name), CIniFile::kValueCapacity,
                                             QLatin1String(key.section));
    // An entry that is present but empty counts as absent, so an empty LANGUAGE reads as "EN".
    return value.isEmpty() ? QLatin1String(key.absentText) : value;
}

// absentText is not used here, so the caller has to deal with an empty result.
QByteArray ReadSettingBytes(const CIniFile& settings, const SettingKey& key) {
    return settings.GetBytes(QLatin1String(key.name), CIniFile::kValueCapacity,
                             QLatin1String(key.section));
}

bool WriteSetting(CIniFile& settings, const SettingKey& key, int value) {
    return settings.SetInt(QLatin1String(key.name), value, QLatin1String(key.section));
}

bool WriteSetting(CIniFile& settings, const SettingKey& key, const QString& value) {
    return settings.SetString(QLatin1String(key.name), value, QLatin1String(key.section));
}

bool WriteSettingBytes(CIniFile& settings, const SettingKey& key, const QByteArray& value) {
    return settings.SetBytes(QLatin1String(key.name), value, QLatin1String(key.section));
}

}  // namespace velmora
