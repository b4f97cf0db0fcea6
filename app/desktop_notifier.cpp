#include "desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QVariantMap>

namespace velmora {
namespace {

QString SessionBusAddress() {
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty()) {
        return address;
    }
    // Where systemd's user session puts the bus when the variable is not passed on. Nothing
    // else is tried: an autolaunched bus would outlive the program.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtime + QStringLiteral("/bus");
    if (!runtime.isEmpty() && QFileInfo(socket).exists()) {
        return QStringLiteral("unix:path=") + socket;
    }
    return {};
}

}  // namespace

DesktopNotifier::DesktopNotifier(QString busAddress) : busAddress_(std::move(busAddress)) {
    connectionName_ = QStringLiteral("velmora-notifications-%1").arg(quintptr(this), 0, 16);
}

DesktopNotifier::~DesktopNotifier() {
    if (tried_) {
        QDBusConnection::disconnectFromBus(connectionName_);
    }
}

// Once: a bus that is not there now is not looked for again at every alarm.
bool DesktopNotifier::Connect() {
    if (tried_) {
        return connected_;
    }
    tried_ = true;
    const QString address = busAddress_.isEmpty() ? SessionBusAddress() : busAddress_;
    if (address.isEmpty()) {
        return false;
    }
    connected_ = QDBusConnection::connectToBus(address, connectionName_).isConnected();
    return connected_;
}

void DesktopNotifier::Notify(const QString& summary, const QString& body, bool critical) {
    if (!Connect()) {
        return;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(critical ? 2 : 1));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("velmora"));
    message << QStringLiteral("Velmora") << 0u << QStringLiteral("velmora") << summary << body
            << QStringList() << hints << -1;
    // No reply is awaited: a desktop without the service answers with an error nobody reads.
    if (QDBusConnection(connectionName_).send(message)) {
        ++sent_;
    }
}

}  // namespace velmora
