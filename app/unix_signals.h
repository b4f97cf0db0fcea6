#pragma once

#include <QObject>

class QSocketNotifier;

namespace velmora {

// SIGINT and SIGTERM become a Qt signal on the UI thread. The handler only writes the
// signal number into a pipe; the notifier reads it in the event loop.
class UnixSignalWatcher : public QObject {
    Q_OBJECT
  public:
    explicit UnixSignalWatcher(QObject* parent = nullptr);
    ~UnixSignalWatcher() override;

  signals:
    void signalled(int number);

  private:
    void OnReadable();

    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace velmora
