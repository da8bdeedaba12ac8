// ListingOrder: prefix-array sort with full-key tie breaks.
#include "platform/listingorder.h"

#include "platform/mimetypetext.h"
#include "platform/naturalsortkey.h"
#include "platform/shellitemdata.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

// The folder rank and the first 15 key bytes as two big-endian words: most comparisons end
// here without touching the items.
struct Slot {
    quint64 high; // bits 61..63: listing rank; bits 0..55: key bytes 0..6
    quint64 low;  // key bytes 7..14
    quint32 index;
};

Slot slotOf(const ShellItem &item, quint32 index) {
    const QByteArray key = item.sortKey();
    const auto *k = reinterpret_cast<const uchar *>(key.constData());
    const qsizetype n = key.size();
    const ShellItemData *d = item.data();
    Slot s{quint64(d ? d->listingRank() : 0) << 61, 0, index};
    for (qsizetype i = 0; i < std::min<qsizetype>(n, 7); ++i)
        s.high |= quint64(k[i]) << (8 * (6 - i));
    for (qsizetype i = 7; i < std::min<qsizetype>(n, 15); ++i)
        s.low |= quint64(k[i]) << (8 * (14 - i));
    return s;
}

// The low 61 bits of `high` hold the detail's value; the listing rank stays above it.
constexpr quint64 kValueMask = (quint64(1) << 61) - 1;

quint64 clampedValue(qint64 value) {
    return value <= 0 ? 0 : std::min<quint64>(quint64(value), kValueMask);
}

// Type texts ranked in natural order: one rank per distinct type, so the sort compares
// numbers instead of texts.
std::vector<quint32> typeRanks(const QList<ShellItem> &items) {
    std::vector<bool> seen(std::size_t(std::numeric_limits<quint16>::max()) + 1, false);
    std::vector<quint16> indexes;
    for (const ShellItem &item : items)
        if (const ShellItemData *d = item.data()) {
            const quint16 index = MimeTypeText::indexFor(*d);
            if (!seen[index]) {
                seen[index] = true;
                indexes.push_back(index);
            }
        }
    std::sort(indexes.begin(), indexes.end());
    std::vector<std::pair<QByteArray, quint16>> keyed;
    keyed.reserve(indexes.size());
    for (quint16 index : indexes)
        keyed.emplace_back(NaturalSortKey::forName(MimeTypeText::textAt(index)), index);
    std::sort(keyed.begin(), keyed.end());
    std::vector<quint32> rankOf(std::size_t(indexes.empty() ? 0 : indexes.back()) + 1, 0);
    for (std::size_t i = 0; i < keyed.size(); ++i)
        rankOf[keyed[i].second] = quint32(i);
    return rankOf;
}

// The detail as the high word's value and the name key's first 8 bytes as the low word.
Slot detailSlotOf(const ShellItem &item, quint32 index, ListingOrder::Key key,
                  const std::vector<quint32> &rankOfType) {
    const Slot named = slotOf(item, index);
    const ShellItemData *d = item.data();
    quint64 value = 0;
    if (d && !item.isFolder()) {
        switch (key) {
        case ListingOrder::Key::Size:
            value = clampedValue(d->size);
            break;
        case ListingOrder::Key::Modified:
            value = clampedValue(d->modifiedMSecs);
            break;
        case ListingOrder::Key::Type:
            value = rankOfType[MimeTypeText::indexFor(*d)];
            break;
        case ListingOrder::Key::Name:
            break;
        }
    } else if (d && key == ListingOrder::Key::Modified) {
        value = clampedValue(d->modifiedMSecs);
    }
    const quint64 rank = named.high & ~kValueMask;
    const quint64 nameLow = ((named.high & ((quint64(1) << 56) - 1)) << 8) | (named.low >> 56);
    return Slot{rank | value, nameLow, index};
}

template <typename MakeSlot>
std::vector<quint32> orderBySlots(const QList<ShellItem> &items, MakeSlot makeSlot) {
    const qsizetype n = items.size();
    std::vector<Slot> order;
    order.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i)
        order.push_back(makeSlot(items[i], quint32(i)));
    std::sort(order.begin(), order.end(), [&items](const Slot &a, const Slot &b) {
        if (a.high != b.high)
            return a.high < b.high;
        if (a.low != b.low)
            return a.low < b.low;
        // Same rank and same 15 key bytes: only the rest of the keys and the names
        // can differ.
        const ShellItemData *da = items[a.index].data();
        const ShellItemData *db = items[b.index].data();
        if (!da || !db)
            return da < db;
        int c = da->sortKey.compare(db->sortKey);
        return c != 0 ? c < 0 : da->name < db->name;
    });
    std::vector<quint32> rows;
    rows.reserve(order.size());
    for (const Slot &s : order)
        rows.push_back(s.index);
    return rows;
}

int rankOf(const ShellItem &item) {
    return item.data() ? item.data()->listingRank() : 0;
}

// Reverses each run of one listing rank: folders stay before files.
void reverseEachRank(const QList<ShellItem> &items, std::vector<quint32> &rows) {
    std::size_t start = 0;
    while (start < rows.size()) {
        const int rank = rankOf(items[rows[start]]);
        std::size_t end = start + 1;
        while (end < rows.size() && rankOf(items[rows[end]]) == rank)
            ++end;
        std::reverse(rows.begin() + qsizetype(start), rows.begin() + qsizetype(end));
        start = end;
    }
}

void applyRows(QList<ShellItem> &items, const std::vector<quint32> &rows) {
    QList<ShellItem> sorted;
    sorted.reserve(items.size());
    for (quint32 row : rows)
        sorted.append(std::move(items[row]));
    items = std::move(sorted);
}

} // namespace

void ListingOrder::sort(QList<ShellItem> &items) {
    applyRows(items, orderBySlots(items, slotOf));
}

void ListingOrder::sort(QList<ShellItem> &items, Key key, bool descending) {
    applyRows(items, order(items, key, descending));
}

std::vector<quint32> ListingOrder::order(const QList<ShellItem> &items, Key key, bool descending) {
    std::vector<quint32> rows;
    if (key == Key::Name) {
        rows = orderBySlots(items, slotOf);
    } else {
        const std::vector<quint32> rankOfType =
            key == Key::Type ? typeRanks(items) : std::vector<quint32>();
        rows = orderBySlots(items, [&](const ShellItem &item, quint32 index) {
            return detailSlotOf(item, index, key, rankOfType);
        });
    }
    if (descending)
        reverseEachRank(items, rows);
    return rows;
}
