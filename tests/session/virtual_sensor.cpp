/*
 * Puts simulated sensor cores behind a transport driven by the virtual clock. Write records the
 * request, hands it to the cores at once and schedules their replies for later; the sink gets them
 * only when the clock is advanced that far. The first core's settings decide the line and the
 * Auto-output rate for the whole bus.
 */
#include "virtual_sensor.h"

#include <algorithm>
#include <cstdio>

#include "protocol/sensor_types.h"

namespace velmora::test {
namespace {

double Seconds(VirtualClock::Duration time) {
    return std::chrono::duration<double>(time).count();
}

}  // namespace

sim::SensorSettings SensorAt(int protocolIndex, int modelIndex, double outputRate) {
    sim::SensorSettings settings;
    settings.protocolIndex = protocolIndex;
    settings.modelIndex = modelIndex;
    settings.outputRate = outputRate;
    return settings;
}

VirtualSensor::VirtualSensor(VirtualClock& clock, const sim::SensorSettings& settings)
    : VirtualSensor(clock, std::vector<sim::SensorSettings>{settings}) {}

VirtualSensor::VirtualSensor(VirtualClock& clock, const std::vector<sim::SensorSettings>& bus)
    : clock_(clock) {
    for (const sim::SensorSettings& settings : bus) {
        cores_.emplace_back(settings, sim::SignalModel({{{12.5, 1}, {25, 0.5}, {50, 0.25}}}));
    }
}

bool VirtualSensor::Open(const QString& devicePath, LineSetting line) {
    open_ = false;
    // A refused open leaves the transport closed and adds nothing to the list of opens.
    if (refuseOpen || devicePath != QLatin1String(kDevice)) {
        failure_ = QStringLiteral("no such device");
        return false;
    }
    open_ = true;
    line_ = line;
    opens_.push_back(line);
    ScheduleAutoFrame();
    return true;
}

std::vector<std::string> VirtualSensor::SentHex() const {
    std::vector<std::string> hex;
    for (const Sent& s : sent_) {
        hex.push_back(s.hex);
    }
    return hex;
}

bool VirtualSensor::Write(const uint8_t* bytes, size_t count) {
    if (!open_) {
        return false;
    }
    std::string hex;
    for (size_t i = 0; i < count; ++i) {
        char text[4];
        std::snprintf(text, sizeof text, "%02x", bytes[i]);
        hex += (i == 0 ? "" : " ") + std::string(text);
    }
    // Recorded before the checks below, so a test also sees requests that the sensor did not hear
    // or ignored.
    sent_.push_back({clock_.Elapsed(), hex});
    // Compared as it stands before the request is handled: a command that changes the sensor's
    // line must still arrive on the old one.
    const sim::LineSetting sensorLine = SensorLine();
    if (silent || line_.baud != sensorLine.baud || line_.parity != sensorLine.parity) {
        return true;
    }
    const std::vector<uint8_t> request(bytes, bytes + count);
    // Modbus register writes (function 06) stop here, as do frames starting with 68 unless their
    // fourth byte is 04 or 18.
    if (ignoreCommands && request.size() > 1 &&
        (request[1] == 0x06 || (request[0] == 0x68 && request[3] != 0x04 && request[3] != 0x18))) {
        return true;
    }
    // Grows with each frame, so several frames arrive one after another and not all at once.
    VirtualClock::Duration delay =
        std::chrono::duration_cast<VirtualClock::Duration>(LineTime(count, line_) + kTurnaround);
    for (sim::SensorCore& core : cores_) {
        const sim::Response response = core.Handle(request, Seconds(clock_.Elapsed()));
        const int address = core.settings().address;
        // Checked after the core has handled the request: a silent sensor still carries out a
        // command, only its reply is dropped.
        if (std::find(silentAddresses.begin(), silentAddresses.end(), address) !=
            silentAddresses.end()) {
            continue;
        }
        for (const std::vector<uint8_t>& frame : response.frames) {
            delay += LineTime(frame.size(), line_);
            Deliver(frame, delay);
        }
    }
    ScheduleAutoFrame();
    return true;
}

void VirtualSensor::Deliver(std::vector<uint8_t> frame, VirtualClock::Duration delay) {
    clock_.After(delay, [this, frame = std::move(frame)] {
        // Decided on arrival: a reply still under way when the device is closed is lost and not
        // counted.
        if (open_ && sink_ != nullptr) {
            ++replies_;
            sink_->Received(frame.data(), frame.size());
        }
    });
}

// Auto-output: a frame every 1/rate seconds while the device is open and the sensor has
// a rate; the chain stops by itself otherwise and starts again at the next open or write.
void VirtualSensor::ScheduleAutoFrame() {
    // One pending frame at most; otherwise each open and write would start a further chain.
    if (autoScheduled_ || settings().outputRate <= 0) {
        return;
    }
    autoScheduled_ = true;
    // A rate of 10 Hz gives 100 ms. It is worked out anew for each frame, so a changed rate counts
    // from the next one scheduled.
    const auto period = std::chrono::duration_cast<VirtualClock::Duration>(
        std::chrono::duration<double>(1.0 / settings().outputRate));
    clock_.After(period, [this] {
        autoScheduled_ = false;
        if (!open_) {
            return;
        }
        const sim::LineSetting sensorLine = SensorLine();
        // A silent sensor or a differing line skips the frame, yet the chain goes on and sends
        // again once that is over.
        if (!silent && line_.baud == sensorLine.baud && line_.parity == sensorLine.parity &&
            sink_ != nullptr) {
            const std::vector<uint8_t> frame = cores_.front().AutoFrame(Seconds(clock_.Elapsed()));
            ++replies_;
            sink_->Received(frame.data(), frame.size());
        }
        ScheduleAutoFrame();
    });
}

void VirtualSensor::Unplug() {
    // Closed first, so a sink that asks during Lost finds the transport no longer open.
    open_ = false;
    if (sink_ != nullptr) {
        sink_->Lost(QStringLiteral("the device has disappeared"));
    }
}

}  // namespace velmora::test
