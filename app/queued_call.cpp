#include "queued_call.h"

#include <QMetaObject>
#include <mutex>

namespace velmora {
namespace {

std::mutex& HandOverLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

// The call is queued while the lock is held, and the queued function takes the lock before
// it touches what it carries, so everything the sender wrote before queueing is ordered
// before the call and before the call's destruction.
bool PostToThreadOf(QObject* context, std::function<void()> call) {
    std::lock_guard<std::mutex> sending(HandOverLock());
    return QMetaObject::invokeMethod(
        context,
        [call = std::move(call)] {
            { std::lock_guard<std::mutex> receiving(HandOverLock()); }
            call();
        },
        Qt::QueuedConnection);
}

}  // namespace velmora
