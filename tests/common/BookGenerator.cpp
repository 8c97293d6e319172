// The generated books: seeded words, folders and items of lifelike sizes.
#include "common/BookGenerator.h"

#include <algorithm>
#include <array>
#include <random>
#include <string>

namespace {

constexpr int kItemsPerFolder = 20;
constexpr int kDeepestLevel = 5;

constexpr std::array kWords {"news",    "linux",   "kernel", "garden", "recipe",  "travel",  "music",
                             "photo",   "science", "market", "review", "guide",   "forum",   "weather",
                             "history", "python",  "design", "budget", "school",  "health",  "archive",
                             "daily",   "open",    "source", "manual", "project", "country", "library"};
constexpr std::array kForeignWords {"Café",     "Größe",  "naïve",  "日本語",
                                    "Ελληνικά", "Привет", "façade", "Zürich"};

class TextMaker
{
public:
    explicit TextMaker(unsigned seed)
        : m_random(seed)
    { }

    unsigned below(std::size_t bound) { return static_cast<unsigned>(m_random() % bound); }
    bool chance(unsigned percent) { return below(100) < percent; }

    std::string title()
    {
        if (chance(1))
            return {};
        return words(25 + below(30), 10);
    }

    std::string folderName()
    {
        if (chance(1))
            return {};
        return words(4 + below(20), 5);
    }

    std::string address()
    {
        std::string text = "https://www.";
        text += word();
        text += std::to_string(below(1000));
        text += ".example.com/";
        text += word();
        text += '/';
        text += word();
        text += '-';
        text += std::to_string(below(100000));
        text += ".html?ref=";
        const std::size_t length = 60 + below(21);
        while (text.size() < length)
            text += static_cast<char>('a' + below(26));
        return text;
    }

    std::string remark()
    {
        const unsigned kind = below(100);
        if (kind < 70)
            return {};
        if (kind < 85)
            return words(20 + below(40), 5);
        if (kind < 97)
            return words(10 + below(20), 5) + "\r\n" + words(10 + below(20), 5) + "\r\n" + words(5, 0);
        // Texts from elsewhere: a lone LF, a lone CR, a CR before CR LF, a final CR.
        return "first\nsecond\rthird\r\r\nfourth\r";
    }

    std::string digest()
    {
        std::string text;
        for (int i = 0; i < 32; ++i)
            text += "0123456789abcdef"[below(16)];
        return text;
    }

private:
    const char* word() { return kWords[below(kWords.size())]; }

    std::string words(std::size_t length, unsigned foreignPercent)
    {
        std::string text;
        while (text.size() < length) {
            if (!text.empty())
                text += ' ';
            text += chance(foreignPercent) ? kForeignWords[below(kForeignWords.size())] : word();
        }
        return text;
    }

    std::mt19937 m_random;
};

// Every folder after all folders below it, siblings in list order: the
// reverse of a walk that takes each folder before its sub-folders, last first.
std::vector<URLFOLDER_T*> foldersInWritingOrderOfItems(const URLBOOK_T& book)
{
    std::vector<URLFOLDER_T*> order;
    std::vector<URLFOLDER_T*> pending(book.lstFolders.begin(), book.lstFolders.end());
    while (!pending.empty()) {
        URLFOLDER_T* folder = pending.back();
        pending.pop_back();
        order.push_back(folder);
        pending.insert(pending.end(), folder->lstFolders.begin(), folder->lstFolders.end());
    }
    std::reverse(order.begin(), order.end());
    return order;
}

} // namespace

URLBOOK_T* GenerateBook(int items, unsigned seed)
{
    TextMaker make(seed);
    auto* book = new URLBOOK_T;
    if (seed % 2)
        book->strPwdHash = make.digest();

    struct Placed
    {
        URLFOLDER_T* folder;
        int level;
    };
    std::vector<Placed> folders;
    const int folderCount = items > 0 ? std::max(1, items / kItemsPerFolder) : 0;
    for (int i = 0; i < folderCount; ++i) {
        auto* folder = new URLFOLDER_T {make.folderName(), {}, {}};
        // Mostly below one of the last few folders, which gives chains as well as wide levels.
        const bool root = folders.empty() || make.chance(10);
        const Placed parent = root
            ? Placed {nullptr, 0}
            : folders[folders.size() - 1 - make.below(std::min<std::size_t>(folders.size(), 8))];
        if (parent.folder && parent.level < kDeepestLevel) {
            parent.folder->lstFolders.push_back(folder);
            folders.push_back({folder, parent.level + 1});
        } else {
            book->lstFolders.push_back(folder);
            folders.push_back({folder, 1});
        }
    }
    // Items are made in the order a data file holds them, as in a book just
    // loaded: a folder's items after those of its sub-folders.
    const std::vector<URLFOLDER_T*> order = foldersInWritingOrderOfItems(*book);
    std::vector<int> counts(order.size());
    for (int i = 0; i < items; ++i)
        ++counts[make.below(order.size())];
    for (std::size_t i = 0; i < order.size(); ++i)
        for (int n = 0; n < counts[i]; ++n)
            order[i]->lstItems.push_back(new URLITEM_T {make.title(), make.address(), make.remark()});
    return book;
}
