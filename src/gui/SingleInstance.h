#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

class QSocketNotifier;
class QWidget;

// Recognises a second running copy of the program: the first copy holds a lock file in the
// temporary folder for as long as it runs. A lock left behind by a copy that crashed is taken
// over, as its process no longer exists.
//
// Beside the lock the first copy listens on a local (Unix domain) socket that only this user may
// connect to: its file is readable and writable by the user alone, and a peer of another user is
// turned away unanswered. A later start connects to it to ask for the running copy's windows; the
// running copy reads nothing from a peer: a connection is the request, and one byte back says it
// was done. The socket is the system's own, not Qt Network's, which the program does not load.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(const QString& lockPath = defaultLockPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when no other copy runs; this copy then holds the lock until it ends, and listens for
    // later starts (showRequested).
    bool tryStart();

    // For a copy that found another running: asks it to bring its windows to the front and waits
    // for its answer, at most `timeoutMs`. False when it cannot be reached or does not answer.
    bool askRunningCopyToShow(int timeoutMs = 5000);

    // Start-up of the program: true when this copy is the first and runs. Otherwise the running
    // copy is asked to bring its windows to the front, or, when it cannot be reached, a box says
    // that Avilog32 is already running; this copy then ends.
    bool startOrHandOver(int timeoutMs = 5000);

    // The lock file of this user in the temporary folder, or in `folder`.
    static QString defaultLockPath();
    static QString lockPathIn(const QString& folder);
    // Where the first copy listens: beside the lock, named after it.
    static QString socketPathFor(const QString& lockPath);

    // The sentence of a second start whose running copy cannot be reached.
    static QString alreadyRunningText();

Q_SIGNALS:
    // A later start asked for this copy's windows.
    void showRequested();

private:
    void listen();
    void answerPeers();
    void stopListening();

    QLockFile m_lock;
    QString m_socketPath;
    int m_listener = -1; // the listening socket, while this copy runs
    QSocketNotifier* m_peers = nullptr;
};

// Brings every shown window of the program to the front, restoring minimised ones: first the
// others, then `mainWindow`, then the modal window on top of them if there is one, which (or else
// `mainWindow`) is activated.
void bringWindowsToFront(QWidget* mainWindow);
