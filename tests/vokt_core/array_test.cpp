/*
 * Tests CDynArray, a growable array of void* slots, and CTypedArray<int32_t>, reading their fields
 * m_items, m_nSize, m_nMaxSize and m_nGrowStep directly so that capacity is checked as well as
 * contents. The cases pin down how capacity grows (exact on the first allocation, then by an
 * automatic or explicit step) and that every newly exposed slot reads as null or zero. They also
 * cover how insertion, removal, copying and trimming move elements, and which assertion text each
 * broken precondition prints. Every test builds fresh arrays, so no state passes between tests.
 */
#include "array.h"

#include <gmock/gmock-matchers.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Backing storage only for distinct addresses; the tests compare these pointers and never
// dereference them.
char g_items[8];
void* const a = &g_items[0];
void* const b = &g_items[1];
void* const c = &g_items[2];
void* const d = &g_items[3];
void* const v = &g_items[4];

// Array holding the given elements, capacity exactly their number.
void fill(CDynArray& arr, const std::vector<void*>& items) {
  arr.resize(static_cast<int32_t>(items.size()));
  for (size_t i = 0; i < items.size(); ++i) arr.at(static_cast<int32_t>(i)) = items[i];
}

// Copies only the m_nSize live slots, so spare capacity beyond the size never affects a
// comparison.
std::vector<void*> contents(const CDynArray& arr) {
  return std::vector<void*>(arr.m_items, arr.m_items + arr.m_nSize);
}

TEST(DynArray, NewArrayIsEmptyAndFirstResizeIsExactAndZeroed) {
  CDynArray arr;
  EXPECT_EQ(arr.m_items, nullptr);
  EXPECT_EQ(arr.m_nSize, 0);
  EXPECT_EQ(arr.m_nMaxSize, 0);
  EXPECT_EQ(arr.m_nGrowStep, 0);
  arr.resize(5);
  EXPECT_EQ(arr.m_nSize, 5);
  EXPECT_EQ(arr.m_nMaxSize, 5);
  EXPECT_EQ(contents(arr), std::vector<void*>(5, nullptr));
}

TEST(DynArray, GrowthFollowsTheAutomaticStep) {
  struct Case {
    int32_t size;      // size and capacity before
    int32_t newSize;   // size asked for
    int32_t capacity;  // capacity after
  } cases[] = {
      {5, 6, 9},              // 5 / 8 = 0, clamped up to 4
      {100, 101, 112},        // an eighth
      {10000, 10001, 11024},  // clamped down to 1024
      {5, 20, 20},            // beyond the step: exact
  };
  for (const Case& k : cases) {
    CDynArray arr;
    arr.resize(k.size);
    // Storing a in the last old slot lets the check below prove that old elements survive the
    // reallocation.
    arr.at(k.size - 1) = a;
    // The setup resize on a fresh array is exact, so capacity equals k.size before this call and
    // only the grow rule decides the result, e.g. 100/8=12 gives 112 and 10000/8=1250 clamps to
    // 1024, giving 11024.
    arr.resize(k.newSize);
    EXPECT_EQ(arr.m_nMaxSize, k.capacity) << "size " << k.size;
    EXPECT_EQ(arr.m_nSize, k.newSize);
    EXPECT_EQ(arr.at(k.size - 1), a) << "kept";
    EXPECT_EQ(arr.at(k.newSize - 1), nullptr) << "new elements are zero";
  }
}

TEST(DynArray, ExplicitGrowStepIsKept) {
  CDynArray arr;
  arr.resize(10, 3);
  EXPECT_EQ(arr.m_nGrowStep, 3);
  // Size 10 to 11 exceeds capacity 10, so capacity becomes 10+3=13; then resize(14) exceeds 13 and
  // gets 13+3=16.
  arr.setAtGrowing(10, a);
  EXPECT_EQ(arr.m_nMaxSize, 13);
  arr.resize(14);
  EXPECT_EQ(arr.m_nMaxSize, 16);

  CDynArray huge;
  huge.resize(1, 2147483647);  // capacity + step does not fit: the exact size is taken
  huge.resize(2);
  EXPECT_EQ(huge.m_nMaxSize, 2);
}

