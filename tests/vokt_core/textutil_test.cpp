/*
 * Unit tests for the text helpers: cursor movers over whitespace, line ends, tokens, fields and
 * numbers; extraction of tokens and keyed values into new buffers; spacing normalisation,
 * splitting, replacement and reading whole files. Each input is copied into an exact-size heap
 * buffer (Text), so a read or write past it shows up under a sanitizer. Cursor functions run
 * through moved(), which returns the offset where they stop. Results are released with free or
 * delete[] to match the allocator each helper uses. Errors come as heap ESyntax objects carrying a
 * message, the text and a position.
 */
#include "textutil.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "esyntax.h"

namespace {

// A heap text of exactly its length plus the zero, so that the sanitizer
// catches any read or write outside it.
class Text {
 public:
  // Copies size + 1 bytes, so the terminating zero is the last byte of the allocation.
  explicit Text(const std::string& s) : m_bytes(new char[s.size() + 1]) {
    std::memcpy(m_bytes.get(), s.c_str(), s.size() + 1);
  }
  char* data() { return m_bytes.get(); }
  // i may equal the length, which points at the terminating zero.
  const char* at(size_t i) const { return m_bytes.get() + i; }

 private:
  std::unique_ptr<char[]> m_bytes;
};

// Takes over a malloc'd text.
std::string takeMalloced(char* s) {
  // For results of copyToken and findValue, which are released with free; takeNewed is for those
  // released with delete[].
  std::string result(s);
  std::free(s);
  return result;
}

std::string takeNewed(char* s) {
  std::string result(s);
  delete[] s;
  return result;
}

// Position the cursor function leaves behind when started at index start.
size_t moved(void (*fn)(const char*&), const std::string& s, size_t start = 0) {
  Text t(s);
  const char* cursor = t.at(start);
  fn(cursor);
  return static_cast<size_t>(cursor - t.at(0));
}

// For movers that also return the new cursor; the returned pointer must equal the moved cursor.
size_t moved(const char* (*fn)(const char*&), const std::string& s, size_t start) {
  Text t(s);
  const char* cursor = t.at(start);
  const char* result = fn(cursor);
  EXPECT_EQ(result, cursor);
  return static_cast<size_t>(cursor - t.at(0));
}

struct MoveCase {
  std::string text;
  size_t start;
  size_t expected;
};

}  // namespace

TEST(TextUtil, IsLineEnd) {
  EXPECT_TRUE(isLineEnd("\r"));
  EXPECT_TRUE(isLineEnd("\n"));
  EXPECT_FALSE(isLineEnd(" "));
  EXPECT_FALSE(isLineEnd(""));
}

TEST(TextUtil, SkipWhitespaceStopsAtHighBytesAndTheEnd) {
  // Control bytes and blanks are skipped, but 0x80 stops the move, at offset 6. The terminating
  // zero stops it too.
  EXPECT_EQ(moved(skipWhitespace, "\x01\t \r\n\x1f\x80x"), 6u);
  EXPECT_EQ(moved(skipWhitespace, " \t\r\n"), 4u);
  EXPECT_EQ(moved(skipWhitespace, "x "), 0u);
}

TEST(TextUtil, SkipLineEndTakesOneSequence) {
  // A CR LF or LF CR pair counts as one line end. CR CR and LF LF are two line ends, so only one
  // byte is taken. Anything else leaves the cursor where it is.
  const std::vector<MoveCase> cases = {
      {"\r\nx", 0, 2}, {"\n\rx", 0, 2}, {"\r\rx", 0, 1}, {"\n\nx", 0, 1},
      {"x\n", 0, 0},   {"\r", 0, 1},    {"\n", 0, 1},
  };
  for (const MoveCase& c : cases) EXPECT_EQ(moved(skipLineEnd, c.text, c.start), c.expected) << c.text;
}

TEST(TextUtil, BackOverLineEndTakesOneSequence) {
  // Starting just after a line end, the cursor moves back over one sequence. From 4 in "ab\n\ncd"
  // it moves only to 3.
  const std::vector<MoveCase> cases = {
      {"ab\r\ncd", 4, 2}, {"ab\n\rcd", 4, 2}, {"ab\n\ncd", 4, 3}, {"ab cd", 3, 3}, {"ab\n", 3, 2},
  };
  for (const MoveCase& c : cases) EXPECT_EQ(moved(backOverLineEnd, c.text, c.start), c.expected) << c.text;
}

