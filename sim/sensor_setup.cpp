/*
 * Turns textual settings into a SensorDraft, one key and value at a time. ApplySensorSetting
 * checks a value and writes it into the draft; ParseSensorForm splits "ADDR:KEY=VALUE,..." and
 * passes the items through it, so both spellings of a setting obey the same limits. Output mode
 * and rate stay apart in the draft until Finished folds them into one outputRate, so it has to be
 * called after the last setting.
 */
#include "sensor_setup.h"

#include <algorithm>

#include "protocol/sensor_types.h"

namespace velmora::sim {
namespace {

constexpr double kHighestRate = 2000;
constexpr unsigned long long kHighestAddress = 254;

// Matches the whole name, case included. The position found is stored as the protocol or model
// index, so the order of the name tables matters; -1 means no match.
template <size_t N>
int IndexOf(const char* const (&names)[N], const std::string& text) {
    for (size_t i = 0; i < N; ++i) {
        if (text == names[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

SensorSetup SensorDraft::Finished() const {
    SensorSetup finished = setup;
    // A rate given without mode auto is dropped here: with the default 50, answer gives 0 and auto
    // gives 50, whichever of mode and rate came first.
    finished.settings.outputRate = autoMode ? rate : 0;
    return finished;
}

SettingResult ApplySensorSetting(const std::string& key, const std::string& value,
                                 SensorDraft& draft, std::string& hint) {
    SensorSetup& setup = draft.setup;
    auto bad = [&hint](const char* accepted) {
        hint = accepted;
        return SettingResult::Bad;
    };
    if (key == "protocol") {
        const int index = IndexOf(kProtocolNames, value);
        if (index < 0) {
            return bad("Tazu_68, Modbus03 or Modbus04");
        }
        setup.settings.protocolIndex = index;
    } else if (key == "model") {
        const int index = IndexOf(kModelCodes, value);
        if (index < 0) {
            return bad("VT5100, VT5200, VT5300 or VT5400");
        }
        setup.settings.modelIndex = index;
    } else if (key == "layout") {
        const auto layout = ParseLayoutName(value);
        if (!layout) {
            return bad("a layout name, see --help");
        }
        setup.settings.forcedLayout = layout;
    } else if (key == "address") {
        const auto address = ParseInteger(value);
        // Checked before the cast to uint8_t, which would turn 256 into 0.
        if (!address || *address > kHighestAddress) {
            return bad("0 to 254");
        }
        setup.settings.address = static_cast<uint8_t>(*address);
    } else if (key == "mode") {
        if (value != "answer" && value != "auto") {
            return bad("answer or auto");
        }
        draft.autoMode = value == "auto";
    } else if (key == "rate") {
        const auto hz = ParseNumber(value);
        if (!hz || *hz <= 0 || *hz > kHighestRate) {
            return bad("above 0, at most 2000");
        }
        draft.rate = *hz;
    } else if (key == "signal") {
        if (!ParseSignal(value, setup.signal)) {
            return bad("AXIS=FREQ:AMPL[,...], AXIS x, y or z");
        }
    } else if (key == "drift") {
        const auto drift = ParseDrift(value);
        if (!drift) {
            return bad("PERIOD:LOW:HIGH, period above 0 s, factors from 0 to 1000");
        }
        setup.drift = *drift;
    } else if (key == "bad-checksum" || key == "drop" || key == "garbage") {
        const auto p = ParseProbability(value);
        if (!p) {
            return bad("a probability from 0 to 1");
        }
        // badChecksum is the last fallback, so a further key in the condition above needs its own
        // case here.
        double& target = key == "drop"      ? setup.faults.drop
                         : key == "garbage" ? setup.faults.garbage
                                            : setup.faults.badChecksum;
        target = *p;
    } else if (key == "ignore-config") {
        if (!value.empty()) {
            return bad("no value");
        }
        setup.settings.ignoreConfig = true;
    } else if (key == "silent") {
        const auto window = ParseTimeWindow(value);
        if (!window) {
            return bad("FROM-TO in seconds from the start, FROM below TO");
        }
        setup.silent.push_back(*window);
    } else {
        return SettingResult::Unknown;
    }
    return SettingResult::Applied;
}

std::string ParseSensorForm(const std::string& text, uint8_t& address, SensorDraft& draft) {
    const size_t colon = text.find(':');
    // Without a colon substr takes the whole text, so "7" is a valid form that sets only the
    // address.
    const auto parsed = ParseInteger(text.substr(0, colon));
    if (!parsed || *parsed > kHighestAddress) {
        return "address '" + text.substr(0, colon) + "' (0 to 254)";
    }
    address = static_cast<uint8_t>(*parsed);
    draft.setup.settings.address = address;
    if (colon == std::string::npos) {
        return {};
    }
    size_t at = colon + 1;
    // At equality one last empty item is read, so "5:" or a trailing comma is refused by the
    // KEY=VALUE check instead of being overlooked.
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        at = comma + 1;
        const size_t equals = item.find('=');
        std::string key = item.substr(0, equals);
        std::string value = equals == std::string::npos ? std::string() : item.substr(equals + 1);
        // The axis name belongs to the value: "x=10:2" becomes signal with the value "x=10:2".
        // This also lets "signal=x=10:2,y=20:1" work, although the comma splits it into two items.
        if (key == "x" || key == "y" || key == "z") {
            key = "signal";
            value = item;
        }
        // Applying it would change the draft but not the address already handed to the caller.
        if (key == "address") {
            return "item '" + item + "' (the address goes before the colon)";
        }
        if (key != "ignore-config" && equals == std::string::npos) {
            return "item '" + item + "' (KEY=VALUE)";
        }
        std::string hint;
        switch (ApplySensorSetting(key, value, draft, hint)) {
            case SettingResult::Applied:
                break;
            case SettingResult::Unknown:
                return "item '" + item + "' (protocol, model, layout, mode, rate, x, y, z, " +
                       "signal, drift, bad-checksum, drop, garbage, ignore-config or silent)";
            case SettingResult::Bad:
                // The draft keeps the items applied before this one.
                return "item '" + item + "' (" + hint + ")";
        }
    }
    return {};
}

}  // namespace velmora::sim
