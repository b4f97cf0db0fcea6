/*
 * Turns the stored condition settings into a ConditionSettings and writes changes back.
 * ReadConditionSettings goes through small readers that hand back a usable value or a fallback and
 * add a sentence to one shared problems list, so a damaged file still gives complete settings. The
 * order matters: custom boundaries come before the profile name that may refer to them, and the
 * check of the levels comes last because it needs the profile and everything Limits() merges.
 * WriteConditionSettings compares two states and writes the keys that differ, in the text form the
 * readers take.
 */
#include "condition_settings.h"

#include <QLocale>
#include <QStringList>
#include <cmath>

#include "app/ini_file.h"
#include "app/settings_keys.h"

namespace velmora {
namespace {

// A decimal number as the settings file writes it, in any locale: "2.8", never "2,8".
std::optional<double> ParseNumber(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

QString KeyText(const SettingKey& key) {
    return QString::fromLatin1(key.name);
}

// An alarm level: absent or empty gives the profile's; a number below 0 or no number is
// broken and gives the profile's as well.
std::optional<double> ReadLevel(const CIniFile& settings, const SettingKey& key,
                                std::vector<std::string>& problems) {
    const QString text = ReadTextSetting(settings, key).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<double> value = ParseNumber(text);
    // Zero passes on purpose: it switches the level off, whereas an absent value leaves the choice
    // to the profile.
    if (!value || *value < 0) {
        problems.push_back(std::string(key.name) + "=" + text.toStdString() +
                           " is no level in mm/s; the profile's boundary is used");
        return std::nullopt;
    }
    return value;
}

// Out-of-range values are not clamped to the nearest end: like text such as "5s" or "2.5", they
// give the key's absentInt and a problem. Empty text gives the same value silently.
int ReadRangedInteger(const CIniFile& settings, const SettingKey& key,
                      std::vector<std::string>& problems) {
    const QString text =
        settings.GetString(KeyText(key), CIniFile::kValueCapacity, QLatin1String(key.section))
            .trimmed();
    if (text.isEmpty()) {
        return key.absentInt;
    }
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || !InRange(key, value)) {
        problems.push_back(std::string(key.name) + "=" + text.toStdString() + " is not " +
                           std::to_string(key.first) + " to " + std::to_string(key.last) + "; " +
                           std::to_string(key.absentInt) + " is used");
        return key.absentInt;
    }
    return value;
}

std::optional<SeverityProfile> ReadCustom(const CIniFile& settings,
                                          std::vector<std::string>& problems) {
    const QString text = ReadTextSetting(settings, kCustomBoundariesSetting).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const QStringList parts = text.split(QLatin1Char(','));
    std::string error = "three boundaries A/B,B/C,C/D are needed";
    // "1.4,2.8,4.5" splits into three parts. Decimal commas, as in "1,4,2,8,4,5", give six and are
    // refused here, while "1.4,2.8," gives three with an empty last one, which ParseNumber
    // refuses.
    if (parts.size() == 3) {
        const auto ab = ParseNumber(parts[0]), bc = ParseNumber(parts[1]),
                   cd = ParseNumber(parts[2]);
        if (ab && bc && cd) {
            // The numbers alone do not decide: CustomSeverityProfile may still refuse them, and
            // its reason goes through `error` into the problem below.
            if (auto profile = CustomSeverityProfile(*ab, *bc, *cd, &error)) {
                return profile;
            }
        } else {
            error = "the boundaries must be numbers";
        }
    }
    problems.push_back("CUSTOM=" + text.toStdString() + " cannot be used: " + error);
    return std::nullopt;
}

}  // namespace

AlarmLimits ConditionSettings::Limits() const {
    AlarmLimits limits = DefaultAlarmLimits(profile);
    // Tests for presence, not for a value above 0, so a given 0 replaces the profile's boundary
    // and keeps the level off.
    if (alert) {
        limits.alert = *alert;
    }
    if (danger) {
        limits.danger = *danger;
    }
    // The setting is in percent, the limit a fraction: 10 becomes 0.1.
    limits.hysteresis = hysteresisPercent / 100.0;
    limits.delaySeconds = delaySeconds;
    return limits;
}

bool ConditionSettings::operator==(const ConditionSettings& other) const {
    const auto same = [](const SeverityProfile& a, const SeverityProfile& b) {
        return a.name == b.name && a.boundaryAB == b.boundaryAB && a.boundaryBC == b.boundaryBC &&
               a.boundaryCD == b.boundaryCD;
    };
    // The has_value comparison comes first, so when `custom` is set here, `other.custom` is set
    // too and can be dereferenced. Numbers are compared exactly, without a tolerance.
    return enabled == other.enabled && same(profile, other.profile) &&
           custom.has_value() == other.custom.has_value() &&
           (!custom || same(*custom, *other.custom)) && alert == other.alert &&
           danger == other.danger && hysteresisPercent == other.hysteresisPercent &&
           delaySeconds == other.delaySeconds && notify == other.notify;
}

std::string LevelText(double mmPerSecond) {
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is written as "0.3".
    return QString::number(mmPerSecond, 'g', 15).toStdString();
}

std::string BoundariesText(const SeverityProfile& profile) {
    return LevelText(profile.boundaryAB) + "," + LevelText(profile.boundaryBC) + "," +
           LevelText(profile.boundaryCD);
}

ConditionSettingsRead ReadConditionSettings(const CIniFile& settings) {
    ConditionSettingsRead read;
    ConditionSettings& condition = read.settings;
    auto& problems = read.problems;
    condition.enabled = ReadRangedInteger(settings, kConditionEnabledSetting, problems) != 0;
    condition.custom = ReadCustom(settings, problems);
    const std::string name = ReadTextSetting(settings, kProfileSetting).trimmed().toStdString();
    if (name == kCustomProfileName) {
        // Custom boundaries that ReadCustom refused add a second problem here, and the profile
        // keeps the default it was constructed with.
        if (condition.custom) {
            condition.profile = *condition.custom;
        } else {
            problems.push_back("PROFILE=custom needs CUSTOM=A/B,B/C,C/D; " +
                               DefaultSeverityProfile().name + " is used");
        }
    } else if (auto profile = FindSeverityProfile(name)) {
        condition.profile = *profile;
    } else {
        problems.push_back("PROFILE=" + name + " is no profile; " + DefaultSeverityProfile().name +
                           " is used");
    }
    condition.alert = ReadLevel(settings, kAlertSetting, problems);
    condition.danger = ReadLevel(settings, kDangerSetting, problems);
    condition.hysteresisPercent = ReadRangedInteger(settings, kHysteresisSetting, problems);
    condition.delaySeconds = ReadRangedInteger(settings, kDelaySetting, problems);
    condition.notify = ReadRangedInteger(settings, kNotifySetting, problems) != 0;
    // A single given level can clash with the profile's boundary for the other one, so the merged
    // limits are checked, not the two settings. On a clash both are dropped, which leaves the
    // profile's own pair.
    const std::string limitsError = AlarmLimitsError(condition.Limits());
    if (!limitsError.empty()) {
        problems.push_back("ALERT and DANGER cannot be used (" + limitsError +
                           "); the profile's boundaries are used");
        condition.alert.reset();
        condition.danger.reset();
    }
    return read;
}

bool WriteConditionSettings(CIniFile& settings, const ConditionSettings& before,
                            const ConditionSettings& after) {
    const auto level = [](const std::optional<double>& value) {
        // An absent level is written as empty text, which ReadLevel reads as absent again; a level
        // of 0 is written as "0" and stays off.
        return value ? QString::fromStdString(LevelText(*value)) : QString();
    };
    const auto same = [](const std::optional<SeverityProfile>& a,
                         const std::optional<SeverityProfile>& b) {
        // Boundaries are compared as the text that would be written, so a difference beyond the
        // fifteenth digit causes no write.
        return a.has_value() == b.has_value() && (!a || BoundariesText(*a) == BoundariesText(*b));
    };
    bool ok = true;
    if (after.enabled != before.enabled) {
        // The write stands before `&& ok`, here and below, so an earlier failure does not
        // short-circuit it: the remaining keys are still tried and the failure is still returned.
        ok = WriteSetting(settings, kConditionEnabledSetting, after.enabled ? 1 : 0) && ok;
    }
    // Just the name is stored for the profile; the numbers of a custom one go into their own key
    // below.
    if (after.profile.name != before.profile.name) {
        ok = WriteSetting(settings, kProfileSetting, QString::fromStdString(after.profile.name)) &&
             ok;
    }
    if (after.custom && !same(after.custom, before.custom)) {
        ok = WriteSetting(settings, kCustomBoundariesSetting,
                          QString::fromStdString(BoundariesText(*after.custom))) &&
             ok;
    }
    if (after.alert != before.alert) {
        ok = WriteSetting(settings, kAlertSetting, level(after.alert)) && ok;
    }
    if (after.danger != before.danger) {
        ok = WriteSetting(settings, kDangerSetting, level(after.danger)) && ok;
    }
    if (after.hysteresisPercent != before.hysteresisPercent) {
        ok = WriteSetting(settings, kHysteresisSetting, after.hysteresisPercent) && ok;
    }
    if (after.delaySeconds != before.delaySeconds) {
        ok = WriteSetting(settings, kDelaySetting, after.delaySeconds) && ok;
    }
    if (after.notify != before.notify) {
        ok = WriteSetting(settings, kNotifySetting, after.notify ? 1 : 0) && ok;
    }
    return ok;
}

}  // namespace velmora
