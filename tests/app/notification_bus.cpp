#include "notification_bus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace velmora::test {
namespace {

const QString kConnection = QStringLiteral("test-notification-service");
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

}  // namespace

// Answers Notify with an id and keeps its arguments.
class NotificationBus::Service : public QDBusVirtualObject {
  public:
    std::vector<ReceivedNotification> received;

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("Notify") || message.arguments().size() != 8) {
            return false;
        }
        const QList<QVariant> args = message.arguments();
        ReceivedNotification notification;
        notification.appName = args[0].toString();
        notification.summary = args[3].toString();
        notification.body = args[4].toString();
        const QVariantMap hints = qdbus_cast<QVariantMap>(args[6]);
        if (hints.contains(QStringLiteral("urgency"))) {
            notification.urgency = hints.value(QStringLiteral("urgency")).toInt();
        }
        received.push_back(notification);
        connection.send(
            message.createReply(QVariant::fromValue(static_cast<uint>(received.size()))));
        return true;
    }
};

NotificationBus::NotificationBus() {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address=1")});
    if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) {
        return;
    }
    address_ = QString::fromLocal8Bit(daemon_.readLine()).trimmed();
}

NotificationBus::~NotificationBus() {
    if (service_ != nullptr) {
        QDBusConnection::disconnectFromBus(kConnection);
        delete service_;
    }
    daemon_.terminate();
    daemon_.waitForFinished(5000);
}

bool NotificationBus::StartService() {
    if (address_.isEmpty()) {
        return false;
    }
    QDBusConnection connection = QDBusConnection::connectToBus(address_, kConnection);
    service_ = new Service;
    return connection.isConnected() && connection.registerService(kService) &&
           connection.registerVirtualObject(kPath, service_);
}

const std::vector<ReceivedNotification>& NotificationBus::received() const {
    static const std::vector<ReceivedNotification> kNone;
    return service_ != nullptr ? service_->received : kNone;
}

}  // namespace velmora::test
