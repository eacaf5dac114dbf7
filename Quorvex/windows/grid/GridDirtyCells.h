// The cells a grid must repaint with its next frame, kept per row as the span of columns written.
// Marking a cell is constant work however many writes a frame brings (a busy quote grid takes
// hundreds), and the repaint asks for one rectangle per written row instead of a region that
// grows with every cell. Needs no widgets.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

class GridDirtyCells {
public:
    // The columns first to last (logical order) of one row.
    struct Span {
        int row;
        int first;
        int last;
    };

    void Mark(int row, int col) {
        if (m_all || row < 0 || col < 0)
            return;
        if (static_cast<size_t>(row) >= m_spanOfRow.size())
            m_spanOfRow.resize(static_cast<size_t>(row) + 1, kNone);
        int &at = m_spanOfRow[static_cast<size_t>(row)];
        if (at == kNone) {
            at = static_cast<int>(m_spans.size());
            m_spans.push_back({row, col, col});
            return;
        }
        Span &span = m_spans[static_cast<size_t>(at)];
        span.first = std::min(span.first, col);
        span.last = std::max(span.last, col);
    }
    // Everything (a scroll moved the cells waiting for their repaint).
    void MarkAll() {
        Clear();
        m_all = true;
    }
    bool All() const { return m_all; }
    bool Empty() const { return !m_all && m_spans.empty(); }
    // The written rows in the order they were first written (empty when All()).
    const std::vector<Span> &Spans() const { return m_spans; }
    // Keeps the room it grew to, so a steady stream of writes allocates nothing.
    void Clear() {
        for (const Span &span : m_spans)
            m_spanOfRow[static_cast<size_t>(span.row)] = kNone;
        m_spans.clear();
        m_all = false;
    }

private:
    static constexpr int kNone = -1;
    std::vector<int> m_spanOfRow; // index into m_spans, or kNone
    std::vector<Span> m_spans;
    bool m_all = false;
};
