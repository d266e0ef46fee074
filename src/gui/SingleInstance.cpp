#include "SingleInstance.h"

#include "Messages.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// What the running copy sends back once its windows are in front.
constexpr char kShown = '\n';

// The address of the socket file `path`; false when the path is too long for a local socket.
bool addressOf(const QByteArray& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

// A listening socket at `path` that only this user may connect to, replacing whatever file is
// there; -1 when it cannot be made. It is made in a private folder beside `path`, given its
// permissions there and then moved into place, so that it is never reachable with wider ones.
int listeningSocket(const QString& path)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath()) + "/.avilog32-XXXXXX";
    sockaddr_un address;
    if (!addressOf(target, address) || !::mkdtemp(folder.data()))
        return -1;
    const QByteArray staged = folder + "/s";
    int fd = addressOf(staged, address) ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0) : -1;
    if (fd >= 0) {
        const bool listening = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                               && ::chmod(staged.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd, SOMAXCONN) == 0
                               && ::rename(staged.constData(), target.constData()) == 0;
        if (!listening) {
            ::close(fd);
            fd = -1;
            ::unlink(staged.constData());
        }
    }
    ::rmdir(folder.constData());
    return fd;
}

// A socket connected to the one listening at `path`, that no longer blocks once connected; -1 when
// none listens there. Connecting waits at most `timeoutMs` for room in a busy listener's queue.
int connectedSocket(const QString& path, int timeoutMs)
{
    sockaddr_un address;
    if (!addressOf(QFile::encodeName(path), address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    timeval limit{};
    limit.tv_sec = qMax(timeoutMs, 1) / 1000;
    limit.tv_usec = qMax(timeoutMs, 1) % 1000 * 1000;
    const bool connected = ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit) == 0
                           && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                           && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK) == 0;
    if (!connected) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the process at the other end of `peer` runs as the user this copy runs as.
bool peerIsThisUser(int peer)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return ::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::geteuid();
}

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
    stopListening();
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
    // This copy holds the lock, so a socket file there is a leftover of a copy that crashed: the new
    // socket replaces it. Without the socket the program still runs; a later start then says that
    // it is running.
    m_listener = listeningSocket(m_socketPath);
    if (m_listener < 0)
        return;
    m_peers = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_peers, &QSocketNotifier::activated, this, &SingleInstance::answerPeers);
}

void SingleInstance::stopListening()
{
    if (m_listener < 0)
        return;
    delete m_peers;
    m_peers = nullptr;
    ::unlink(QFile::encodeName(m_socketPath).constData());
    ::close(m_listener);
    m_listener = -1;
}

void SingleInstance::answerPeers()
{
    while (m_listener >= 0) {
        const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (peer < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // none waiting
        }
        // Nothing is read from a peer: its connection is the whole request.
        if (peerIsThisUser(peer)) {
            Q_EMIT showRequested();
            ::send(peer, &kShown, 1, MSG_NOSIGNAL);
        }
        ::close(peer);
    }
}

bool SingleInstance::askRunningCopyToShow(int timeoutMs)
{
    const int fd = connectedSocket(m_socketPath, timeoutMs);
    if (fd < 0)
        return false;
    bool answered = false;
    {
        // An event loop rather than a blocking wait: the running copy may be this very process.
        QEventLoop loop;
        QSocketNotifier answer(fd, QSocketNotifier::Read);
        connect(&answer, &QSocketNotifier::activated, &loop, [&] {
            char byte = 0;
            const ssize_t n = ::recv(fd, &byte, 1, 0);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                return;
            // The answer, or the connection's end without one.
            answered = n == 1 && byte == kShown;
            loop.quit();
        });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    ::close(fd);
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
    return folder + QStringLiteral("/avilog32-%1.lock").arg(::getuid());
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
