// The shared UTF-16 string. A new buffer is always filled before an old one is released, so a
// string never reads characters that another thread may be freeing.
#include "Quorvex/series/SPWideString.h"

#include <cstring>
#include <new>

#include "platform/core/Gbk.h"

namespace {

// Keeps each text in one heap block, a header with count, length and room followed directly by the
// characters, and lets strings share a block by counting. A count above one means shared, and
// writers then move to a block of their own first; -1 marks a locked block, which assignment
// copies by characters instead of sharing. Strings without a block point at one static empty
// instance that is never counted or freed. assignText does the work for most constructors and
// assignments, and release always leaves the string on the empty instance.
struct EmptyBuffer {
    CSPWideString::Header header{{-1}, 0, 0};
    char16_t zero = 0;
};
EmptyBuffer g_empty;

char16_t *charsOf(CSPWideString::Header *h) {
    return reinterpret_cast<char16_t *>(h + 1);
}

// A buffer with room for exactly n characters and the zero, count 1; the empty instance for 0.
char16_t *allocateChars(int n) {
    if (n <= 0)
        return &g_empty.zero;
    // The room excludes the closing zero, so n = 5 takes 12 + 6 * 2 = 24 bytes.
    void *block = ::operator new(sizeof(CSPWideString::Header) + (static_cast<size_t>(n) + 1) * sizeof(char16_t));
    auto *h = new (block) CSPWideString::Header{{1}, 0, n};
    charsOf(h)[0] = 0;
    return charsOf(h);
}

int lengthOf(const char16_t *text) {
    return text ? static_cast<int>(std::char_traits<char16_t>::length(text)) : 0;
}

} // namespace

static_assert(alignof(CSPWideString::Header) >= alignof(char16_t));
// With 12 bytes and no padding, the zero of EmptyBuffer directly follows its header, so header()
// steps back correctly from the empty instance too.
static_assert(sizeof(CSPWideString::Header) == 12);

CSPWideString::CSPWideString() : m_pchData(&g_empty.zero) {}

// Delegating first puts the pointer on the empty instance, which assignText needs because it
// inspects the current buffer.
CSPWideString::CSPWideString(const char16_t *text) : CSPWideString() {
    assignText(text, lengthOf(text));
}

CSPWideString::CSPWideString(std::u16string_view text) : CSPWideString() {
    assignText(text.data(), static_cast<int>(text.size()));
}

CSPWideString::CSPWideString(const char *text) : CSPWideString() {
    if (!text)
        return;
    const std::u16string wide = platform::fromGbk(text);
    assignText(wide.data(), static_cast<int>(wide.size()));
}

CSPWideString::CSPWideString(const CSPWideString &other) : CSPWideString() {
    *this = other;
}

CSPWideString::CSPWideString(CSPWideString &&other) noexcept : m_pchData(other.m_pchData) {
    other.m_pchData = &g_empty.zero;
}

CSPWideString::~CSPWideString() {
    release();
}

CSPWideString::Header *CSPWideString::header() const {
    return reinterpret_cast<Header *>(const_cast<char16_t *>(m_pchData)) - 1;
}

bool CSPWideString::isEmptyInstance() const {
    return m_pchData == &g_empty.zero;
}

void CSPWideString::release() {
    if (!isEmptyInstance()) {
        Header *h = header();
        // fetch_sub returns the old count: 2 leaves 1 and keeps the block, 1 leaves 0 and frees
        // it. A locked block goes from -1 to -2 and is freed as well, having a single holder.
        if (h->refs.fetch_sub(1) - 1 <= 0) {
            h->~Header();
            ::operator delete(h);
        }
    }
    m_pchData = &g_empty.zero;
}

CSPWideString &CSPWideString::operator=(const CSPWideString &other) {
    // Covers self-assignment and two strings that already share a block, where the count must stay
    // as it is.
    if (m_pchData == other.m_pchData)
        return *this;
    const bool thisLocked = !isEmptyInstance() && GetRefCount() < 0;
    // A lock on either side rules out sharing: the characters are copied, so a locked block gains
    // no second holder and a locked target stays locked.
    if (thisLocked || other.GetRefCount() < 0) {
        assignText(other.m_pchData, other.GetLength());
        return *this;
    }
    other.header()->refs.fetch_add(1);
    release();
    m_pchData = other.m_pchData;
    return *this;
}

CSPWideString &CSPWideString::operator=(CSPWideString &&other) noexcept {
    if (this != &other) {
        release();
        m_pchData = other.m_pchData;
        other.m_pchData = &g_empty.zero;
    }
    return *this;
}

