// strobj: GUserText, the text object in which the libraries hand UTF-16 text to their callers
// and take it from them.
//
// The object's first and only member points to its NUL-terminated UTF-16 text; the text is
// owned by the object (copied on copy, freed on destruction) and is never null.  Every member
// that can fail for lack of memory leaves the object as it was and reports nothing: text
// objects are small and a caller that is out of memory has other troubles.
#pragma once

#include "localekit.h"

#if defined(_WIN32)
#  if defined(PLATFORM_STROBJ_BUILDING)
#    define STROBJ_API __declspec(dllexport)
#  else
#    define STROBJ_API __declspec(dllimport)
#  endif
#else
#  define STROBJ_API __attribute__((visibility("default")))
#endif

class STROBJ_API GUserText {
public:
    // The empty text.
    GUserText();
    GUserText(const GUserText& other);
    // The narrow text widened one byte to one character (ASCII and Latin-1); the two numbers
    // are the code page and the flags of the callers, 0 and 0 for that widening.
    GUserText(const char* narrow, int codePage, int flags);
    ~GUserText();

    GUserText& operator=(const GUserText& other);
    // Takes a copy of the NUL-terminated wide text (null: the empty text).
    GUserText& operator=(const char16_t* text);

    // Equal when the texts are equal character for character.
    bool operator==(const GUserText& other) const;
    bool operator!=(const GUserText& other) const { return !(*this == other); }

    // Lower-cases the first `count` characters, or the whole text for -1: ASCII, Latin-1 and
    // the basic Greek and Cyrillic letters, the same for every locale.
    void ToLower(int count);

    // The character at `index` in *out: 1, or 0 when the index is outside the text (*out
    // is then not written).
    int GetUnicodeCharAt(int index, char16_t* out) const;

    // The text of string `id` in the resource library `module` (see localekit.h); the empty
    // text when the module is null or holds no such string.  Answers 1 when found, else 0.
    int LoadStringResource(HINSTANCE module, unsigned id);

    // The text, valid until the object changes.
    operator const char16_t*() const { return m_text; }

private:
    char16_t* m_text;
};
