#pragma once

#include <QIcon>

// The program's pictures, drawn into the binary so they show without an icon theme.
namespace ImageLists {

QIcon ToolbarImage(int index); // the tool bar's pictures 0-11
QIcon TreeImage(int index); // 0 root folder, 1 folder, 2 selected folder
QIcon ListImage(int index); // 0 URL item, 1 folder
QIcon AppIcon();

} // namespace ImageLists
