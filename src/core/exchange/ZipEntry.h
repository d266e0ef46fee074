#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace exchange {

// One file inside a .zip archive, read as a stream through libzip: it is unpacked a piece at a time,
// so that a large entry is never held in memory, and checked as it is read: its CRC at the end, its
// size against what the archive declares, and a cap on how far it may unpack against its packed size.
class ZipEntryDevice : public QIODevice {
public:
    // Opens the entry of `archive` named `wanted` in full ("folder/file.csv"), or whose file name is
    // `wanted` (case ignored; "MyEBirdData.csv", in any folder of the archive), or else the
    // archive's only .csv file. An archive with several .csv files and none of that name is refused
    // with their names (csvEntries() lists them for the birder to choose one). errorString() says
    // why when open fails.
    ZipEntryDevice(const QString& archive, const QString& wanted);

    // The full names of the .csv files in `archive`, in the archive's order; empty when it cannot
    // be read (open() then says why).
    static QStringList csvEntries(const QString& archive);
    ~ZipEntryDevice() override;

    bool open(OpenMode mode) override;
    void close() override;
    bool isSequential() const override { return true; }
    bool atEnd() const override;
    // The entry's name in the archive and its uncompressed size, once open.
    QString entryName() const { return m_entryName; }
    qint64 entrySize() const { return m_size; }
    // How far through the entry reading has got, from 0 to 1.
    double fractionRead() const;

    // An entry that unpacks to more than this many times its packed size, beyond kBombFloor bytes,
    // is taken for a decompression bomb and refused. Text compresses 5 to 20 times, rarely 300.
    static constexpr qint64 kMaxRatio = 1000;
    static constexpr qint64 kBombFloor = qint64(64) << 20;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool locate(QString& error);
    void release();

    QString m_archive;
    QString m_wanted;
    QString m_entryName;
    void* m_zip = nullptr;  // zip_t
    void* m_file = nullptr; // zip_file_t
    qint64 m_index = -1;
    qint64 m_size = 0;
    qint64 m_produced = 0; // bytes given out
    bool m_finished = false;
};

// True when the file starts as a .zip archive does ("PK\3\4", or "PK\5\6" for one without entries).
bool looksLikeZip(const QString& path);

} // namespace exchange
