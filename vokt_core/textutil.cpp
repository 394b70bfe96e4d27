/*
 * Scans and copies zero-terminated byte texts by moving a caller's cursor in place, and builds
 * counts, token copies and key lookups on top of those cursor moves. Forward scans stop at the
 * terminating zero, and backward moves stop at a line end or zero byte before the cursor. Copies
 * come from malloc (copyToken, findValue, splitByBlanks words) or from new[] (normaliseSpacing,
 * readWholeFile, newStringCopy), so each caller must release them the matching way. Failures are
 * thrown as newly allocated ESyntax objects, and readNumbers parses under a per-thread "C" locale
 * held by ClassicNumbers.
 */
#include "textutil.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "esyntax.h"

namespace {

unsigned char byteAt(const char* p) { return static_cast<unsigned char>(*p); }

bool isBlank(unsigned char c) { return c >= 1 && c <= 32; }

// Blank on the same line: a blank other than CR and LF.
bool isLineBlank(unsigned char c) { return isBlank(c) && c != '\r' && c != '\n'; }

bool isHigh(unsigned char c) { return c >= 128; }

bool isLow(unsigned char c) { return static_cast<signed char>(c) <= 32; }

// Ends a token of copyToken: bytes 0-31, 128-255 and the comma.
bool endsToken(unsigned char c) { return static_cast<signed char>(c) < 32 || c == ','; }

// The "C" locale, made once for the whole process.
locale_t classicLocale() {
  // A function-local static is initialised once even with several threads, so every ClassicNumbers
  // shares this one locale object, which lives until the process ends.
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return classic;
}

// normaliseSpacing never passes the zero byte here, for which strchr would match the terminator.
bool isSeparator(unsigned char c) { return (c >= 1 && c <= 31) || std::strchr("()<>{},", c) != nullptr; }

bool isNumberByte(unsigned char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

// Moves p back over one line-end sequence that ends right before p, never
// below floor (a null floor sets no bound).
const char* backOverSequence(const char* p, const char* floor) {
  // Example: in "ab\r\nc" with p on 'c', the byte before is LF, so p steps to LF; the byte before
  // that is CR, a different line end, so p ends on CR. Two equal line ends such as LF LF are two
  // sequences, and only one is passed.
  if (p == floor || !isLineEnd(p - 1)) return p;
  --p;
  if (p != floor && isLineEnd(p - 1) && p[-1] != *p) --p;
  return p;
}

char* mallocCopy(const char* s, size_t n) {
  char* copy = static_cast<char*>(std::malloc(n + 1));
  // A failed allocation is reported as std::bad_alloc, the same error new would raise.
  if (!copy) throw std::bad_alloc();
  std::memcpy(copy, s, n);
  copy[n] = '\0';
  return copy;
}

[[noreturn]] void throwMissing(const char* key, const char* text) {
  throw new ESyntax((std::string("missing: ") + key).c_str(), 0, text);
}

[[noreturn]] void failRead(FILE* f, const char* message, const char* path) {
  if (f) std::fclose(f);
  throw new ESyntax(message, 0, path);
}

bool isDirectory(FILE* f) {
  struct stat st;
  return fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool isBlankByte(char c) { return isBlank(static_cast<unsigned char>(c)); }

bool isLineEnd(const char* p) { return *p == '\r' || *p == '\n'; }

void skipWhitespace(const char*& cursor) {
  while (isBlank(byteAt(cursor))) ++cursor;
}

void skipLineEnd(const char*& cursor) {
  if (!isLineEnd(cursor)) return;
  // CR LF and LF CR are passed as one sequence, while CR CR stops after the first CR so the empty
  // line between them is kept.
  if (isLineEnd(cursor + 1) && cursor[1] != cursor[0]) ++cursor;
  ++cursor;
}

const char* backOverLineEnd(const char*& cursor) {
  cursor = backOverSequence(cursor, nullptr);
  return cursor;
}

const char* nextLine(const char*& cursor) {
  while (*cursor && !isLineEnd(cursor)) ++cursor;
  skipLineEnd(cursor);
  return cursor;
}

const char* previousLine(const char*& cursor) {
  const char* p = cursor;
  // If the cursor stands on a line end, the loop does not run and only the sequence ending at the
  // cursor is passed. Example: in "ab\ncd" with the cursor on 'd', p walks back to LF, and
  // backOverSequence(p + 1) returns LF's position, the end of the line before.
  while (!isLineEnd(p)) {
    --p;
    if (*p == '\0') {  // start of a text stored after a zero byte
      cursor = p + 1;
      return cursor;
    }
  }
  cursor = backOverSequence(p + 1, nullptr);
  return cursor;
}

char* copyToken(char*& out, const char* start, const char* end) {
  size_t n = 0;
  if (end) {
    // strnlen stops at an embedded zero byte, so the copy never runs past the text's end; an end
    // at or before start gives an empty text.
    if (end > start) n = strnlen(start, static_cast<size_t>(end - start));
  } else {
    while (!endsToken(byteAt(start + n))) ++n;
  }
  out = mallocCopy(start, n);
  return out;
}

char* trimRight(char*& text) {
  size_t n = std::strlen(text);
  while (n > 0 && isLow(byteAt(text + n - 1))) --n;
  text[n] = '\0';
  return text;
}

char* findValue(char*& out, const char* text, const char* key, const char* endKey, bool required) {
  out = nullptr;
  const char* found = std::strstr(text, key);
  if (!found) {
    if (required) throwMissing(key, text);
    return nullptr;
  }
  const char* start = found + std::strlen(key);
  while (isLineBlank(byteAt(start))) ++start;
  // At most one line-end sequence is passed, so a value may start on the line after the key.
  skipLineEnd(start);
  if (!endKey) return copyToken(out, start);

  const char* stop = std::strstr(start, endKey);
  if (!stop) {
    if (required) throwMissing(endKey, text);
    return nullptr;
  }
  while (stop > start && isLineBlank(byteAt(stop - 1))) --stop;
  stop = backOverSequence(stop, start);
  return copyToken(out, start, stop);
}

void nextToken(const char*& cursor) {
  while (*cursor && !isBlank(byteAt(cursor))) ++cursor;
  // A line end stops the move, so the cursor stays on it and countTokens sees the end of the line.
  if (isLineEnd(cursor)) return;
  while (isLineBlank(byteAt(cursor))) ++cursor;
}

int countTokens(const char* text) {
  // Leading blanks include line ends, so blank lines before the first token are passed; counting
  // stops at the first line end after it, so "\n a b\nc" gives 2.
  skipWhitespace(text);
  if (!*text) return 0;
  int count = 0;
  do {
    nextToken(text);
    ++count;
  } while (*text && !isLineEnd(text));
  return count;
}

void nextField(const char*& cursor) {
  while (*cursor && *cursor != ',' && !isLineEnd(cursor) && !isHigh(byteAt(cursor))) ++cursor;
  if (*cursor != ',') return;
  ++cursor;
  while (*cursor == ',' || isLineBlank(byteAt(cursor))) ++cursor;
}

int countFields(const char* text) {
  skipWhitespace(text);
  if (!*text) return 0;
  int count = 0;
  do {
    nextField(text);
    ++count;
  } while (*text && !isLineEnd(text) && !isHigh(byteAt(text)));
  return count;
}

char* normaliseSpacing(const char* text) {
  while (*text == ' ') ++text;
  // Each byte yields at most two output bytes.
  char* out = new char[2 * std::strlen(text) + 1];
  size_t n = 0;
  for (; *text; ++text) {
    const unsigned char c = byteAt(text);
    // Example: "f(x)" becomes "f ( " after the '(', then "f ( x", then "f ( x ) ", and the
    // trailing space is dropped to give "f ( x )".
    const bool endsWithSpace = n > 0 && out[n - 1] == ' ';
    if (c == ' ') {
      if (!endsWithSpace) out[n++] = ' ';
    } else if (isSeparator(c)) {
      if (n > 0 && !endsWithSpace) out[n++] = ' ';
      out[n++] = *text;
      out[n++] = ' ';
    } else {
      out[n++] = *text;
    }
  }
  if (n > 0 && out[n - 1] == ' ') --n;
  out[n] = '\0';
  return out;
}

char** splitByBlanks(const char* text, int& count) {
  // Words are counted as spaces plus one, so an empty text gives one empty word and two adjacent
  // spaces give an empty word between them.
  int words = 1;
  for (const char* p = text; *p; ++p)
    if (*p == ' ') ++words;
  // The array starts as nulls so that freeStringList can release a half-filled list after a failed
  // copy.
  char** list = new char*[words]();
  try {
    for (int i = 0; i < words; ++i) {
      const char* space = std::strchr(text, ' ');
      const size_t n = space ? static_cast<size_t>(space - text) : std::strlen(text);
      list[i] = mallocCopy(text, n);
      // After the last word this steps past the terminator, but the loop ends before reading
      // there.
      text += n + 1;
    }
  } catch (...) {
    freeStringList(list, words);
    throw;
  }
  count = words;
  return list;
}

void freeStringList(char** list, int count) {
  for (int i = 0; i < count; ++i) std::free(list[i]);
  delete[] list;
}

int replaceAll(char* buffer, char* scratch, int length, const char* pattern, const char* replacement) {
  const int patternLength = static_cast<int>(std::strlen(pattern));
  const int replacementLength = static_cast<int>(std::strlen(replacement));
  int from = 0;
  int to = 0;
  while (from < length) {
    // An empty pattern never matches and the bytes are copied unchanged; matches are taken left to
    // right without overlap, so "aaa" with "aa" replaced by "b" gives "ba" and returns 2.
    if (patternLength > 0 && length - from >= patternLength &&
        std::memcmp(buffer + from, pattern, patternLength) == 0) {
      std::memcpy(scratch + to, replacement, replacementLength);
      to += replacementLength;
      from += patternLength;
    } else {
      scratch[to++] = buffer[from++];
    }
  }
  std::memcpy(buffer, scratch, to);
  return to;
}

long readWholeFile(char*& out, const char* path) {
  FILE* f = std::fopen(path, "rb");
  // fopen may succeed on a directory, so fstat rejects it here with the same message.
  if (!f || isDirectory(f)) failRead(f, "cannot read file by open", path);
  if (std::fseek(f, 0, SEEK_END) != 0) failRead(f, "cannot read file by seek 1", path);
  const long size = std::ftell(f);
  if (size < 0) failRead(f, "cannot read file by seek 1", path);
  if (std::fseek(f, 0, SEEK_SET) != 0) failRead(f, "cannot read file by seek 2", path);
  // The nothrow form lets the file be closed before bad_alloc is thrown.
  char* text = new (std::nothrow) char[static_cast<size_t>(size) + 1];
  if (!text) {
    std::fclose(f);
    throw std::bad_alloc();
  }
  // A file that shrank since the seek yields what could be read.
  const size_t got = std::fread(text, 1, static_cast<size_t>(size), f);
  text[got] = '\0';
  std::fclose(f);
  out = text;
  return static_cast<long>(got);
}

void skipNumber(const char*& cursor) {
  while (isNumberByte(byteAt(cursor))) ++cursor;
}

int readNumbers(const char*& cursor, double* values, int n) {
  // The guard holds the "C" locale for this thread until readNumbers returns, so sscanf reads '.'
  // as the decimal point.
  const ClassicNumbers classic;
  int i = 0;
  for (; i < n; ++i) {
    skipWhitespace(cursor);
    float value = 0.0f;
    const int scanned = std::sscanf(cursor, "%f", &value);
    // The cursor passes the number's bytes even when the scan was rejected, so after a stop it may
    // stand past a text such as "1e999".
    skipNumber(cursor);
    // "inf", "nan" and overflowing texts are no numbers here.
    if (scanned != 1 || !std::isfinite(value)) break;
    values[i] = value;
  }
  return i;
}

// Switches this thread to the shared "C" locale and keeps the previous one, which the destructor
// restores; nested guards restore in reverse order.
ClassicNumbers::ClassicNumbers() : m_saved(uselocale(classicLocale())) {}

ClassicNumbers::~ClassicNumbers() { uselocale(m_saved); }

char* newStringCopy(const char* text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text) + 1;
  char* copy = new char[n];
  std::memcpy(copy, text, n);
  return copy;
}