TEST(DynArray, ShrinkKeepsCapacityAndRegrowClearsTheElements) {
  CDynArray arr;
  fill(arr, {a, b, c});
  arr.resize(1);
  EXPECT_EQ(arr.m_nMaxSize, 3);
  // Shrinking to 1 leaves b and c in the spare capacity; regrowing must zero them rather than
  // expose the old pointers.
  arr.resize(3);
  EXPECT_EQ(contents(arr), (std::vector<void*>{a, nullptr, nullptr}));
}

TEST(DynArray, SetAtGrowingFillsTheGapWithNull) {
  CDynArray arr;
  // Slots 0 to 6 were never written, yet they must read as null.
  arr.setAtGrowing(7, a);
  EXPECT_EQ(arr.m_nSize, 8);
  std::vector<void*> expected(8, nullptr);
  expected[7] = a;
  EXPECT_EQ(contents(arr), expected);
  arr.setAtGrowing(arr.m_nSize, b);  // the usual append
  EXPECT_EQ(arr.at(8), b);
}

TEST(DynArray, ResizeToZeroReleasesAndTheNextAllocationIsExact) {
  CDynArray arr;
  fill(arr, {a, b});
  arr.resize(0);
  EXPECT_EQ(arr.m_items, nullptr);
  EXPECT_EQ(arr.m_nMaxSize, 0);
  // After the release the array counts as fresh again, so the next allocation is exact (capacity
  // 1) rather than stepped.
  arr.setAtGrowing(0, c);
  EXPECT_EQ(arr.m_nMaxSize, 1);
  EXPECT_EQ(arr.at(0), c);
}

TEST(DynArray, TrimCapacity) {
  CDynArray arr;
  fill(arr, {a, b, c, d});
  // Size 4 to 5 exceeds capacity 4; the step 4/8=0 clamps to 4, giving capacity 8, which
  // trimCapacity then cuts to the size 5.
  arr.setAtGrowing(4, v);
  EXPECT_EQ(arr.m_nMaxSize, 8);
  arr.trimCapacity();
  EXPECT_EQ(arr.m_nMaxSize, 5);
  EXPECT_EQ(contents(arr), (std::vector<void*>{a, b, c, d, v}));
  // Once the array is empty, trimming frees the buffer entirely.
  arr.removeRange(0, 5);
  arr.trimCapacity();
  EXPECT_EQ(arr.m_items, nullptr);
  EXPECT_EQ(arr.m_nMaxSize, 0);
}

TEST(DynArray, InsertCopiesAndRemoveRange) {
  CDynArray arr;
  fill(arr, {a, b, c, d});
  // Inserting three copies at index 2 shifts c and d right by three.
  arr.insertCopies(2, v, 3);
  EXPECT_EQ(contents(arr), (std::vector<void*>{a, b, v, v, v, c, d}));

  CDynArray tail;
  fill(tail, {a});
  tail.insertCopies(3, v, 2);  // beyond the end: the gap is null
  EXPECT_EQ(contents(tail), (std::vector<void*>{a, nullptr, nullptr, v, v}));

  CDynArray shrink;
  fill(shrink, {a, b, c, d});
  // Removes b and c; d slides to index 1 while capacity stays 4.
  shrink.removeRange(1, 2);
  EXPECT_EQ(contents(shrink), (std::vector<void*>{a, d}));
  EXPECT_EQ(shrink.m_nMaxSize, 4);
}

TEST(DynArray, AppendCopyFromAndInsertArray) {
  CDynArray arr, other;
  fill(arr, {a, b});
  fill(other, {c, d});
  // The returned 2 equals both arr's old size and other's size, so this check does not tell those
  // apart.
  EXPECT_EQ(arr.append(other), 2);
  EXPECT_EQ(contents(arr), (std::vector<void*>{a, b, c, d}));

  CDynArray copy;
  fill(copy, {v, v, v, v, v, v});
  // copyFrom replaces all six elements, leaving size 2.
  copy.copyFrom(other);
  EXPECT_EQ(contents(copy), contents(other));

  arr.insertArray(1, &other);
  EXPECT_EQ(contents(arr), (std::vector<void*>{a, c, d, b, c, d}));
  CDynArray empty;
  arr.insertArray(0, &empty);
  EXPECT_EQ(arr.m_nSize, 6);
}