TEST(TextUtil, NextLineStopsAtTheEndOfTheText) {
  // The cursor moves past the rest of the line and one line-end sequence, or stops at the
  // terminator if there is no line end.
  const std::vector<MoveCase> cases = {
      {"ab\r\ncd", 0, 4}, {"ab\n\ncd", 1, 3}, {"abc", 1, 3}, {"ab\r", 0, 3}, {"", 0, 0},
  };
  for (const MoveCase& c : cases) EXPECT_EQ(moved(nextLine, c.text, c.start), c.expected) << c.text;
}

TEST(TextUtil, PreviousLineGoesToTheEndOfTheLineBefore) {
  const std::vector<MoveCase> cases = {
      {"\nab\r\ncd", 6, 3},  // from inside a line: back to the CR LF before it
      {"\nab\r\ncd", 7, 3},  // from the end of the text
      {"\nab\ncd", 3, 3},    // the byte under the cursor counts
  };
  for (const MoveCase& c : cases) EXPECT_EQ(moved(previousLine, c.text, c.start), c.expected) << c.text;

  // A zero byte before the cursor ends the move at the text after it.
  const char buffer[] = "\0ab\0\nab";
  // From 2 the zero at 0 halts the move at 1. From 6 the zero at 3 halts it at 4, on the LF, not
  // on the line before it.
  const char* cursor = buffer + 2;
  EXPECT_EQ(previousLine(cursor), buffer + 1);
  cursor = buffer + 6;
  EXPECT_EQ(previousLine(cursor), buffer + 4);
}

// Copies into a newly allocated out, which is also returned. Without an end pointer the copy stops
// at a comma, a control byte, a byte of 128 or more, or the terminator. With an end pointer it
// copies exactly up to that pointer, commas and tabs included.
TEST(TextUtil, CopyToken) {
  struct Case {
    std::string text;
    int end;  // -1: no end
    std::string expected;
  };
  const std::vector<Case> cases = {
      {" a b ,c", -1, " a b "},  // blanks kept, the comma ends it
      {"name\tx", -1, "name"},   // control bytes end it
      {"ab\xe9z", -1, "ab"},     // so do bytes of 128 or more
      {"abc", -1, "abc"},        // the end of the text ends it
      {"", -1, ""},
      {"abcdef", 3, "abc"},  // with an end
      {"a,b\tc", 5, "a,b\tc"},
      {"abc", 0, ""},
  };
  for (const Case& c : cases) {
    Text t(c.text);
    char* out = nullptr;
    char* result = copyToken(out, t.at(0), c.end < 0 ? nullptr : t.at(c.end));
    EXPECT_EQ(result, out);
    EXPECT_EQ(takeMalloced(out), c.expected) << c.text;
  }
}

// Trailing blanks, control bytes and bytes of 128 or more are cut in place, and the same pointer
// is returned. Interior blanks remain.
TEST(TextUtil, TrimRightCutsLowBytes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"abc \t\r\n", "abc"}, {"   ", ""}, {"", ""}, {"ab\xe9\xff", "ab"}, {"a b", "a b"},
  };
  for (const auto& c : cases) {
    Text t(c.first);
    char* text = t.data();
    EXPECT_EQ(trimRight(text), t.data());
    EXPECT_EQ(std::string(text), c.second);
  }
}

// Without an end key, the token after the key is taken with leading blanks skipped; trailing
// blanks stay, as in "x  ". With an end key, the text between the two keys is taken. A blank rest
// of the key's line, and the line end and indentation before the end key, are dropped, but blanks
// inside the kept lines remain, as in "  two\n lines ".
TEST(TextUtil, FindValue) {
  struct Case {
    std::string text, key;
    const char* endKey;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"!COMMENT!\r\nHello\r\n!END_COMMENT!", "!COMMENT!", "!END_COMMENT!", "Hello"},
      {"Key=  x  \nrest", "Key=", nullptr, "x  "},
      {"alias( X )", "(", ")", "X"},
      {"alias()", "(", ")", ""},
      {"B\nE", "B", "E", ""},  // end key on the next line
      {"B \t\n  two\n lines \n\t E", "B", "E", "  two\n lines "},
      {"a=1, b=2", "b=", nullptr, "2"},  // first occurrence, value at the end
      {"name=", "name=", nullptr, ""},   // key at the very end
      {"name=\r\n", "name=", nullptr, ""},
      {"K=\xe9t\xe9", "K=", nullptr, ""},  // a high byte ends the token
      {"  X", "  ", "X", ""},              // never steps back into the key
      {"\r\nE", "\r", "E", ""},
  };
  for (const Case& c : cases) {
    Text t(c.text);
    char* out = nullptr;
    // The last argument marks the key as required; the next test shows what happens when a
    // required key is missing.
    char* result = findValue(out, t.at(0), c.key.c_str(), c.endKey, true);
    ASSERT_NE(result, nullptr) << c.text;
    EXPECT_EQ(result, out);
    EXPECT_EQ(takeMalloced(out), c.expected) << c.text;
  }
}

