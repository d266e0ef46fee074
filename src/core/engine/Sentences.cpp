/*
 * Words for counts and for device failures, shared by the program's messages. plural and counted
 * choose a word form from a count. deviceFailure and failureReason replace an empty or default
 * reason with advice a user can act on.
 */
#include "Sentences.h"

#include <QFileDevice>
#include <QIODevice>
#include <QLocale>

namespace sentences {

QString plural(qint64 count, const QString& one, const QString& many)
{
    // Only exactly 1 takes `one`. 0, negative counts and 2 upward all take `many`, so plural(0,
    // "was", "were") gives "were".
    return count == 1 ? one : many;
}

QString counted(qint64 count, const QString& one, const QString& many)
{
    // QLocale() is the default locale, so the digits are grouped the user's way: in an English
    // locale counted(1234, "record", "records") gives "1,234 records".
    return QStringLiteral("%1 %2").arg(QLocale().toString(count), plural(count, one, many));
}

namespace {

// A device's text that says nothing: Qt's default for a device no reason was set on.
bool saysNothing(const QString& reason)
{
    // Trimmed and compared without case, so " unknown error " also counts as saying nothing.
    const QString text = reason.trimmed();
    return text.isEmpty() || text.compare(QLatin1String("Unknown error"), Qt::CaseInsensitive) == 0;
}

QString generalAdvice()
{
    return QStringLiteral("the system gave no reason; check that the disk is not full, that the folder exists and "
                          "that you may write there, then try again");
}

QString reasonOfKind(QFileDevice::FileError kind)
{
    switch (kind) {
    case QFileDevice::ReadError:
        return QStringLiteral("the disk could not be read; check that it is still attached, then try again");
    case QFileDevice::WriteError:
        return QStringLiteral("the disk refused the data; it may be full or removed: free some space or choose another "
                              "folder");
    case QFileDevice::ResourceError:
        return QStringLiteral("the disk is full or the system ran out of resources; free some space, then try again");
    case QFileDevice::OpenError:
        return QStringLiteral("the file could not be opened; check that the folder exists and that you may use it");
    case QFileDevice::PermissionsError:
        return QStringLiteral("permission was refused; choose a folder you may write to");
    case QFileDevice::RemoveError:
    case QFileDevice::RenameError:
    case QFileDevice::CopyError:
        return QStringLiteral("the file could not be replaced; check that no other program holds it and that you may "
                              "write to its folder");
    default:
        return generalAdvice();
    }
}

} // namespace

QString deviceFailure(const QIODevice& device)
{
    const QString own = device.errorString();
    // The device's own text wins whenever it says anything. Only after that does a file's error
    // kind choose the advice, and a device that is no file gets the general advice.
    if (!saysNothing(own))
        return own;
    if (const auto* file = qobject_cast<const QFileDevice*>(&device))
        return reasonOfKind(file->error());
    return generalAdvice();
}

QString failureReason(const QString& reason)
{
    return saysNothing(reason) ? generalAdvice() : reason;
}

} // namespace sentences