CSPWideString &CSPWideString::operator=(const char16_t *text) {
    assignText(text, lengthOf(text));
    return *this;
}

CSPWideString &CSPWideString::operator=(std::u16string_view text) {
    assignText(text.data(), static_cast<int>(text.size()));
    return *this;
}

// Shared or too small: a fresh buffer gets the text before the old one is released (the text
// may be the old buffer's own characters).
void CSPWideString::assignText(const char16_t *text, int length) {
    if (length <= 0 || !text) {
        if (!isEmptyInstance() && GetRefCount() <= 1) { // owned alone (or locked): keep the room
            header()->length = 0;
            m_pchData[0] = 0;
        } else {
            release();
        }
        return;
    }
    const bool shared = !isEmptyInstance() && GetRefCount() > 1;
    if (isEmptyInstance() || shared || header()->allocated < length) {
        char16_t *fresh = allocateChars(length);
        std::memcpy(fresh, text, static_cast<size_t>(length) * sizeof(char16_t));
        // Read before release(), which drops the old header; the lock is then carried over to the
        // fresh block.
        const int locked = !isEmptyInstance() && GetRefCount() < 0;
        release();
        m_pchData = fresh;
        if (locked)
            header()->refs.store(-1);
    } else {
        // memmove, since the text may be a part of this same buffer and overlap its start.
        std::memmove(m_pchData, text, static_cast<size_t>(length) * sizeof(char16_t));
    }
    header()->length = length;
    m_pchData[length] = 0;
}

// Gives a shared string its own copy; a count of 1 or -1 means a single holder, who may write in
// place.
void CSPWideString::copyBeforeWrite() {
    if (isEmptyInstance() || GetRefCount() <= 1)
        return;
    const int length = GetLength();
    char16_t *fresh = allocateChars(length);
    std::memcpy(fresh, m_pchData, (static_cast<size_t>(length) + 1) * sizeof(char16_t));
    release();
    m_pchData = fresh;
    header()->length = length;
}

void CSPWideString::SetAt(int i, char16_t c) {
    if (i < 0 || i >= GetLength())
        return;
    copyBeforeWrite();
    m_pchData[i] = c;
}

// Keeps the text and makes room for the larger of minLength and the current length: length 3 with
// minLength 10 gives room for 10. The stored length stays 3 until ReleaseBuffer sets it.
char16_t *CSPWideString::GetBuffer(int minLength) {
    const int length = GetLength();
    const int wanted = minLength > length ? minLength : length;
    if (wanted <= 0)
        return m_pchData; // the empty instance: nothing may be written but its zero
    const bool shared = !isEmptyInstance() && GetRefCount() > 1;
    if (isEmptyInstance() || shared || header()->allocated < wanted) {
        char16_t *fresh = allocateChars(wanted);
        std::memcpy(fresh, m_pchData, (static_cast<size_t>(length) + 1) * sizeof(char16_t));
        release();
        m_pchData = fresh;
        header()->length = length;
    }
    return m_pchData;
}

void CSPWideString::ReleaseBuffer(int newLength) {
    if (isEmptyInstance())
        return;
    copyBeforeWrite();
    const int room = header()->allocated;
    // A negative length means measure up to the first zero, stopping at the room if none was
    // written.
    if (newLength < 0) {
        newLength = 0;
        while (newLength < room && m_pchData[newLength] != 0)
            ++newLength;
    }
    if (newLength > room)
        newLength = room;
    header()->length = newLength;
    m_pchData[newLength] = 0;
}

char16_t *CSPWideString::LockBuffer() {
    char16_t *buffer = GetBuffer(0);
    if (!isEmptyInstance())
        header()->refs.store(-1);
    return buffer;
}

// Storing 1 fits only a block with a single holder, as after LockBuffer; over a higher count it
// would lose the other holders.
void CSPWideString::UnlockBuffer() {
    if (!isEmptyInstance())
        header()->refs.store(1);
}

CSPWideString operator+(const CSPWideString &a, const CSPWideString &b) {
    CSPWideString result;
    const int length = a.GetLength() + b.GetLength();
    if (length == 0)
        return result;
    char16_t *chars = allocateChars(length);
    std::memcpy(chars, a.m_pchData, static_cast<size_t>(a.GetLength()) * sizeof(char16_t));
    std::memcpy(chars + a.GetLength(), b.m_pchData, static_cast<size_t>(b.GetLength()) * sizeof(char16_t));
    chars[length] = 0;
    // The result still holds the uncounted empty instance, so its pointer can be replaced without
    // a release.
    result.m_pchData = chars;
    result.header()->length = length;
    return result;
}
