#include "SingleInstance.h"

#include "Messages.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// What the running copy sends back once its windows are in front.
constexpr char kShown = '\n';

} // namespace

SingleInstance::SingleInstance(const QString& lockPath, QObject* parent)
    : QObject(parent)
    , m_lock(lockPath)
    , m_socketPath(socketPathFor(lockPath))
{
    // Only a dead owner makes the lock stale, never its age: the program may run for days.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    // The socket goes before the lock: a start that finds no lock never finds an old socket.
    if (m_server)
        m_server->close();
}

bool SingleInstance::tryStart()
{
    if (!m_lock.tryLock(0))
        return false;
    listen();
    return true;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // This copy holds the lock, so a socket file there is a leftover of a copy that crashed.
    QLocalServer::removeServer(m_socketPath);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answerPeers);
    // Without the socket the program still runs; a later start then says that it is running.
    m_server->listen(m_socketPath);
}

void SingleInstance::answerPeers()
{
    while (QLocalSocket* peer = m_server->nextPendingConnection()) {
        // Nothing is read from a peer: its connection is the whole request.
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        Q_EMIT showRequested();
        peer->write(&kShown, 1);
        peer->flush();
        peer->disconnectFromServer();
    }
}

bool SingleInstance::askRunningCopyToShow(int timeoutMs)
{
    QLocalSocket socket;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool answered = false;
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::errorOccurred, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
    connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
        char byte = 0;
        answered = socket.read(&byte, 1) == 1 && byte == kShown;
        loop.quit();
    });
    // An event loop rather than a blocking wait: the running copy may be this very process.
    timer.start(timeoutMs);
    socket.connectToServer(m_socketPath);
    if (socket.state() != QLocalSocket::UnconnectedState)
        loop.exec();
    // A copy that wrote its answer and went before this loop saw it.
    if (!answered && socket.bytesAvailable() > 0) {
        char byte = 0;
        answered = socket.read(&byte, 1) == 1 && byte == kShown;
    }
    socket.abort();
    return answered;
}

bool SingleInstance::startOrHandOver(int timeoutMs)
{
    if (tryStart())
        return true;
    if (!askRunningCopyToShow(timeoutMs))
        showMessage(nullptr, alreadyRunningText(), QString(), QMessageBox::Ok, QMessageBox::Information);
    return false;
}

QString SingleInstance::alreadyRunningText()
{
    return QStringLiteral("Avilog32 is already running, but its windows could not be brought to the front. "
                          "Switch to it from the taskbar or the window list.");
}

QString SingleInstance::defaultLockPath()
{
    return lockPathIn(QDir::tempPath());
}

QString SingleInstance::lockPathIn(const QString& folder)
{
    QString user;
#ifdef Q_OS_UNIX
    user = QString::number(getuid());
#endif
    return folder + QStringLiteral("/avilog32-%1.lock").arg(user);
}

QString SingleInstance::socketPathFor(const QString& lockPath)
{
    const QFileInfo lock(lockPath);
    return lock.absoluteDir().filePath(lock.completeBaseName() + QStringLiteral(".socket"));
}

void bringWindowsToFront(QWidget* mainWindow)
{
    const auto toFront = [](QWidget* window) {
        if (window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
    };
    QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Windows and dialogs only: an open menu or a tooltip stays as it is.
        const Qt::WindowType type = window->windowType();
        const bool framed = type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
        if (framed && window->isVisible() && window != mainWindow && window != modal)
            toFront(window);
    }
    if (mainWindow && mainWindow->isVisible())
        toFront(mainWindow);
    if (modal)
        toFront(modal);
    if (QWidget* active = modal ? modal : mainWindow)
        active->activateWindow();
}
