// The program's pictures: tree levels, list rows, tool buttons.
#pragma once

#include <QIcon>

// The program's pictures, drawn into the binary so they show without an icon theme.
namespace ImageLists {

// The pictures of the URL list's rows.
enum class ListPicture
{
    URLItem,
    Folder
};

QIcon ToolbarImage(int index); // the tool bar's pictures 0-11
QIcon TreeImage(int index); // 0 root folder, 1 folder, 2 selected folder
QIcon ListImage(ListPicture picture);
QIcon AppIcon();

} // namespace ImageLists
