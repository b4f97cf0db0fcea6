#pragma once

#include <QDBusVirtualObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <vector>

namespace velmora::test {

// A notification as the desktop's service received it.
struct ReceivedNotification {
    QString appName;
    QString summary;
    QString body;
    int urgency = -1;
};

// A session bus of the test's own (dbus-daemon) and, when asked, a notification service on
// it that keeps what it is sent, as a desktop's notification daemon would show it.
class NotificationBus {
  public:
    NotificationBus();
    ~NotificationBus();
    NotificationBus(const NotificationBus&) = delete;
    NotificationBus& operator=(const NotificationBus&) = delete;

    // The bus's address; empty when dbus-daemon could not be started.
    const QString& address() const { return address_; }
    // Registers org.freedesktop.Notifications on the bus.
    bool StartService();
    const std::vector<ReceivedNotification>& received() const;

  private:
    class Service;

    QProcess daemon_;
    QString address_;
    Service* service_ = nullptr;
};

}  // namespace velmora::test
