/*
 * Moves pending traffic text into a stored string and mirrors it in a text widget. Flush takes the
 * log's text, lets FlushIntoLogBox build the new string, then either inserts the added tail or
 * replaces the widget's contents. The string is kept up to date even when no widget is attached.
 */
#include "log_box.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

namespace velmora {
namespace {

QString Shown(const std::string& text, size_t from) {
    QString shown = QString::fromLatin1(text.data() + from, static_cast<int>(text.size() - from));
    shown.remove(QLatin1Char('\r'));
    return shown;
}

}  // namespace

void LogBox::Attach(QPlainTextEdit* edit) {
    edit_ = edit;
    if (edit_ != nullptr) {
        edit_->setUndoRedoEnabled(false);
    }
}

void LogBox::Flush(TrafficLog& log) {
    if (log.Empty()) {
        return;
    }
    const std::string pending = log.Take();
    // The length is read before the string changes: it marks where the new tail begins and tells
    // whether the box was already full.
    const size_t before = text_.size();
    const bool appended = before < kLogBoxLimit;
    text_ = FlushIntoLogBox(text_, pending);
    if (edit_ == nullptr) {
        return;
    }
    if (appended) {
        QTextCursor cursor = edit_->textCursor();
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(Shown(text_, before));
        edit_->setTextCursor(cursor);
    } else {
        edit_->setPlainText(Shown(text_, 0));
        edit_->moveCursor(QTextCursor::End);
    }
    edit_->ensureCursorVisible();
}

}  // namespace velmora
