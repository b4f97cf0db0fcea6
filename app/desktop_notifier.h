#pragma once

#include <QString>

namespace velmora {

// Desktop notifications through the freedesktop notification service
// (org.freedesktop.Notifications) on the user's session bus. Sending never waits for an
// answer; a missing bus or service is no error, the notification is simply not shown.
class DesktopNotifier {
  public:
    // The session bus of DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus when it exists;
    // `busAddress` names another bus (a test's own).
    explicit DesktopNotifier(QString busAddress = {});
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // `critical` asks the desktop to keep it until the user has seen it.
    void Notify(const QString& summary, const QString& body, bool critical);
    // Notifications handed to the bus (not necessarily shown).
    int sent() const { return sent_; }

  private:
    bool Connect();

    QString busAddress_;
    QString connectionName_;
    bool tried_ = false;
    bool connected_ = false;
    int sent_ = 0;
};

}  // namespace velmora
