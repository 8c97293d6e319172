// The program's pictures come from the binary itself: each one is there at
// its size, drawn, and told apart from the others, with no icon theme.

#include "gui/platform/ImageLists.h"

#include <QIcon>
#include <QImage>
#include <QTest>

#include <functional>

using Lookup = std::function<QIcon(int)>;
// Registers the std::function type so QTest data columns can hold lookups.
Q_DECLARE_METATYPE(Lookup)

namespace {

// The list pictures looked up by their number, also one outside the list.
QIcon ListImageAt(int index)
{
    // Converting through the ListPicture enum lets list images share the int-taking Lookup
    // signature. Indices past the list also pass through, which the out-of-range rows use.
    return ImageLists::ListImage(ImageLists::ListPicture(index));
}

bool HasVisiblePixels(const QImage& image)
{
    // Returns true at the first pixel with nonzero alpha, so a fully transparent image counts as
    // not drawn.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
        }
    }
    return false;
}

// The picture exactly at `size`, not scaled from another one.
QImage ImageAt(const QIcon& icon, int size)
{
    // Requiring the exact size among availableSizes stops QIcon from quietly scaling another size.
    // A null image marks the size as missing.
    if (!icon.availableSizes().contains(QSize(size, size)))
        return {};
    return icon.pixmap(QSize(size, size)).toImage();
}

} // namespace

class TestImageLists : public QObject
{
    Q_OBJECT

private slots:
    void listPicturesAreDrawnAndDistinct_data();
    void listPicturesAreDrawnAndDistinct();
    void indexOutsideListHasNoPicture_data();
    void indexOutsideListHasNoPicture();
    void appIconHasSmallAndLargeSizes_data();
    void appIconHasSmallAndLargeSizes();
};

void TestImageLists::listPicturesAreDrawnAndDistinct_data()
{
    QTest::addColumn<Lookup>("lookup");
    QTest::addColumn<int>("count");
    // Indices 0 to count-1 of each list are checked, giving 12 tool bar pictures, 3 tree pictures
    // and 2 list pictures.
    QTest::newRow("tool bar") << Lookup(ImageLists::ToolbarImage) << 12;
    QTest::newRow("folder tree") << Lookup(ImageLists::TreeImage) << 3;
    QTest::newRow("lists") << Lookup(ListImageAt) << 2;
}

void TestImageLists::listPicturesAreDrawnAndDistinct()
{
    QFETCH(Lookup, lookup);
    QFETCH(int, count);

    QList<QImage> seen;
    for (int index = 0; index < count; ++index) {
        const QImage image = ImageAt(lookup(index), 16);
        QVERIFY2(!image.isNull(), qPrintable(QStringLiteral("picture %1 missing").arg(index)));
        QVERIFY2(HasVisiblePixels(image), qPrintable(QStringLiteral("picture %1 is empty").arg(index)));
        // QImage equality compares pixels, so two separately built but identical drawings count as
        // a repeat.
        QVERIFY2(!seen.contains(image), qPrintable(QStringLiteral("picture %1 repeats another").arg(index)));
        seen << image;
    }
}

void TestImageLists::indexOutsideListHasNoPicture_data()
{
    QTest::addColumn<Lookup>("lookup");
    QTest::addColumn<int>("index");
    // For each list, -1 and the count itself are the first indices outside it, and both must give
    // a null icon.
    QTest::newRow("tool bar -1") << Lookup(ImageLists::ToolbarImage) << -1;
    QTest::newRow("tool bar 12") << Lookup(ImageLists::ToolbarImage) << 12;
    QTest::newRow("folder tree 3") << Lookup(ImageLists::TreeImage) << 3;
    QTest::newRow("lists 2") << Lookup(ListImageAt) << 2;
}

void TestImageLists::indexOutsideListHasNoPicture()
{
    QFETCH(Lookup, lookup);
    QFETCH(int, index);
    QVERIFY(lookup(index).isNull());
}

void TestImageLists::appIconHasSmallAndLargeSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("16") << 16;
    QTest::newRow("32") << 32;
    QTest::newRow("48") << 48;
    QTest::newRow("128") << 128;
}

void TestImageLists::appIconHasSmallAndLargeSizes()
{
    QFETCH(int, size);
    const QImage image = ImageAt(ImageLists::AppIcon(), size);
    QVERIFY(!image.isNull());
    // The pixmap must come back at exactly the requested size, not a smaller stored one.
    QCOMPARE(image.size(), QSize(size, size));
    QVERIFY(HasVisiblePixels(image));
}

QTEST_MAIN(TestImageLists)
#include "tst_imagelists.moc"
