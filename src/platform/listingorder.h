// ListingOrder: fast sorting of whole listings (folders first, natural name order).
#pragma once

#include "platform/shellitem.h"

#include <QList>

#include <vector>

// Sorts a listing in the order of ShellItem::listingLess. Comparing items one by one
// reaches into a million scattered items and their keys, which costs a cache miss per
// comparison; this sort works on a contiguous array of key prefixes and reaches into the
// items only to break ties. Runs on any thread; items must not be changed meanwhile.
//
// The column sort orders by one detail (name, size, type text, modification time) with the
// same listing ranks first (folders before files) and ties in name order; descending order
// reverses each rank's run, so folders stay first.
class ListingOrder {
public:
    enum class Key { Name, Size, Type, Modified };

    static void sort(QList<ShellItem> &items);
    static void sort(QList<ShellItem> &items, Key key, bool descending);
    // The rows of `items` in that order (entry i: the row that goes to place i).
    static std::vector<quint32> order(const QList<ShellItem> &items, Key key, bool descending);
};
