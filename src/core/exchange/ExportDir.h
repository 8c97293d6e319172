// The folders an export writes into, held by descriptor so no write leaves the destination.
#pragma once

// The folders an export writes into, held by descriptor: every name is taken
// inside its own folder and a symbolic link met there is never followed, so
// nothing is written outside the chosen destination folder.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class ExportDir
{
public:
    // The destination folder the user chose; a link naming it is followed, as
    // the user chose that path. One that cannot be opened stays a failure,
    // shown by the first file written into it.
    static ExportDir Open(const QString& path);

    ExportDir(ExportDir&& other) noexcept;
    ExportDir& operator=(ExportDir&&) = delete;
    ExportDir(const ExportDir&) = delete;
    ExportDir& operator=(const ExportDir&) = delete;
    ~ExportDir();

    // The folder `name` inside this one, made when missing. Throws ExportError
    // when a symbolic link stands in its place or when its path would be longer
    // than the system allows. Any other failure (a file in its place, no right
    // to make it, a failure of this folder) stays with the folder and shows as
    // the failure of the first file written into it.
    ExportDir SubDir(const QString& name) const;

    // The path of `name` inside this folder, as messages show it.
    QString FilePath(const QString& name) const;

    // Writes `bytes` as the new file `name` and returns true; returns false,
    // writing nothing, when anything of that name exists already (a link
    // included). A failed write leaves no piece of the file. Throws ExportError.
    bool WriteNewFile(const QString& name, QByteArrayView bytes) const;

    // The contents of the regular file `name`. Throws ExportError when it is a
    // symbolic link, not a regular file, or cannot be read.
    QByteArray ReadFile(const QString& name) const;

private:
    friend class ReplacementFile;

    ExportDir(QString path, qsizetype pathBytes, int fd, int error);

    // `name` as the system takes it; throws ExportError when this folder
    // failed or when the path of `name` would be too long.
    QByteArray UsableName(const QString& name) const;

    QString m_path;
    qsizetype m_pathBytes; // of the path as the system takes it
    int m_fd; // -1 when the folder failed
    int m_error; // errno of that failure
};

// A new version of the file `name` in a folder, written under a short
// temporary name beside it, so that a name as long as the system allows can be
// replaced too, and put in the file's place only once it is complete and on
// the disk. A file being replaced keeps its permissions. Until Commit the file
// stays as it was; a ReplacementFile ended without Commit leaves no trace.
class ReplacementFile
{
public:
    // Throws ExportError when `name` is a symbolic link or not a regular file,
    // or when the temporary file cannot be made.
    ReplacementFile(const ExportDir& dir, const QString& name);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Each throws ExportError naming the file when the system refuses.
    void Write(QByteArrayView bytes);
    void Commit();

private:
    [[noreturn]] void Fail(int error) const;

    const ExportDir& m_dir;
    QString m_path;
    QByteArray m_name;
    QByteArray m_temporaryName; // empty once committed
    int m_fd;
};
