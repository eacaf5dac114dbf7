// Reference-counted UTF-16 string of the chart model. Copies share one buffer until one of them
// is written; a locked buffer (count below 0) is never shared; every empty string points at one
// static empty buffer that is never counted or freed. The count changes atomically, so strings
// may share a buffer across threads that only read it.
#pragma once

#include <atomic>
#include <string_view>

class CSPWideString {
public:
    CSPWideString();
    CSPWideString(const char16_t *text);
    CSPWideString(std::u16string_view text);
    // 8-bit text in the system code page (GBK).
    explicit CSPWideString(const char *text);
    CSPWideString(const CSPWideString &other);
    CSPWideString(CSPWideString &&other) noexcept;
    ~CSPWideString();

    CSPWideString &operator=(const CSPWideString &other);
    CSPWideString &operator=(CSPWideString &&other) noexcept;
    CSPWideString &operator=(const char16_t *text);
    CSPWideString &operator=(std::u16string_view text);

    int GetLength() const { return header()->length; }
    bool IsEmpty() const { return GetLength() == 0; }
    const char16_t *GetString() const { return m_pchData; }
    std::u16string_view View() const { return {m_pchData, static_cast<size_t>(GetLength())}; }
    char16_t GetAt(int i) const { return m_pchData[i]; }
    // Writes one character, separating a shared buffer first. Outside the string: nothing.
    void SetAt(int i, char16_t c);

    // A writable buffer of at least minLength characters holding the text (unshared first);
    // ReleaseBuffer sets the length (-1: up to the first zero, never past the allocation).
    char16_t *GetBuffer(int minLength);
    void ReleaseBuffer(int newLength = -1);
    // A locked buffer is copied, never shared, until UnlockBuffer.
    char16_t *LockBuffer();
    void UnlockBuffer();

    // Sharing state, for callers that need to know (and tests).
    int GetRefCount() const { return header()->refs.load(); }
    bool SharesBufferWith(const CSPWideString &other) const { return m_pchData == other.m_pchData; }

    friend CSPWideString operator+(const CSPWideString &a, const CSPWideString &b);
    friend bool operator==(const CSPWideString &a, const CSPWideString &b) { return a.View() == b.View(); }

    struct Header {
        std::atomic<int> refs;
        int length;    // characters in use
        int allocated; // characters of room, besides the terminating zero
    };

private:
    Header *header() const;
    bool isEmptyInstance() const;
    void release();
    void assignText(const char16_t *text, int length);
    void copyBeforeWrite();

    char16_t *m_pchData; // the characters; the header lies just before them
};
