#include "SpeciesList.h"

#include "Schema.h"
#include "core/engine/Database.h"
#include "core/engine/Engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace species {

namespace {

[[noreturn]] void failWith(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// The first English name of an entry, or an empty text.
QString englishName(const QJsonObject& entry)
{
    const QJsonArray names = entry.value(QLatin1String("common_names")).toArray();
    for (const QJsonValue& name : names) {
        const QJsonObject object = name.toObject();
        if (object.value(QLatin1String("lang")).toString() == QLatin1String("en"))
            return object.value(QLatin1String("name")).toString();
    }
    return QString();
}

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

void removeDatabaseFiles(const QString& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

QString cleanName(const QString& raw)
{
    // The names come from wiki pages and carry some of their markup: HTML tags, or an opening one
    // left unclosed at the end ("Name <!--"); link brackets with a language prefix
    // ("[[:en:Japanese Wagtail", "Ground-Dove]]"); '' around italics; a stray comma at the end.
    static const QRegularExpression tags(QStringLiteral("<[^>]*(>|$)"));
    static const QRegularExpression links(QStringLiteral("\\[\\[(:[A-Za-z-]+:)?|\\]\\]"));
    static const QRegularExpression emphasis(QStringLiteral("'{2,}"));
    static const QRegularExpression trailing(QStringLiteral("[,;]+$"));
    QString name = raw;
    name.remove(tags).remove(links).remove(emphasis);
    name = name.simplified();
    name.remove(trailing);
    return name.trimmed();
}

QString fitName(const QString& name, bool* wasCut)
{
    const QList<uint> characters = name.toUcs4();
    const bool cut = characters.size() > kNameSize;
    if (wasCut)
        *wasCut = cut;
    if (!cut)
        return name;
    const QList<uint> kept = characters.first(kNameSize);
    // A cut that ends on a blank would leave it trailing.
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size()).trimmed();
}

bool lessThan(const Species& a, const Species& b)
{
    if (int c = a.english.compare(b.english, Qt::CaseInsensitive))
        return c < 0;
    if (int c = a.latin.compare(b.latin, Qt::CaseInsensitive))
        return c < 0;
    if (int c = a.english.compare(b.english, Qt::CaseSensitive))
        return c < 0;
    return a.latin.compare(b.latin, Qt::CaseSensitive) < 0;
}

SpeciesList readSpeciesFolder(const QString& folder)
{
    const QDir dir(folder);
    if (!dir.exists())
        failWith(QStringLiteral("The species folder %1 does not exist.").arg(QDir::toNativeSeparators(folder)));
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        failWith(QStringLiteral("The species folder %1 holds no JSON files.").arg(QDir::toNativeSeparators(folder)));

    SpeciesList list;
    // The file compares names ignoring letter case, so "Cooper's Hawk" and "cooper's hawk" with the
    // same Latin name are one species.
    QSet<QString> seen;
    for (const QString& file : files) {
        const QString path = dir.filePath(file);
        QFile input(path);
        if (!input.open(QIODevice::ReadOnly))
            failWith(QStringLiteral("Could not read %1: %2.").arg(QDir::toNativeSeparators(path), input.errorString()));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(input.readAll(), &error);
        if (error.error != QJsonParseError::NoError)
            failWith(QStringLiteral("%1 is not valid JSON: %2 at offset %3.")
                         .arg(QDir::toNativeSeparators(path), error.errorString())
                         .arg(error.offset));
        if (!document.isArray())
            failWith(QStringLiteral("%1 does not hold a list of species.").arg(QDir::toNativeSeparators(path)));
        ++list.files;

        const QJsonArray entries = document.array();
        for (const QJsonValue& value : entries) {
            ++list.read;
            const QJsonObject entry = value.toObject();
            QString english = cleanName(englishName(entry));
            QString latin = cleanName(entry.value(QLatin1String("scientific_name")).toString());
            if (english.isEmpty() || latin.isEmpty()) {
                ++list.skipped;
                continue;
            }
            bool englishCut = false;
            bool latinCut = false;
            english = fitName(english, &englishCut);
            latin = fitName(latin, &latinCut);
            list.cut += int(englishCut) + int(latinCut);

            const QString key = english.toCaseFolded() + QChar(u'\n') + latin.toCaseFolded();
            if (seen.contains(key)) {
                ++list.duplicates;
                continue;
            }
            seen.insert(key);
            list.species.append({english, latin});
        }
    }
    std::stable_sort(list.species.begin(), list.species.end(), lessThan);
    return list;
}

void writeReferenceFile(const QList<Species>& species, const QString& destination)
{
    const QFileInfo target(destination);
    if (!target.dir().exists())
        failWith(QStringLiteral("The folder of %1 does not exist.").arg(QDir::toNativeSeparators(destination)));
    const QString temporary = target.dir().filePath(
        QStringLiteral(".%1.%2.part").arg(target.fileName()).arg(QCoreApplication::applicationPid()));
    removeDatabaseFiles(temporary); // left by a run that was killed

    try {
        auto db = engine::CreateDatabase(temporary, engine::FileKind::ReferenceFile);
        schema::createReferenceSchema(*db);
        {
            engine::Transaction transaction(*db);
            const QString insert = QStringLiteral("INSERT INTO BIRDS (ENGLISH, LATIN) VALUES (?, ?)");
            for (const Species& s : species)
                db->Execute(insert, {s.english, s.latin});
            transaction.commit();
        }
        db->Close();

        // rename() replaces the destination in one step: a reader sees the old file or the new one.
        std::error_code error;
        std::filesystem::rename(fsPath(temporary), fsPath(destination), error);
        if (error)
            failWith(QStringLiteral("Could not replace %1: %2.")
                         .arg(QDir::toNativeSeparators(destination), QString::fromStdString(error.message())));
    } catch (...) {
        removeDatabaseFiles(temporary);
        throw;
    }
}

} // namespace species
