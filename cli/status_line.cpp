/*
 * Keeps one terminal line up to date, with shown_ as the record of what is on screen: Show uses it
 * to skip an unchanged text, and Clear to tell whether there is anything to erase.
 */
#include "status_line.h"

#include <unistd.h>

namespace velmora {

StatusLine::StatusLine(std::FILE* err) : err_(err), enabled_(::isatty(::fileno(err)) == 1) {}

StatusLine::~StatusLine() {
    Clear();
}

void StatusLine::Show(const std::string& text) {
    if (!enabled_ || text == shown_) {
        return;
    }
    shown_ = text;
    // Carriage return, the text, and "erase to the end of the line".
    std::fprintf(err_, "\r%s\033[K", text.c_str());
    std::fflush(err_);
}

void StatusLine::Clear() {
    if (!enabled_ || shown_.empty()) {
        return;
    }
    std::fputs("\r\033[K", err_);
    std::fflush(err_);
    shown_.clear();
}

void StatusLine::Message(const std::string& text) {
    // Copied first, because Clear empties shown_ and the text is needed again below.
    const std::string shown = shown_;
    Clear();
    std::fprintf(err_, "%s\n", text.c_str());
    std::fflush(err_);
    if (!shown.empty()) {
        Show(shown);
    }
}

}  // namespace velmora
