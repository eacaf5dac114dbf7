/*
 * Keeps a list of numbered listeners by request type and tells the matching ones, in the order
 * they were added, how a request ended. Notify gathers the numbers before it calls anyone, so
 * listeners may add or remove entries meanwhile; one added during a round is not told in that
 * round.
 */
#include "Quorvex/shell/core/RequestEndWatch.h"

#include <algorithm>

int CRequestEndWatch::Watch(uint16_t type, Listener listener) {
    const int watch = m_nextWatch++;
    m_entries.push_back({watch, type, std::move(listener)});
    return watch;
}

void CRequestEndWatch::Unwatch(int watch) {
    std::erase_if(m_entries, [watch](const Entry &entry) { return entry.watch == watch; });
}

void CRequestEndWatch::Notify(uint16_t type, RequestEndKind end) {
    std::vector<int> told;
    for (const Entry &entry : m_entries)
        if (entry.type == type)
            told.push_back(entry.watch);
    for (int watch : told) {
        // Looked up again: an earlier listener may have unwatched this one.
        auto it =
            std::find_if(m_entries.begin(), m_entries.end(), [watch](const Entry &e) { return e.watch == watch; });
        if (it != m_entries.end()) {
            // Called through a copy: if the listener unwatches itself, or a new Watch moves the
            // vector's storage, the function being run would otherwise be destroyed under it.
            const Listener listener = it->listener;
            listener(end);
        }
    }
}