TEST(TextUtil, FindValueMissingKeys) {
  Text t("UserTerm body");
  // A non-null mark that is never dereferenced. It proves that findValue sets out to null when the
  // key is absent.
  char* out = reinterpret_cast<char*>(1);
  EXPECT_EQ(findValue(out, t.at(0), "RULES", nullptr, false), nullptr);
  EXPECT_EQ(out, nullptr);
  out = reinterpret_cast<char*>(1);
  EXPECT_EQ(findValue(out, t.at(0), "UserTerm", "End_UserTerm", false), nullptr);
  EXPECT_EQ(out, nullptr);

  // A missing required key throws "missing: " followed by the absent key: RULES when the start key
  // is absent, End_UserTerm when only the end key is absent. The whole text is the error's text,
  // at position 0.
  const std::vector<std::pair<const char*, std::string>> required = {
      {nullptr, "missing: RULES"}, {"End_UserTerm", "missing: End_UserTerm"}};
  for (const auto& c : required) {
    const char* key = c.first ? "UserTerm" : "RULES";
    try {
      findValue(out, t.at(0), key, c.first, true);
      ADD_FAILURE() << "no error for " << c.second;
    } catch (ESyntax* e) {
      EXPECT_EQ(std::string(e->message), c.second);
      EXPECT_STREQ(e->text, "UserTerm body");
      EXPECT_EQ(e->position, 0);
      delete e;
    }
  }
}

// Only blank-separated tokens on the first non-blank line are counted, and high bytes count as
// part of a token.
TEST(TextUtil, CountTokens) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"a b  c", 3},   {"  \r\n  a\tb\nc d e", 2},  // first non-blank line only
      {"", 0},         {" \r\n\t ", 0},
      {"abc", 1},      {"a\xe9 b c\xff", 3},  // high bytes belong to a token
      {"a \xe9 b", 3}, {"a b \r\n", 2},
  };
  for (const auto& c : cases) {
    Text t(c.first);
    EXPECT_EQ(countTokens(t.at(0)), c.second) << c.first;
  }
}

// The cursor skips the token and the blanks after it but never a line end: from "ab \t\ncd" it
// stops at 4, on the LF.
TEST(TextUtil, NextTokenStaysOnTheLine) {
  EXPECT_EQ(moved(nextToken, "ab  cd"), 4u);
  EXPECT_EQ(moved(nextToken, "ab\r\ncd"), 2u);
  EXPECT_EQ(moved(nextToken, "ab \t\ncd"), 4u);
  EXPECT_EQ(moved(nextToken, "ab"), 2u);
}

// Fields are comma-separated on the first non-blank line. Empty fields between commas are not
// counted: "a, b,,c" gives 3. A high byte stops the count, so "a\xe9,b,c" gives 1. One case string
// is split into two literals so the hex escape does not swallow the following b.
TEST(TextUtil, CountFields) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"a, b,,c\nd", 3},
      {" \t\r\n \n", 0},
      {"", 0},
      {"a", 1},
      {"a,b,,, ", 2},
      {"\n  one, two , three\r\nfour", 3},
      {"a\xe9,b,c", 1},  // a high byte ends the count
      {"a,\xe9"
       "b,c",
       1},
      {"\xe9", 1},
  };
  for (const auto& c : cases) {
    Text t(c.first);
    EXPECT_EQ(countFields(t.at(0)), c.second) << c.first;
  }
}

