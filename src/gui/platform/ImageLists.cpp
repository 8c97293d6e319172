// The program's pictures, drawn into the binary, as the views and the tool bar use them.
#include "gui/platform/ImageLists.h"

#include <QString>

#include <array>

// The pictures are compiled into the static UI library, whose resources are
// not registered on their own.
static void RegisterPictures()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(quarvel);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

template <std::size_t Count>
QIcon PictureOf(const std::array<const char*, Count>& names, int index)
{
    if (index < 0 || std::size_t(index) >= Count)
        return {};
    RegisterPictures();
    return QIcon(QStringLiteral(":/icons/%1.xpm").arg(QLatin1String(names[std::size_t(index)])));
}

constexpr std::array<const char*, 12> ToolbarPictures = {
    "new-url",    "new-subfolder", "new-rootfolder", "import",   "export", "search",
    "blank-page", "move-to",       "delete",         "property", "help",   "folders",
};

constexpr std::array<const char*, 3> TreePictures = {"root-folder", "folder", "folder-open"};

constexpr std::array<const char*, 2> ListPictures = {"url-item", "folder"};

} // namespace

namespace ImageLists {

QIcon ToolbarImage(int index)
{
    return PictureOf(ToolbarPictures, index);
}

QIcon TreeImage(int index)
{
    return PictureOf(TreePictures, index);
}

QIcon ListImage(ListPicture picture)
{
    return PictureOf(ListPictures, int(picture));
}

QIcon AppIcon()
{
    RegisterPictures();
    QIcon icon;
    for (const int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/icons/quarvel-%1.png").arg(size), QSize(size, size));
    icon.addFile(QStringLiteral(":/quarvel.png"), QSize(128, 128));
    return icon;
}

} // namespace ImageLists
