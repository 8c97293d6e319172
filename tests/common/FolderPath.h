// The folder of an open book that a "a/b/c" path of folder names names, for tests.
#pragma once

#include "core/store/BookEditor.h"

#include <QString>

#include <algorithm>

// Null when a name on the way is missing; the first of twin names is taken.
inline URLFOLDER_T* FolderAtPath(BookEditor& editor, const char* path)
{
    URLFOLDER_T* found = nullptr;
    for (const QString& name : QString::fromLatin1(path).split(QLatin1Char('/'))) {
        const URLFOLDER_LIST& folders = editor.SubFolders(found);
        const auto it = std::find_if(folders.begin(), folders.end(), [&name](const URLFOLDER_T* f) {
            return f->strName == name.toStdString();
        });
        if (it == folders.end())
            return nullptr;
        found = *it;
    }
    return found;
}