// The cursor moves past the field and any run of commas, blanks and tabs after it, stopping at a
// line end or a high byte: "ab, ,\t,cd" stops at 7.
TEST(TextUtil, NextFieldSkipsCommasAndBlanks) {
  EXPECT_EQ(moved(nextField, "ab, ,\t,cd"), 7u);
  EXPECT_EQ(moved(nextField, "ab,\ncd"), 3u);
  EXPECT_EQ(moved(nextField, "ab\ncd"), 2u);
  EXPECT_EQ(moved(nextField, "ab,"), 3u);
  EXPECT_EQ(moved(nextField, "a\xe9,b"), 1u);
}

// Brackets and commas get one blank on each side, runs of blanks collapse to one, and leading and
// trailing blanks go. Tabs and newlines are kept as separators with blanks placed around them. The
// result is allocated with new[].
TEST(TextUtil, NormaliseSpacing) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"(ve sm,bi)", "( ve sm , bi )"},
      {"  a  (b)", "a ( b )"},
      {"", ""},
      {"    ", ""},
      {"a  ", "a"},
      {"\ta", "\t a"},  // a leading tab is a separator, not dropped
      {"a\nb", "a \n b"},
      {"a<b>{c}", "a < b > { c }"},
      {"((", "( ("},
      {"a(a(a(", "a ( a ( a ("},  // the longest output for its input
      {"\xe9t \xe9", "\xe9t \xe9"},
  };
  for (const auto& c : cases) {
    Text t(c.first);
    EXPECT_EQ(takeNewed(normaliseSpacing(t.at(0))), c.second) << c.first;
  }
}

// Every single blank splits, so two blanks give an empty word between them and a leading blank
// gives an empty first word. A tab does not split, and the empty text yields one empty word.
TEST(TextUtil, SplitByBlanks) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"a ( b )", {"a", "(", "b", ")"}},
      {"", {""}},
      {"a  b", {"a", "", "b"}},
      {" a", {"", "a"}},
      {"a\tb", {"a\tb"}},
  };
  for (const auto& c : cases) {
    Text t(c.first);
    int count = -1;
    char** words = splitByBlanks(t.at(0), count);
    ASSERT_EQ(count, static_cast<int>(c.second.size())) << c.first;
    for (int i = 0; i < count; ++i) EXPECT_EQ(std::string(words[i]), c.second[i]);
    freeStringList(words, count);
  }
  freeStringList(nullptr, 0);
}

// Replaces every match within the first length bytes, using the scratch buffer, and returns the
// new length. For example "a--b--" at length 6 becomes "a+++b+++" at length 8. In "xa--" at length
// 3 the pair crosses the limit and stays. Zero bytes inside the length are ordinary bytes.
TEST(TextUtil, ReplaceAll) {
  struct Case {
    std::string buffer;
    int length;
    const char* pattern;
    const char* replacement;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a--b--", 6, "--", "+++", "a+++b+++"},
      {"--", 2, "--", "", ""},
      {"abc", 3, "x", "y", "abc"},
      {"xa--", 3, "--", "+", "xa-"},  // an occurrence past length is not replaced
      {std::string("ab\0ab", 5), 5, "ab", "c", std::string("c\0c", 3)},
      {"abc", 3, "", "z", "abc"},  // an empty pattern replaces nothing
  };
  for (const Case& c : cases) {
    std::vector<char> buffer(c.buffer.begin(), c.buffer.end());
    // 16 bytes leave room for replacements that make the text longer.
    buffer.resize(16);
    std::vector<char> scratch(16);
    const int n = replaceAll(buffer.data(), scratch.data(), c.length, c.pattern, c.replacement);
    EXPECT_EQ(std::string(buffer.data(), n), c.expected) << c.buffer;
  }
}

// Each test gets a new directory from mkdtemp. TearDown removes the written files first, because
// rmdir only removes an empty directory.
class ReadWholeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/textutil_testXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    m_dir = dir;
  }
  void TearDown() override {
    for (const std::string& f : m_files) std::remove(f.c_str());
    rmdir(m_dir.c_str());
  }
  std::string write(const std::string& name, const std::string& content) {
    const std::string path = m_dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    m_files.push_back(path);
    return path;
  }
  // readWholeFile must throw an ESyntax with the given message, the path as its text and position
  // 0. If it returns instead, its buffer is freed.
  static void expectError(const std::string& path, const char* message) {
    char* out = nullptr;
    try {
      readWholeFile(out, path.c_str());
      ADD_FAILURE() << "no error for " << path;
      delete[] out;
    } catch (ESyntax* e) {
      EXPECT_STREQ(e->message, message);
      EXPECT_EQ(std::string(e->text), path);
      EXPECT_EQ(e->position, 0);
      delete e;
    }
  }

  std::string m_dir;
  std::vector<std::string> m_files;
};

