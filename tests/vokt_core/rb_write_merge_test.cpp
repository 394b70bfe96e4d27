/*
 * Tests for merging rule rows whose term numbers step by one in a single column into rules
 * spanning those terms, for reading variable and term numbers from names, and for writing rows,
 * rules and files. Each test builds a RuleRowList from plain string rows, hands it to a
 * CRuleMerger or a writer function, and compares the written text. A rule is written as quoted,
 * tab-separated terms followed by a blank line, and then come the new terms made for each variable
 * column.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "comma_locale.h"
#include "esyntax.h"
#include "rb_write.h"

// With LOCPATH set (a locale made for the tests), the C library's newlocale
// does not release the list of locale directories it splits from it.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace {

typedef std::vector<std::vector<std::string>> Rows;

// Rows are added through list.add, which may fold a repeated row into an earlier one; the
// writeRuleRows test shows this as a count of 2.
RuleRowList listOf(const Rows& rows) {
  RuleRowList list;
  for (const std::vector<std::string>& terms : rows) {
    RuleRow row;
    row.terms = terms;
    list.add(row);
  }
  return list;
}

// Writes with operator<<, while written calls write; the second-merge test shows that both give
// the same text.
std::string merged(const Rows& rows) {
  CRuleMerger merger;
  merger.merge(listOf(rows));
  std::ostringstream out;
  out << merger;
  return out.str();
}

std::string written(CRuleMerger& merger) {
  std::ostringstream out;
  merger.write(out);
  return out.str();
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

TEST(RuleMerger, MergesNeighboursIntoARuleSpanningTheirTerms) {
  CRuleMerger merger;
  // Column 0 differs by one step (1 and 2) and the other columns match, so the rows become one
  // rule whose column-0 term t_1_2 spans terms 1 to 2.
  merger.merge(listOf({{"p0_1", "p1_2", "p2_0"}, {"p0_2", "p1_2", "p2_0"}}));
  EXPECT_EQ(
      "\"t_1_2\"\t\"p1_2\"\t\"p2_0\"\t\n\n"
      "new terms:\nvar 0:\tt_1_2\t\nvar 1:\t\nvar 2:\t\n",
      written(merger));
  EXPECT_EQ((std::set<std::string>{"t_1_2"}), merger.m_newTerms[0]);

  // A single rule keeps its names; the first row gives the column numbers
  // and is a rule as well.
  EXPECT_EQ("\"p7_3\"\t\"p9_1\"\t\n\nnew terms:\nvar 0:\t\nvar 1:\t\n", merged({{"q7_3", "q9_1"}}));
  // x0_5 takes variable 7 from the first row's column, so it is written p7_5; term 5 is two steps
  // from 3, so the rows stay two rules.
  EXPECT_EQ("\"p7_3\"\t\"p9_1\"\t\n\n\"p7_5\"\t\"p9_1\"\t\n\nnew terms:\nvar 0:\t\nvar 1:\t\n",
            merged({{"q7_3", "q9_1"}, {"x0_5", "x0_1"}}));
}

TEST(RuleMerger, JoinsRulesOnlyThroughNeighbours) {
  // Another consequent never joins.
  EXPECT_EQ("\"p0_1\"\t\"p1_0\"\t\n\n\"p0_2\"\t\"p1_1\"\t\n\nnew terms:\nvar 0:\t\nvar 1:\t\n",
            merged({{"p0_1", "p1_0"}, {"p0_2", "p1_1"}}));
  // Two steps in one column, or one step in two columns: apart, until a row
  // connects them, whatever the order of the rows.
  const std::string apart =
      "\"p0_1\"\t\"p1_1\"\t\"p2_0\"\t\n\n\"p0_3\"\t\"p1_1\"\t\"p2_0\"\t\n\n\"p0_2\"\t\"p1_2\"\t\"p2_0\"\t\n\n"
      "new terms:\nvar 0:\t\nvar 1:\t\nvar 2:\t\n";
  // Rows one and two are two steps apart in column 0; row three differs from each of them in two
  // columns.
  EXPECT_EQ(apart, merged({{"p0_1", "p1_1", "p2_0"}, {"p0_3", "p1_1", "p2_0"}, {"p0_2", "p1_2", "p2_0"}}));
  const std::string joined =
      "\"t_1_3\"\t\"t_1_2\"\t\"p2_0\"\t\n\nnew terms:\nvar 0:\tt_1_3\t\nvar 1:\tt_1_2\t\nvar 2:\t\n";
  // The fourth row (2,1) neighbours each of the other three, so all join into one rule spanning
  // terms 1 to 3 and 1 to 2.
  EXPECT_EQ(joined, merged({{"p0_1", "p1_1", "p2_0"},
                            {"p0_3", "p1_1", "p2_0"},
                            {"p0_2", "p1_2", "p2_0"},
                            {"p0_2", "p1_1", "p2_0"}}));
  EXPECT_EQ(joined, merged({{"p0_2", "p1_1", "p2_0"},
                            {"p0_3", "p1_1", "p2_0"},
                            {"p0_2", "p1_2", "p2_0"},
                            {"p0_1", "p1_1", "p2_0"}}));
}

TEST(RuleMerger, ARowNeighbouringTwoGroupsMergesThemIntoTheFirst) {
  CRuleMerger merger;
  merger.merge(listOf({{"p0_1", "p1_0"}, {"p0_3", "p1_0"}, {"p0_2", "p1_0"}}));
  // Row 1 starts group 0 and row 3 starts group 1; row 2 neighbours both, so group 1's rows move
  // into group 0 and the emptied group stays in the list, writing nothing.
  ASSERT_EQ(2u, merger.m_groups.size());
  EXPECT_EQ(3u, merger.m_groups[0].m_rows.size());
  EXPECT_EQ((std::vector<int>{1, 2, 3}), (std::vector<int>{merger.m_groups[0].m_rows[0].m_terms[0],
                                                           merger.m_groups[0].m_rows[1].m_terms[0],
                                                           merger.m_groups[0].m_rows[2].m_terms[0]}));
  EXPECT_TRUE(merger.m_groups[1].m_rows.empty());
  EXPECT_EQ("\"t_1_3\"\t\"p1_0\"\t\n\nnew terms:\nvar 0:\tt_1_3\t\nvar 1:\t\n", written(merger));
}

TEST(RuleMerger, ReadsNameCodes) {
  struct Case {
    const char* name;
    int variable, term;
  };
  // For example, "p2_5" reads variable 2 and term 5, numbers beyond int clamp to INT_MAX or
  // INT_MIN, and parts without digits read 0.
  const Case cases[] = {
      {"p2_5", 2, 5},
      {"p12_34", 12, 34},
      {"t_3_5", 0, 5},  // "_3" has no leading digits
      {"p2", 2, 0},
      {"px_y", 0, 0},
      {"p_", 0, 0},
      {"_5", 0, 5},
      {"p-3_-2", -3, -2},
      {"p", 0, 0},
      {"p99999999999_1", INT_MAX, 1},
      {"p1_-99999999999", 1, INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.variable, variableNumberOf(c.name)) << c.name;
    EXPECT_EQ(c.term, termIndexOf(c.name)) << c.name;
  }
  // An empty name throws for its variable number but reads term 0.
  EXPECT_THROW(variableNumberOf(""), std::out_of_range);
  EXPECT_EQ(0, termIndexOf(""));
}

TEST(RuleMerger, RefusesBadListsAndKeepsWhatItHeld) {
  CRuleMerger merger;
  merger.merge(listOf({{"p0_1", "p1_0"}, {"p0_2", "p1_0"}}));
  const std::string before = written(merger);

  // An empty name in the first row has no variable number.
  EXPECT_THROW(merger.merge(listOf({{"", "p1_0"}})), std::out_of_range);
  // Rows of another length than the first.
  EXPECT_THROW(merger.merge(listOf({{"p0_1", "p1_0"}, {"p0_1"}})), std::invalid_argument);
  EXPECT_THROW(merger.merge(listOf({{"p0_1", "p1_0"}, {"p0_1", "p1_0", "p2_0"}})), std::invalid_argument);
  // The refused merges leave the groups of the earlier merge as they were.
  EXPECT_EQ(before, written(merger));

  RuleRow shortRow;
  shortRow.terms = {"p0_1"};
  // The merger holds two variables, so a one-column index row is refused; an IndexRow whose index
  // count differs from its term count is refused when it is built.
  EXPECT_THROW(merger.addRow(IndexRow(shortRow, {0})), std::invalid_argument);
  EXPECT_THROW(IndexRow(shortRow, {0, 1}), std::invalid_argument);
  EXPECT_EQ(before, written(merger));
}

TEST(RuleMerger, NeighboursHaveOneLength) {
  RuleRow a, b;
  a.terms = {"p0_1", "p1_0"};
  b.terms = {"p0_1", "p1_0", "p2_0"};
  EXPECT_FALSE(adjacentRows(IndexRow(b, {0, 1, 2}), IndexRow(a, {0, 1})));
  EXPECT_FALSE(adjacentRows(IndexRow(a, {0, 1}), IndexRow(b, {0, 1, 2})));

  // Term numbers at the ends of the int range are far apart.
  RuleRow low, high;
  low.terms = {"p0_-2147483648", "p1_0"};
  high.terms = {"p0_2147483647", "p1_0"};
  // INT_MAX minus INT_MIN does not fit an int, yet these rows must still count as far apart rather
  // than one step apart.
  EXPECT_FALSE(adjacentRows(IndexRow(low, {0, 1}), IndexRow(high, {0, 1})));
  // Two equal rows count as neighbours.
  EXPECT_TRUE(adjacentRows(IndexRow(low, {0, 1}), IndexRow(low, {0, 1})));
}

// A second merge starts afresh: the groups and new terms of the first are gone.
TEST(RuleMerger, ASecondMergeReplacesTheFirst) {
  CRuleMerger merger;
  merger.merge(listOf({{"p0_1", "p1_0"}, {"p0_2", "p1_0"}}));
  written(merger);
  merger.merge(listOf({{"p5_1", "p6_1", "p7_0"}, {"p5_1", "p6_2", "p7_0"}}));
  // The merger's variables now come from the second list's first row: 5, 6 and 7.
  EXPECT_EQ(merged({{"p5_1", "p6_1", "p7_0"}, {"p5_1", "p6_2", "p7_0"}}), written(merger));
  EXPECT_EQ((std::vector<int>{5, 6, 7}), merger.m_variables);
  EXPECT_EQ(3, merger.m_variablesN);

  // An empty list leaves no groups, so only the header of the new terms is written.
  merger.merge(RuleRowList());
  EXPECT_EQ("new terms:\n", written(merger));
}

TEST(RuleMerger, WritesIndexRowsAndRuleRows) {
  RuleRow row;
  row.terms = {"q2_5", "x9_1"};
  row.count = 3;
  std::ostringstream out;
  // The index row is written as p<index>_<term> with the given indices 2 and 3, not the q and x of
  // its names; writeRuleRow writes the names unchanged, with the count last and no tab after it.
  writeIndexRow(IndexRow(row, {2, 3}), out);
  out << '|';
  writeRuleRow(row, out);
  EXPECT_EQ("p2_5\tp3_1\t|q2_5\tx9_1\t3", out.str());

  // The repeated "a b" folds into its first row with count 2, and the rows keep their first order.
  RuleRowList list = listOf({{"a", "b"}, {"c", "d"}, {"a", "b"}});
  std::ostringstream rows;
  writeRuleRows(list, rows);
  EXPECT_EQ("a\tb\t2\nc\td\t1\n", rows.str());
}

// Numbers are written without the digit grouping of the stream's locale.
TEST(RuleMerger, WritesNumbersWhateverTheLocale) {
  CommaLocale comma;
  // Skips when the test locale with digit grouping cannot be installed.
  if (!comma.installed()) GTEST_SKIP() << CommaLocale::whyNot();
  RuleRowList list = listOf({{"p1234_5678", "p2_1"}, {"p1234_5679", "p2_1"}});
  list.rows[0].count = 12345;
  std::ostringstream rows;
  writeRuleRows(list, rows);
  EXPECT_EQ("p1234_5678\tp2_1\t12345\np1234_5679\tp2_1\t1\n", rows.str());
  CRuleMerger merger;
  merger.merge(list);
  std::ostringstream out;
  out << merger;
  EXPECT_EQ("\"t_5678_5679\"\t\"p2_1\"\t\n\nnew terms:\nvar 0:\tt_5678_5679\t\nvar 1:\t\n", out.str());
  std::ostringstream row;
  writeIndexRow(merger.m_groups[0].m_rows[0], row);
  EXPECT_EQ("p1234_5678\tp2_1\t", row.str());
}

TEST(RuleMerger, SavesRuleRowsOrSaysWhyNot) {
  const RuleRowList list = listOf({{"p0_1", "p1_0"}, {"p0_2", "p1_0"}});
  const std::string path = testing::TempDir() + "rule_rows.txt";
  saveRuleRows(list, path.c_str());
  EXPECT_EQ("p0_1\tp1_0\t1\np0_2\tp1_0\t1\n", fileText(path));
  std::remove(path.c_str());

  auto refusal = [&](const char* target) -> std::pair<std::string, std::string> {
    try {
      saveRuleRows(list, target);
    } catch (ESyntax* error) {
      // Failures arrive as heap ESyntax pointers, which the catch deletes; a null text shows as
      // "(none)".
      std::pair<std::string, std::string> why(error->message, error->text ? error->text : "(none)");
      delete error;
      return why;
    }
    return {"saved", ""};
  };
  const std::string missingDir = testing::TempDir() + "no_such_dir/rows.txt";
  EXPECT_EQ(std::make_pair(std::string("cannot write file by open"), missingDir),
            refusal(missingDir.c_str()));
  // A null path fails at open and has no text to name.
  EXPECT_EQ(std::make_pair(std::string("cannot write file by open"), std::string("(none)")),
            refusal(nullptr));
  // /dev/full opens but fails at write, which gives the second message.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(std::make_pair(std::string("cannot write file by write"), std::string("/dev/full")),
            refusal("/dev/full"));
}
