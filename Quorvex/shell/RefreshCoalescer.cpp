// Merged window refreshes (see RefreshCoalescer.h).
#include "Quorvex/shell/RefreshCoalescer.h"

void CRefreshCoalescer::Request(uint32_t kind, const std::u16string &code, std::function<void()> refresh) {
    if (m_depth == 0) {
        refresh();
        return;
    }
    auto [it, added] = m_index.try_emplace(Key{kind, code}, m_pending.size());
    if (added)
        m_pending.push_back(std::move(refresh));
    else
        m_pending[it->second] = std::move(refresh);
}

void CRefreshCoalescer::End() {
    if (m_depth == 0 || --m_depth > 0)
        return;
    // A refresh may start another batch (a nested event loop); it then finds an empty list.
    std::vector<std::function<void()>> pending;
    pending.swap(m_pending);
    m_index.clear();
    for (const auto &refresh : pending)
        refresh();
}
