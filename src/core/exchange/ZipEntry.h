#pragma once

#include <QFile>
#include <QIODevice>
#include <QString>

#include <memory>

namespace exchange {

// One file inside a .zip archive, read as a stream: a stored entry is passed through, a deflated one
// is inflated a piece at a time, so that a large entry is never held in memory. Only what the
// archives of eBird's personal download need is read: no encryption, no multi-part archives.
class ZipEntryDevice : public QIODevice {
public:
    // Opens the entry of `archive` whose name ends with `wanted` (case ignored; "MyEBirdData.csv"),
    // or, failing that, the first entry ending in ".csv". errorString() says why when open fails.
    ZipEntryDevice(const QString& archive, const QString& wanted);
    ~ZipEntryDevice() override;

    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    bool atEnd() const override;
    // The entry's name in the archive and its uncompressed size, once open.
    QString entryName() const { return m_entryName; }
    qint64 entrySize() const { return m_size; }
    // How far through the compressed data reading has got, from 0 to 1.
    double fractionRead() const;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    bool locate(QString& error);

    struct Inflater;
    QFile m_file;
    QString m_wanted;
    QString m_entryName;
    int m_method = 0;
    qint64 m_dataOffset = 0;
    qint64 m_compressed = 0;
    qint64 m_size = 0;
    qint64 m_consumed = 0; // compressed bytes read from the archive
    qint64 m_produced = 0; // bytes given out
    bool m_finished = false;
    std::unique_ptr<Inflater> m_inflater;
};

// True when the file starts as a .zip archive does ("PK\3\4").
bool looksLikeZip(const QString& path);

} // namespace exchange
