// TIniFile: the settings file, read and written line by line.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

// A plain ini text file: "[SECTION]" lines and "key=value" lines. Every write
// reaches the file at once; lines the object does not touch are kept as they
// are. Values are stored as written: no quoting or escaping, so commas,
// semicolons and quotes survive. Section and key names match ignoring case.
// A run of writes can be held and written at once (BeginBatch).
class TIniFile
{
public:
    explicit TIniFile(const QString& path);

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    QDate ReadDate(const QString& section, const QString& key, const QDate& defaultValue) const;
    bool ValueExists(const QString& section, const QString& key) const;

    // Each throws std::runtime_error when the file cannot be written.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);
    void WriteDate(const QString& section, const QString& key, const QDate& value);

    // Holds the writes made through this object until CommitBatch, which
    // writes the file once, byte for byte as the writes one by one would have
    // left it; reads see the writes held. A batch never committed writes
    // nothing. BeginBatch throws std::runtime_error when the file exists but
    // cannot be read, CommitBatch when it cannot be written.
    void BeginBatch();
    void CommitBatch();

    const QString& FileName() const { return m_path; }

private:
    QString m_path;
    // The file's bytes with the writes of the batch, while one runs.
    std::optional<QByteArray> m_batch;
};

// ReadString and WriteString over the bytes of an ini file held in memory, for
// callers that read and write the file themselves. IniWriteString returns the
// new bytes and throws std::runtime_error as WriteString does.
QString IniReadString(const QByteArray& text, const QString& section, const QString& key,
                      const QString& defaultValue);
QByteArray IniWriteString(const QByteArray& text, const QString& section, const QString& key,
                          const QString& value);
