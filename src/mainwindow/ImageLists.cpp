#include "mainwindow/ImageLists.h"

// Placeholder until the pictures are drawn.
namespace ImageLists {

QIcon ToolbarImage(int)
{
    return {};
}

QIcon TreeImage(int)
{
    return {};
}

QIcon ListImage(int)
{
    return {};
}

QIcon AppIcon()
{
    return {};
}

} // namespace ImageLists
