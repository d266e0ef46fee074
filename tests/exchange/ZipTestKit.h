#pragma once

// Archives made for the tests of reading .zip files, written with libzip.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include <functional>

namespace ziptest {

struct Entry {
    const char* name;
    QByteArray bytes;
    zip_int32_t method = ZIP_CM_DEFLATE;
};

// Writes an archive of `entries` at `path`; `also` may change the archive before it is closed.
inline QString makeZip(const QString& path, const QList<Entry>& entries, const std::function<void(zip_t*)>& also = {})
{
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(zip, nullptr) << code;
    for (const Entry& e : entries) {
        zip_source_t* source = zip_source_buffer(zip, e.bytes.constData(), zip_uint64_t(e.bytes.size()), 0);
        const zip_int64_t index = zip_file_add(zip, e.name, source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << e.name;
        zip_set_file_compression(zip, zip_uint64_t(index), e.method, 0);
    }
    if (also)
        also(zip);
    EXPECT_EQ(zip_close(zip), 0) << zip_strerror(zip);
    return path;
}

inline QString makeZip(const QTemporaryDir& dir, const QString& name, const QList<Entry>& entries,
                       const std::function<void(zip_t*)>& also = {})
{
    return makeZip(dir.filePath(name), entries, also);
}

} // namespace ziptest
