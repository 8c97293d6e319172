// Shared by the main-window tests: books to write, look-ups of nodes and rows in views, a work folder.
#pragma once

#include "core/platform/CodePage.h"
#include "core/platform/IniFile.h"
#include "core/store/DataFile.h"
#include "gui/mainwindow/MainFrm.h"
#include "gui/platform/Prompts.h"

#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace support {

// A URL item titled `title` with an address made from it.
inline URLITEM_T* Item(const std::string& title)
{
    return new URLITEM_T {title, "http://" + title + ".example/", ""};
}

inline URLFOLDER_T* Folder(const std::string& name, URLFOLDER_LIST folders = {}, URLITEM_LIST items = {})
{
    return new URLFOLDER_T {name, std::move(folders), std::move(items)};
}

// The node a "\A\B" path names, found by walking node texts (independent of
// the window's own look-up); invalid when there is none.
inline QModelIndex NodeAt(const QAbstractItemView* tree, const QString& path)
{
    const QAbstractItemModel* model = tree->model();
    QModelIndex node;
    for (const QString& name : path.split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        QModelIndex next;
        for (int i = 0; i < model->rowCount(node) && !next.isValid(); ++i) {
            const QModelIndex child = model->index(i, 0, node);
            if (child.data().toString() == name)
                next = child;
        }
        if (!next.isValid())
            return {};
        node = next;
    }
    return node;
}

// The top-level node at `row` of a tree view.
inline QModelIndex TopNode(const QAbstractItemView* tree, int row)
{
    return tree->model()->index(row, 0);
}

// The child at `row` of a tree node.
inline QModelIndex ChildNode(const QModelIndex& node, int row)
{
    return node.model()->index(row, 0, node);
}

inline int TopCount(const QAbstractItemView* tree)
{
    return tree->model()->rowCount();
}

// Selects the tree node that `path` names; fails the test when there is none.
inline void SelectNode(QAbstractItemView* tree, const QString& path)
{
    const QModelIndex node = NodeAt(tree, path);
    QVERIFY2(node.isValid(), qPrintable(path));
    tree->setCurrentIndex(node);
}

// The text of a list row's cell.
inline QString CellText(const QAbstractItemView* list, int row, int column = 0)
{
    return list->model()->index(row, column).data().toString();
}

// The texts of a list row, column by column.
inline QStringList CellTexts(const QAbstractItemView* list, int row)
{
    QStringList texts;
    for (int column = 0; column < list->model()->columnCount(); ++column)
        texts << CellText(list, row, column);
    return texts;
}

// Adds the whole list row `row` to the selection (or takes it out).
inline void SelectRow(QAbstractItemView* list, int row, bool selected = true)
{
    list->selectionModel()->select(list->model()->index(row, 0),
                                   (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                       | QItemSelectionModel::Rows);
}

inline int SelectedRowCount(const QAbstractItemView* list)
{
    return static_cast<int>(list->selectionModel()->selectedRows().size());
}

// The row of a list whose caption is `caption`, or -1.
inline int RowByCaption(const QAbstractItemView* list, const QString& caption)
{
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        if (CellText(list, row) == caption)
            return row;
    }
    return -1;
}

// Selects exactly the list rows whose captions are given.
inline void SelectRowsByCaption(QAbstractItemView* list, const QStringList& captions)
{
    list->clearSelection();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        if (captions.contains(CellText(list, row)))
            SelectRow(list, row);
    }
}

struct FolderSpec
{
    QString name;
    QList<FolderSpec> folders;
    QStringList items; // each "title|address|remark"
};

inline URLFOLDER_T* makeFolder(const FolderSpec& shape)
{
    auto* folder = new URLFOLDER_T;
    folder->strName = ToAnsi(shape.name);
    for (const FolderSpec& sub : shape.folders)
        folder->lstFolders.push_back(makeFolder(sub));
    for (const QString& item : shape.items) {
        const QStringList parts = item.split(QLatin1Char('|'));
        folder->lstItems.push_back(
            new URLITEM_T {ToAnsi(parts.value(0)), ToAnsi(parts.value(1)), ToAnsi(parts.value(2))});
    }
    return folder;
}

inline void writeBook(const QString& path, const QList<FolderSpec>& roots, const QString& pwdHash = {})
{
    BookPtr book(new URLBOOK_T);
    book->strPwdHash = ToAnsi(pwdHash);
    for (const FolderSpec& root : roots)
        book->lstFolders.push_back(makeFolder(root));
    WriteDataFile(path, *book);
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Texts of the top-level rows of a view, in view order.
inline QStringList topTexts(const QAbstractItemView* view)
{
    QStringList texts;
    for (int i = 0; i < view->model()->rowCount(); ++i)
        texts << view->model()->index(i, 0).data().toString();
    return texts;
}

inline QStringList childTexts(const QModelIndex& node)
{
    QStringList texts;
    for (int i = 0; i < node.model()->rowCount(node); ++i)
        texts << ChildNode(node, i).data().toString();
    return texts;
}

// A fresh user data folder: the work folder lives inside it.
class WorkFolder
{
public:
    WorkFolder()
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", m_dir.path().toUtf8());
        QDir(m_dir.path()).mkpath(QStringLiteral("Halvory/Quarvel"));
        Prompts::ClearRecorded();
    }

    QString base() const { return m_dir.path(); }
    QString path(const QString& name) const
    {
        return m_dir.path() + QStringLiteral("/Halvory/Quarvel/") + name;
    }
    QString dataFile() const { return path(QStringLiteral("Record.QVL")); }
    QString iniFile() const { return path(QStringLiteral("Quarvel.ini")); }

    void writeSetting(const QString& section, const QString& key, const QString& value) const
    {
        TIniFile(iniFile()).WriteString(section, key, value);
    }
    QString setting(const QString& section, const QString& key) const
    {
        return TIniFile(iniFile()).ReadString(section, key, QStringLiteral("<missing>"));
    }

private:
    QTemporaryDir m_dir;
};

} // namespace support