// CR, 0xFF and zero bytes are read as they are. The count returned excludes the terminating zero
// that is appended, hence 9 bytes compared. An empty file returns 0 and still gets a buffer
// holding "".
TEST_F(ReadWholeFileTest, ReadsBytesAsTheyAre) {
  const std::string content("a\r\nb\xff\0c\n", 8);
  const std::string path = write("rules.txt", content);
  char* out = nullptr;
  EXPECT_EQ(readWholeFile(out, path.c_str()), 8);
  EXPECT_EQ(std::string(out, 9), content + '\0');
  delete[] out;

  const std::string empty = write("empty.txt", "");
  EXPECT_EQ(readWholeFile(out, empty.c_str()), 0);
  EXPECT_STREQ(out, "");
  delete[] out;
}

// A missing path and a directory both fail when opened. A pipe reached through /proc/self/fd opens
// but cannot seek, which gives the seek error.
TEST_F(ReadWholeFileTest, ReportsFailuresWithThePath) {
  expectError(m_dir + "/missing.txt", "cannot read file by open");
  expectError(m_dir, "cannot read file by open");  // a directory is no file

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  expectError("/proc/self/fd/" + std::to_string(fds[0]), "cannot read file by seek 1");
  close(fds[0]);
  close(fds[1]);
}

// A run of signs, digits, dots and exponent letters is skipped, so "-1.5E+2e" takes 8 bytes. A
// leading letter is not skipped.
TEST(TextUtil, SkipNumber) {
  EXPECT_EQ(moved(skipNumber, "-1.5E+2e x"), 8u);
  EXPECT_EQ(moved(skipNumber, "x1"), 0u);
  EXPECT_EQ(moved(skipNumber, "12"), 2u);
}

// Up to n numbers are read across blanks and line ends, and the count is returned. The cursor is
// left at the first thing that is not a number, after skipping the blanks before it: 9, on the x.
// The −9 just past the count shows nothing further was written. "1e99" is consumed, but it
// overflows single precision, so nothing is stored and the cursor stays at 4.
TEST(TextUtil, ReadNumbers) {
  struct Case {
    std::string text;
    int n;
    std::vector<double> expected;
    size_t end;  // cursor position afterwards
  };
  const std::vector<Case> cases = {
      {" 1 2.5e1 x", 3, {1.0, 25.0}, 9},
      {"1 2", 3, {1.0, 2.0}, 3},
      {"1 2 3", 2, {1.0, 2.0}, 3},
      {"\r\n-1.5E+2\t\n0.1", 2, {-150.0, static_cast<double>(0.1f)}, 14},
      {"", 2, {}, 0},
      {"  ", 1, {}, 2},
      {"1 nan 2", 3, {1.0}, 2},  // no number is repeated in place
      {"inf", 1, {}, 0},
      {"1e99 1", 2, {}, 4},  // overflows single precision
      {"7", 0, {}, 0},
  };
  for (const Case& c : cases) {
    Text t(c.text);
    const char* cursor = t.at(0);
    double values[4] = {-9, -9, -9, -9};
    ASSERT_EQ(readNumbers(cursor, values, c.n), static_cast<int>(c.expected.size())) << c.text;
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(values[i], c.expected[i]) << c.text;
    EXPECT_EQ(values[c.expected.size()], -9) << c.text;
    EXPECT_EQ(cursor, t.at(c.end)) << c.text;
  }
}

// The number goes through single precision, so 0.1 comes back as the float nearest to 0.1, widened
// to double.
TEST(TextUtil, ReadNumbersKeepsSinglePrecision) {
  Text t("0.1");
  const char* cursor = t.at(0);
  double value = 0;
  ASSERT_EQ(readNumbers(cursor, &value, 1), 1);
  EXPECT_NE(value, 0.1);
  EXPECT_NEAR(value, 0.100000001490116, 1e-15);
}

// The copy is a separate new[] allocation, and a null input gives null.
TEST(TextUtil, NewStringCopy) {
  const char text[] = "a b\xe9";
  char* copy = newStringCopy(text);
  EXPECT_NE(copy, text);
  EXPECT_EQ(takeNewed(copy), text);
  EXPECT_EQ(newStringCopy(nullptr), nullptr);
}
