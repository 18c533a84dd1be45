#pragma once

#include <QObject>
#include <initializer_list>

class QSocketNotifier;

// Unix signals delivered as a Qt signal on the event loop: the handler only
// writes the signal's number into a socket pair, which the loop then reads,
// so nothing but that write happens inside the handler.
class UnixSignals final : public QObject
{
    Q_OBJECT
public:
    // One watcher per process. Installs handlers for the signals; false, with
    // *error set, when the socket pair or a handler cannot be made.
    explicit UnixSignals(QObject *parent = nullptr);
    ~UnixSignals() override;
    bool watch(std::initializer_list<int> signalNumbers, QString *error);

signals:
    void received(int signalNumber);

private:
    void readPending();

    int m_sockets[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
};
