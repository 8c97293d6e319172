// FirstDifference: two books compared folder by folder, without recursion.
#include "common/BookCompare.h"

#include <vector>

namespace {

// Returns an empty text when both lists match, otherwise a message about the first mismatch;
// counts are checked before any item, so lists of unequal length are never compared item by item.
std::string compareItems(const URLITEM_LIST& expected, const URLITEM_LIST& actual)
{
    if (expected.size() != actual.size())
        return "item count " + std::to_string(actual.size()) + ", expected "
            + std::to_string(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const URLITEM_T& a = *expected[i];
        const URLITEM_T& b = *actual[i];
        // Any of the three texts differing counts as a mismatch, but the message shows only the
        // titles, so both may read the same when just the address or remark differs.
        if (a.strTitle != b.strTitle || a.strAddress != b.strAddress || a.strRemark != b.strRemark)
            return "item " + std::to_string(i) + " \"" + b.strTitle + "\", expected \"" + a.strTitle + "\"";
    }
    return {};
}

} // namespace

std::string FirstDifference(const URLBOOK_T& expected, const URLBOOK_T& actual)
{
    // The digest is checked before any folder, so a differing digest hides every folder
    // difference.
    if (expected.strPwdHash != actual.strPwdHash)
        return "password digest \"" + actual.strPwdHash + "\", expected \"" + expected.strPwdHash + "\"";

    // Books may nest very deep: walk with a stack of list pairs, not recursion.
    struct Pair
    {
        const URLFOLDER_LIST* expected;
        const URLFOLDER_LIST* actual;
        std::size_t level;
    };
    std::vector<Pair> pending {{&expected.lstFolders, &actual.lstFolders, 1}};
    while (!pending.empty()) {
        // Taken by value, because pop_back destroys the back element.
        const Pair lists = pending.back();
        pending.pop_back();
        const std::string where = " at level " + std::to_string(lists.level);
        if (lists.expected->size() != lists.actual->size())
            return "folder count " + std::to_string(lists.actual->size()) + ", expected "
                + std::to_string(lists.expected->size()) + where;
        for (std::size_t i = 0; i < lists.expected->size(); ++i) {
            const URLFOLDER_T& a = *(*lists.expected)[i];
            const URLFOLDER_T& b = *(*lists.actual)[i];
            if (a.strName != b.strName)
                return "folder \"" + b.strName + "\", expected \"" + a.strName + "\"" + where;
            if (const std::string difference = compareItems(a.lstItems, b.lstItems); !difference.empty())
                return difference + " in folder \"" + a.strName + "\"" + where;
            // All siblings of a list are checked before any sub-list; sub-lists then come off the
            // stack last sibling first.
            pending.push_back({&a.lstFolders, &b.lstFolders, lists.level + 1});
        }
    }
    return {};
}
