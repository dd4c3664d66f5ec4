// The wide-character string of the text model: UTF-16 code units, NUL-terminated.  A text that
// fits in the place of the buffer pointer (a paragraph end and its NUL) is kept there; a longer
// one's buffer doubles from 16 characters up to 256, then grows in blocks of 256 characters.
#pragma once

#include <cstdint>

namespace richtext {

using TextChar = char16_t;

// Thrown by value when a text buffer cannot be grown; it carries nothing.  Only the text model
// throws it; whoever calls the model from a COM method catches it there.
struct CTextMemoryException {};

class CTextString {
public:
    CTextString() = default;
    // `text` may be null (empty); at most maxLength characters are kept (-1: all); the buffer
    // holds at least minCapacity characters.
    CTextString(const TextChar* text, int32_t minCapacity = 0, int32_t maxLength = -1);
    CTextString(const CTextString& other);
    CTextString& operator=(const CTextString& other);
    CTextString(CTextString&& other) noexcept;
    CTextString& operator=(CTextString&& other) noexcept;
    ~CTextString();

    // The characters (the NUL included) kept in place of a buffer.
    static constexpr int32_t kInlineCapacity =
        static_cast<int32_t>(sizeof(TextChar*)) / static_cast<int32_t>(sizeof(TextChar));

    int32_t Length() const { return length_; }
    int32_t Capacity() const { return capacity_; }
    // Never null: an empty string reads as "".
    const TextChar* Buffer() const { return capacity_ == 0 ? u"" : Data(); }
    TextChar operator[](int32_t i) const { return Data()[i]; }

    void Append(const CTextString& other);
    void Append(const TextChar* text, int32_t count);
    // Inserts `other` before `offset`; an offset equal to the length appends.  0 and nothing
    // changed for an offset outside 0..length; 1 otherwise.
    int InsertAt(int32_t offset, const CTextString& other);
    int InsertAt(int32_t offset, const TextChar* text, int32_t count);
    // Deletes up to `count` characters from `offset`, never past the end.  0 and nothing
    // changed for an offset outside 0..length - 1 or a negative count; 1 otherwise.
    int DeleteAt(int32_t offset, int32_t count);
    // Offset of the first `ch` at or after `from`, or -1.
    int32_t Find(TextChar ch, int32_t from = 0) const;
    // Offset of the last `ch` at or before `offset`, or -1.
    int32_t FindLastUpTo(TextChar ch, int32_t offset) const;
    CTextString Left(int32_t n) const;
    CTextString Right(int32_t n) const;
    CTextString Mid(int32_t start, int32_t n) const;
    void Empty();

    bool operator==(const CTextString& other) const;
    bool operator!=(const CTextString& other) const { return !(*this == other); }

private:
    // Room for `need` characters, the NUL included; throws CTextMemoryException.
    void Grow(int32_t need);
    bool IsInline() const { return capacity_ <= kInlineCapacity; }
    TextChar* Data() { return IsInline() ? inline_ : heap_; }
    const TextChar* Data() const { return IsInline() ? inline_ : heap_; }
    // The heap block (if any) freed; the string empty without storage.
    void Release();

    union {
        TextChar* heap_ = nullptr;
        TextChar inline_[kInlineCapacity];
    };
    int32_t length_ = 0;
    int32_t capacity_ = 0;
};

// Test hook: the next `count` buffer growths after the first `skip` ones fail.
void FailTextGrowth(int skip, int count = 1);

}  // namespace richtext
