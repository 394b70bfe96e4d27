#ifndef VOKT_TEXTUTIL_H
#define VOKT_TEXTUTIL_H

// Scanning and cutting of zero-terminated 8-bit texts.
//
// Byte classes:
//   blank    - bytes 1 to 32 (space, tab, CR, LF and every other control byte);
//   line end - CR or LF; a line-end sequence is one of them, or two different
//              ones in a row (CR LF, LF CR);
//   low byte - 0 to 32 and 128 to 255 (signed value 32 or below).
//
// Cursor functions move a `const char*` in place. Forward scans stop at the
// terminating zero. Backward moves need a byte before the cursor that ends
// the move (a line end or a zero byte), which the caller guarantees.
//
// Errors are thrown as ESyntax* (see esyntax.h).

#include <locale.h>

#include <cstdlib>
#include <memory>

// Releases a malloc'ed block with free.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

// A malloc'ed text, released with free.
typedef std::unique_ptr<char, FreeDeleter> HeapText;

// True for a blank byte (1 to 32).
bool isBlankByte(char c);

// True when the byte at p is CR or LF.
bool isLineEnd(const char* p);

// Advances over blanks.
void skipWhitespace(const char*& cursor);

// Advances over one line-end sequence when the cursor stands on a line end.
void skipLineEnd(const char*& cursor);

// Moves back over one line-end sequence when the byte before the cursor is a
// line end. Returns the new cursor.
const char* backOverLineEnd(const char*& cursor);

// Advances to the next CR, LF or zero byte, then over one line-end sequence.
// Returns the new cursor: the start of the next line or the end of the text.
const char* nextLine(const char*& cursor);

// Moves back from the cursor (its own byte included) to the nearest line end,
// then back over the line-end sequence ending there. Returns the new cursor.
const char* previousLine(const char*& cursor);

// Copies start..end (end excluded) or, without an end, start up to the first
// byte 0-31 or 128-255 or the first comma. Stores the malloc copy in out
// (release with free) and returns it.
char* copyToken(char*& out, const char* start, const char* end = nullptr);

// Cuts trailing low bytes in place; returns text.
char* trimRight(char*& text);

// The value after the first occurrence of key: up to the end of the token,
// or, with endKey, up to the first endKey after it (blanks and one line end
// before endKey excluded). Stores a malloc copy in out (release with free),
// or null when a key is missing and required is false. A missing key with
// required set throws "missing: <key>" with text as the error's text.
char* findValue(char*& out, const char* text, const char* key, const char* endKey, bool required);

// Moves past the current token and the blanks after it, staying on the line.
void nextToken(const char*& cursor);

// Number of blank-separated tokens on the first non-blank line.
int countTokens(const char* text);

// Moves past the rest of the current comma-separated field, its comma and
// the commas and blanks after it, staying on the line. Stops on a byte of
// 128 or more.
void nextField(const char*& cursor);

// Number of comma-separated fields on the first non-blank line. A byte of
// 128 or more ends the count as the end of the line does.
int countFields(const char* text);

// A new[] copy of text in canonical spacing: every separator ( ) < > { } ,
// and control byte 1-31 becomes a word of its own, runs of spaces become one
// space, leading spaces and one trailing space are dropped.
char* normaliseSpacing(const char* text);

// A new[] array of malloc copies of the words between single spaces; count
// receives their number (spaces + 1). Release with freeStringList.
char** splitByBlanks(const char* text, int& count);

// Frees every word, then the array. A null array is allowed with count 0.
void freeStringList(char** list, int count);

// Replaces every occurrence of pattern in the first length bytes of buffer,
// building the result in scratch and copying it back. Returns the new
// length. Zero-terminates neither buffer; both must hold the result.
int replaceAll(char* buffer, char* scratch, int length, const char* pattern, const char* replacement);

// Reads the whole file into a new[] zero-terminated text stored in out.
// Returns the number of bytes. Throws "cannot read file by open",
// "cannot read file by seek 1" or "cannot read file by seek 2" with the path
// as the error's text.
long readWholeFile(char*& out, const char* path);

// Advances over decimal digits and + - . E e.
void skipNumber(const char*& cursor);

// Reads up to n blank-separated numbers in single precision, with '.' as
// the decimal point. Returns how many were stored.
int readNumbers(const char*& cursor, double* values, int n);

// For its lifetime, the C library reads and writes the numbers of this
// thread with '.' as the decimal point, whatever locale the host process
// has set; the thread's own locale comes back when it ends.
class ClassicNumbers {
 public:
  ClassicNumbers();
  ~ClassicNumbers();
  ClassicNumbers(const ClassicNumbers&) = delete;
  ClassicNumbers& operator=(const ClassicNumbers&) = delete;

 private:
  locale_t m_saved;
};

// A new[] copy of text, or null for a null text.
char* newStringCopy(const char* text);

#endif
