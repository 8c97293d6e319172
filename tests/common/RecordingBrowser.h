// A stand-in browser that records each start, and the settings lines that make a program the default browser.
#pragma once

#include "MainWindowSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <utility>

namespace support {

// Writes Count and the lines Browser1... of the settings' browser section
// (Count is the number of lines unless given).
inline void WriteBrowserLines(const WorkFolder& work, const QStringList& lines, int count = -1)
{
    TIniFile ini(work.iniFile());
    const QString section = QStringLiteral("BROWSER");
    ini.WriteInteger(section, QStringLiteral("Count"), count < 0 ? int(lines.size()) : count);
    for (int i = 0; i < lines.size(); ++i)
        ini.WriteString(section, QStringLiteral("Browser%1").arg(i + 1), lines[i]);
}

// A program path as a settings line holds it: in double quotes, its own quotes doubled.
inline QString QuotedPath(const QString& path)
{
    QString quoted = path;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A settings line that makes `path` the default browser named `name`.
inline QString DefaultBrowserLine(const QString& name, const QString& path)
{
    return name + QLatin1Char(',') + QuotedPath(path) + QStringLiteral(",Default");
}

// Shell scripts that stand in for browsers: each start writes the program
// started and its arguments into a file of its own, whole once complete.
class RecordingBrowser
{
public:
    // The first program lies in a folder whose name holds blanks, a comma,
    // quotes and shell syntax: a program path must be used as one path, never
    // parsed.
    RecordingBrowser()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("calls"));
        m_program = Install(m_dir.path() + QStringLiteral("/my browser, \"nightly\" $(x)/browser"));
    }

    QString program() const { return m_program; }
    // The folder that holds every program and nothing the window writes.
    QString folder() const { return m_dir.path(); }

    // Makes another recording program at `path`, its folders included, and
    // answers the path.
    QString Install(const QString& path) const
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile script(path);
        if (!script.open(QIODevice::WriteOnly))
            qFatal("cannot write the recording browser %s", qPrintable(path));
        // Written under another name first, so a call file is always whole.
        script.write("#!/bin/sh\n"
                     "PATH=/usr/bin:/bin\n"
                     "calls='"
                     + callsFolder().toLocal8Bit()
                     + "'\n"
                       "{ printf '%s\\0' \"$0\" \"$#\"; printf '%s\\0' \"$@\"; } > \"$calls/partial-$$\"\n"
                       "mv \"$calls/partial-$$\" \"$calls/call-$$\"\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    // How many starts have been recorded so far.
    int StartCount() const { return int(CallFiles().size()); }

    // Waits until `count` starts have been recorded; the arguments of each,
    // in the order the window started them.
    void WaitForStarts(int count, QList<QStringList>& starts) const
    {
        QList<Start> recorded;
        WaitFor(count, recorded);
        starts.clear();
        for (const Start& start : std::as_const(recorded))
            starts << start.arguments;
    }

    // The same for the programs started.
    void WaitForPrograms(int count, QStringList& programs) const
    {
        QList<Start> recorded;
        WaitFor(count, recorded);
        programs.clear();
        for (const Start& start : std::as_const(recorded))
            programs << start.program;
    }

private:
    struct Start
    {
        qint64 id; // the process id
        QString program;
        QStringList arguments;
    };

    QString callsFolder() const { return m_dir.path() + QStringLiteral("/calls"); }

    QStringList CallFiles() const
    {
        return QDir(callsFolder()).entryList({QStringLiteral("call-*")}, QDir::Files);
    }

    // Detached programs run and finish in any order, but each got its process
    // id when it was started, and the system hands out ids in rising order (a
    // wrap past the highest id aside).
    void WaitFor(int count, QList<Start>& starts) const
    {
        QTRY_COMPARE_WITH_TIMEOUT(CallFiles().size(), count, 60000);
        starts.clear();
        for (const QString& name : CallFiles())
            starts << Read(name);
        const auto byId = [](const Start& a, const Start& b) {
            return a.id < b.id;
        };
        std::sort(starts.begin(), starts.end(), byId);
        const qint64 max = MaxProcessId();
        if (starts.size() > 1 && starts.constLast().id - starts.constFirst().id > max / 2) {
            // The ids wrapped: the low ones came last.
            for (Start& start : starts) {
                if (start.id < max / 2)
                    start.id += max;
            }
            std::sort(starts.begin(), starts.end(), byId);
        }
    }

    Start Read(const QString& name) const
    {
        QList<QByteArray> fields = fileBytes(QDir(callsFolder()).filePath(name)).split('\0');
        Start start {
            name.mid(int(qstrlen("call-"))).toLongLong(), QString::fromLocal8Bit(fields.value(0)), {}};
        const int argc = fields.value(1).toInt();
        for (int i = 0; i < argc; ++i)
            start.arguments << QString::fromLocal8Bit(fields.value(2 + i));
        return start;
    }

    static qint64 MaxProcessId()
    {
        const qint64 max = fileBytes(QStringLiteral("/proc/sys/kernel/pid_max")).trimmed().toLongLong();
        return max > 0 ? max : 4194304;
    }

    QTemporaryDir m_dir;
    QString m_program;
};

} // namespace support
