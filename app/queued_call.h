#pragma once

#include <QObject>
#include <functional>

namespace velmora {

// Runs `call` later on the thread of `context` (a queued call); false when it could not be
// queued. Use it for every hand-over from another thread: the ordering it relies on is a
// lock that ThreadSanitizer sees, not Qt's event queue alone, which the tool cannot see
// into because Qt is not built with it.
bool PostToThreadOf(QObject* context, std::function<void()> call);

}  // namespace velmora
