// The window's own messages: transmit, received chunks, acknowledgement, chart refresh;
// and the receive machines' events.
#include "app/velmora_dlg.h"
#include "serial/transmit_gate.h"

namespace velmora {

void CVelmoraDlg::HandleChunkMessage(int message, const uint8_t* bytes, const RxChunkInfo& info) {
    switch (message) {
        case kModbusRxChunk:
            OnModbusRxChunk(bytes, info);
            break;
        case kRx68Chunk:
            OnRx68Chunk(bytes, info);
            break;
        default:
            break;  // other numbers of the serial layer have no effect
    }
}

// The one route of every frame to the line: the gate, the write, the "Tx: " line, and
// the reply timeout restarted. False when the frame did not go out.
bool CVelmoraDlg::OnTransmitFrame(const uint8_t* bytes, int length) {
    const int count = length & 0xFF;
    if (!portOpen_ || !PassTransmitGate(link_, pollingActive_, bytes, static_cast<size_t>(count))) {
        return false;
    }
    serialPort_.WritePort(bytes, count);
    StartTimer(kTimerReplyTimeout);
    return true;
}

void CVelmoraDlg::OnModbusRxChunk(const uint8_t* bytes, const RxChunkInfo& info) {
    modbusReceiver_.Feed(bytes, static_cast<size_t>(info.count), Context());
}

void CVelmoraDlg::OnRx68Chunk(const uint8_t* bytes, const RxChunkInfo& info) {
    tazu68Receiver_.Feed(bytes, static_cast<size_t>(info.count), Context());
}

DecodeContext CVelmoraDlg::Context() const {
    DecodeContext context;
    context.busAddress = shared_.busAddress;
    context.modelIndex = shared_.modelIndex;
    context.protocolIndex = shared_.protocolIndex;
    context.unitIsG = unitIsG_;
    return context;
}

void CVelmoraDlg::StopReplyTimer() {
    KillTimer(kTimerReplyTimeout);
}

void CVelmoraDlg::PublishMeasurement() {
    measurements_.PublishMeasurement();
}

// Posted: handled after the chunk that carried it.
void CVelmoraDlg::ConfigAcknowledged() {
    QMetaObject::invokeMethod(
        this, [this] { OnConfigAcknowledged(); }, Qt::QueuedConnection);
}

}  // namespace velmora