TEST(DynArray, InsertArrayIntoItselfInsertsItsOldContents) {
  CDynArray arr;
  fill(arr, {a, b, c});
  // The inserted elements are the three from before the insert, not the partly shifted buffer, so
  // the result has six elements.
  arr.insertArray(1, &arr);
  EXPECT_EQ(contents(arr), (std::vector<void*>{a, a, b, c, b, c}));
}

TEST(TypedArray, IntegersGrowZeroedAndRemove) {
  CTypedArray<int32_t> arr;
  arr.setAtGrowing(3, 7);
  EXPECT_EQ(arr.m_nSize, 4);
  EXPECT_EQ(arr.at(0), 0);
  EXPECT_EQ(arr.at(3), 7);
  arr.at(1) = 5;
  arr.removeRange(0, 1);
  EXPECT_EQ(arr.m_nSize, 3);
  EXPECT_EQ(arr.at(0), 5);
  EXPECT_EQ(arr.at(2), 7);
  arr.removeAll();
  EXPECT_EQ(arr.m_nSize, 0);
  EXPECT_EQ(arr.m_items, nullptr);
}

TEST(TypedArray, SetAtGrowingFromItsOwnElement) {
  CTypedArray<int32_t> arr;
  arr.resize(4);
  arr.at(0) = 42;
  // Growing from 4 to 5 needs new storage, so this check requires the value 42 to be taken before
  // the old buffer goes away.
  arr.setAtGrowing(4, arr.at(0));  // the reference dies with the old buffer
  EXPECT_EQ(arr.at(4), 42);
}

TEST(ArrayDeathTest, PreconditionsStopAtTheirAssertions) {
  struct Case {
    std::function<void()> run;
    const char* text;
  } cases[] = {
      {[] {
         CDynArray x;
         x.append(x);
       },
       "this != &src"},
      {[] {
         CDynArray x;
         x.copyFrom(x);
       },
       "this != &src"},
      {[] {
         CDynArray x;
         x.resize(2);
         x.at(-1);
       },
       "nIndex >= 0 && nIndex < m_nSize"},
      {[] {
         CDynArray x;
         x.resize(2);
         x.at(2);
       },
       "nIndex >= 0 && nIndex < m_nSize"},
      {[] {
         CDynArray x;
         x.resize(-1);
       },
       "nNewSize >= 0"},
      {[] {
         CDynArray x;
         x.setAtGrowing(-1, a);
       },
       "nIndex >= 0"},
      {[] {
         CDynArray x;
         // A count of zero is rejected, not treated as a no-op.
         x.insertCopies(0, a, 0);
       },
       "nCount > 0"},
      {[] {
         CDynArray x;
         x.resize(2);
         x.removeRange(0, -1);
       },
       "nCount >= 0"},
      {[] {
         CDynArray x;
         x.resize(2);
         // 1+2=3 exceeds the size 2.
         x.removeRange(1, 2);
       },
       "nIndex + nCount <= m_nSize"},
      {[] {
         CDynArray x;
         x.insertArray(0, nullptr);
       },
       "pNewArray != NULL"},
      {[] {
         CTypedArray<int32_t> x;
         x.resize(1);
         x.at(1);
       },
       "nIndex >= 0 && nIndex < m_nSize"},
      {[] {
         CTypedArray<int32_t> x;
         x.resize(1);
         x.removeRange(-1, 1);
       },
       "nIndex >= 0"},
      {[] {
         CTypedArray<int32_t> x;
         x.resize(-3);
       },
       "nNewSize >= 0"},
  };
  // Each lambda builds its own array, so its last call is the one that must fail; the matcher
  // requires the quoted condition text, so each case checks which assertion fired, not only that
  // the process died.
  for (const Case& k : cases)
    EXPECT_DEATH(k.run(), testing::HasSubstr(std::string("Assertion failed: \"") + k.text + "\"")) << k.text;
}

}  // namespace
