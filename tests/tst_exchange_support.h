#pragma once

// Shared by the import and export tests: a compact text form of a folder's
// contents, the round trip through the bookmark HTML export, an owned scratch
// folder, and small file helpers.

#include "core/exchange/Export.h"
#include "core/exchange/HtmlImport.h"
#include "core/platform/CodePage.h"
#include "core/store/BookModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

#include <algorithm>

namespace exchange {

// The rows of a data-file import: a book "Mine" (with "deep" and an item "old")
// and "Other" in a file Old.QVL, imported into a book holding "Mine".
inline void DataFileImportRows()
{
    QTest::addColumn<QString>("password"); // of the imported file; empty for none
    QTest::addColumn<bool>("typeIt"); // type it into the prompt, or cancel the prompt
    QTest::addColumn<QStringList>("roots");

    QTest::newRow("no password") << "" << false << QStringList {"Mine", "From Old.QVL"};
    QTest::newRow("password typed") << "s3cret" << true << QStringList {"Mine", "From Old.QVL"};
    QTest::newRow("prompt cancelled") << "s3cret" << false << QStringList {"Mine"};
}

// "Sub{Deep{}, t=http://a}, title=address": the sub-folders, each with its own
// contents in braces, then the items as title=address, in list order; with
// `sorted` each folder's entries are sorted, for walks whose order the file
// system decides.
inline QString Contents(const URLFOLDER_T* folder, bool sorted = false)
{
    QStringList folders;
    for (const URLFOLDER_T* sub : folder->lstFolders)
        folders << FromAnsi(sub->strName) + QLatin1Char('{') + Contents(sub, sorted) + QLatin1Char('}');
    QStringList items;
    for (const URLITEM_T* item : folder->lstItems) {
        QString text = FromAnsi(item->strTitle) + QLatin1Char('=') + FromAnsi(item->strAddress);
        if (!item->strRemark.empty())
            text += QStringLiteral(" [") + FromAnsi(item->strRemark) + QLatin1Char(']');
        items << text;
    }
    if (sorted) {
        std::sort(folders.begin(), folders.end());
        std::sort(items.begin(), items.end());
    }
    return (folders + items).join(QStringLiteral(", "));
}

// A folder the test owns, freed with everything below it.
struct OwnedFolder
{
    URLFOLDER_T folder;
    OwnedFolder() = default;
    OwnedFolder(const OwnedFolder&) = delete;
    OwnedFolder& operator=(const OwnedFolder&) = delete;
    ~OwnedFolder() { FreeFolderContents(&folder); }
    URLFOLDER_T* operator->() { return &folder; }
    URLFOLDER_T* get() { return &folder; }
};

// The contents of `folder` as they come back from its bookmark HTML export:
// exported as the one top folder, read back, and shown by Contents.
inline QString ContentsReadBackFromHTML(URLFOLDER_T* folder)
{
    QByteArray html;
    BookmarkHTMLText(ExportFoldersOf(URLFOLDER_LIST {folder}),
                     [&html](QByteArrayView piece) { html += piece; });
    OwnedFolder read;
    ReadBookmarkHTMLText(html, read.get());
    if (read->lstFolders.size() != 1 || !read->lstItems.empty())
        return QStringLiteral("not one folder: ") + Contents(read.get());
    return Contents(read->lstFolders.front());
}

// Every item title below `folder` as the exports write it (CleanTitle).
inline void CleanTitles(URLFOLDER_T* folder)
{
    for (URLITEM_T* item : folder->lstItems)
        item->strTitle = ToAnsi(CleanTitle(FromAnsi(item->strTitle)));
    for (URLFOLDER_T* sub : folder->lstFolders)
        CleanTitles(sub);
}

inline URLITEM_T* NewItem(const QString& title, const QString& address)
{
    return new URLITEM_T {ToAnsi(title), ToAnsi(address), {}};
}

inline URLFOLDER_T* NewFolder(const QString& name, URLFOLDER_LIST folders = {}, URLITEM_LIST items = {})
{
    return new URLFOLDER_T {ToAnsi(name), std::move(folders), std::move(items)};
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Every file and folder below `dir`, as sorted relative paths; folders end in "/".
inline QStringList TreeListing(const QString& dir)
{
    QStringList entries;
    QStringList pending {QString()};
    while (!pending.isEmpty()) {
        const QString relative = pending.takeLast();
        const QDir current(dir + QLatin1Char('/') + relative);
        const auto infos
            = current.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& info : infos) {
            const QString path = relative + info.fileName();
            if (info.isDir() && !info.isSymLink()) {
                entries << path + QLatin1Char('/');
                pending << path + QLatin1Char('/');
            } else {
                entries << path;
            }
        }
    }
    entries.sort();
    return entries;
}

} // namespace exchange
