#pragma once

#include <QVector>

// Makes a list of the pages (profiles, macro library) equal to `next` with the fewest row changes its views can
// follow: the entries that went are deleted, new ones inserted where they belong and changed ones changed in place,
// each announced with the list's own signals (preItemDeleted(int)/postItemDeleted(), preItemInserted(int)/
// postItemInserted(), itemChanged(int)). A view then makes again only the rows that changed; a reset made every row
// again, which held the window for more than a frame when a page read its folder again. Entries are matched by
// keyOf. An entry out of its place (one added at the end of the list) makes the list reset whole, or, with
// moveOutOfPlace, the entries before it taken out and inserted again where they belong (the profile cards, whose
// list is read on the pool: a reset there came a turn after the add and made every card again while one was
// being clicked).
//
// Threads: the list's.
template <typename List, typename Item, typename KeyOf>
void applyListChanges(List* list, QVector<Item>& items, const QVector<Item>& next, KeyOf keyOf,
                      bool moveOutOfPlace = false)
{
    const auto indexIn = [&keyOf](const QVector<Item>& in, const Item& item, int from) {
        const auto key = keyOf(item);
        for (int i = from; i < in.size(); ++i) {
            if (keyOf(in.at(i)) == key)
                return i;
        }
        return -1;
    };
    for (int i = items.size() - 1; i >= 0; --i) {
        if (indexIn(next, items.at(i), 0) < 0) {
            emit list->preItemDeleted(i);
            items.remove(i);
            emit list->postItemDeleted();
        }
    }
    for (int i = 0; i < next.size(); ++i) {
        if (i < items.size() && keyOf(items.at(i)) == keyOf(next.at(i))) {
            if (!(items.at(i) == next.at(i))) {
                items[i] = next.at(i);
                emit list->itemChanged(i);
            }
            continue;
        }
        // An entry further down: the entries before it, which come later in next, go and are inserted again
        // where they belong.
        const int further = indexIn(items, next.at(i), i);
        if (further > i && !moveOutOfPlace) {
            emit list->preResetItems();
            items = next;
            emit list->postResetItems();
            return;
        }
        if (further > i) {
            for (int gone = further - 1; gone >= i; --gone) {
                emit list->preItemDeleted(gone);
                items.remove(gone);
                emit list->postItemDeleted();
            }
            if (!(items.at(i) == next.at(i))) {
                items[i] = next.at(i);
                emit list->itemChanged(i);
            }
            continue;
        }
        emit list->preItemInserted(i);
        items.insert(i, next.at(i));
        emit list->postItemInserted();
    }
    // Entries of a key next holds fewer times.
    for (int i = items.size() - 1; i >= next.size(); --i) {
        emit list->preItemDeleted(i);
        items.remove(i);
        emit list->postItemDeleted();
    }
}
