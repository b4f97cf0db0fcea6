/*
 * Accumulates log text and mirrors it to a view if one is attached; text flushed earlier is not
 * replayed on attaching.
 */
#include "log_box.h"

#include <string_view>

#include "app/window_views.h"

namespace velmora {

void LogBox::Attach(TrafficBoxView* view) {
    view_ = view;
}

void LogBox::Flush(TrafficLog& log) {
    if (log.Empty()) {
        return;
    }
    const std::string pending = log.Take();
    const size_t before = text_.size();
    // Taken before the flush, since the old length decides between appending and replacing.
    const bool appended = before < kLogBoxLimit;
    text_ = FlushIntoLogBox(text_, pending);
    if (view_ == nullptr) {
        return;
    }
    if (appended) {
        view_->AppendText(std::string_view(text_).substr(before));
    } else {
        view_->SetText(text_);
    }
}

}  // namespace velmora
