// The book's records declared to Boost.Serialization, as an independent peer.
#pragma once

// The book as Boost.Serialization reads and writes it, so Boost's own text
// archives can read and write the same files as an independent peer: the
// records as they were first declared, one heap record per entry and one
// std::string per text, and their conversion from and to the book's records.

#include "core/store/BookModel.h"

#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>
#include <string>
#include <vector>

struct BoostItem
{
    std::string strTitle;
    std::string strAddress;
    std::string strRemark;
};

struct BoostFolder
{
    std::string strName;
    std::vector<BoostFolder*> lstFolders;
    std::vector<BoostItem*> lstItems;

    BoostFolder() = default;
    BoostFolder(const BoostFolder&) = delete;
    BoostFolder& operator=(const BoostFolder&) = delete;
    ~BoostFolder()
    {
        for (BoostFolder* folder : lstFolders)
            delete folder;
        for (BoostItem* item : lstItems)
            delete item;
    }
};

struct BoostBook
{
    std::string strPwdHash;
    std::vector<BoostFolder*> lstFolders;

    BoostBook() = default;
    BoostBook(const BoostBook&) = delete;
    BoostBook& operator=(const BoostBook&) = delete;
    ~BoostBook()
    {
        for (BoostFolder* folder : lstFolders)
            delete folder;
    }
};

namespace boost::serialization {

template <class Archive>
void serialize(Archive& archive, BoostItem& item, const unsigned int)
{
    archive& item.strTitle& item.strAddress& item.strRemark;
}

template <class Archive>
void serialize(Archive& archive, BoostFolder& folder, const unsigned int)
{
    archive& folder.strName& folder.lstFolders& folder.lstItems;
}

template <class Archive>
void serialize(Archive& archive, BoostBook& book, const unsigned int)
{
    archive& book.strPwdHash& book.lstFolders;
}

} // namespace boost::serialization

inline void CopyFolders(const URLFOLDER_LIST& from, std::vector<BoostFolder*>& to)
{
    for (const URLFOLDER_T* folder : from) {
        auto* copy = new BoostFolder;
        to.push_back(copy);
        copy->strName = folder->strName;
        CopyFolders(folder->lstFolders, copy->lstFolders);
        for (const URLITEM_T* item : folder->lstItems)
            copy->lstItems.push_back(new BoostItem {item->strTitle, item->strAddress, item->strRemark});
    }
}

inline void CopyFolders(const std::vector<BoostFolder*>& from, URLFOLDER_LIST& to)
{
    for (const BoostFolder* folder : from) {
        auto* copy = new URLFOLDER_T;
        to.push_back(copy);
        copy->strName = folder->strName;
        CopyFolders(folder->lstFolders, copy->lstFolders);
        for (const BoostItem* item : folder->lstItems)
            copy->lstItems.push_back(new URLITEM_T {item->strTitle, item->strAddress, item->strRemark});
    }
}

// The same book in the other kind of records; the caller owns it.
inline BoostBook* ToBoostBook(const URLBOOK_T& book)
{
    auto* copy = new BoostBook;
    copy->strPwdHash = book.strPwdHash;
    CopyFolders(book.lstFolders, copy->lstFolders);
    return copy;
}

inline URLBOOK_T* FromBoostBook(const BoostBook& book)
{
    auto* copy = new URLBOOK_T;
    copy->strPwdHash = book.strPwdHash;
    CopyFolders(book.lstFolders, copy->lstFolders);
    return copy;
}
