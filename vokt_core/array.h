#ifndef VOKT_ARRAY_H
#define VOKT_ARRAY_H

// Growable arrays of the core library.
//
// CTypedArray<T> holds elements of type T; CDynArray holds untyped
// pointer-sized elements, which it does not own. Both have exactly the
// fields m_items, m_nSize, m_nMaxSize, m_nGrowStep, in this order, and no
// virtual operations: other code reads m_nSize and m_items directly.

#include <cstdint>
#include <utility>

#include "vokt_assert.h"

template <class T>
class CTypedArray {
 public:
  T* m_items;           // owned buffer of m_nMaxSize elements, null when 0
  int32_t m_nSize;      // elements in use
  int32_t m_nMaxSize;   // capacity
  int32_t m_nGrowStep;  // elements added per growth; 0 = automatic

  CTypedArray() : m_items(nullptr), m_nSize(0), m_nMaxSize(0), m_nGrowStep(0) {}
  ~CTypedArray() { delete[] m_items; }
  CTypedArray(const CTypedArray&) = delete;
  CTypedArray& operator=(const CTypedArray&) = delete;

  // Sets the size; new elements are zero. nGrowBy other than -1 becomes
  // the growth step for later growth.
  void resize(int32_t nNewSize, int32_t nGrowBy = -1);
  void removeAll() { resize(0); }
  // Stores the value at nIndex, growing the size to nIndex + 1 when needed.
  void setAtGrowing(int32_t nIndex, const T& value);
  // Removes nCount elements from nIndex on; the capacity stays.
  void removeRange(int32_t nIndex, int32_t nCount);
  // Exchanges the whole contents (buffer, size, capacity, growth step) with other.
  void swap(CTypedArray& other) {
    std::swap(m_items, other.m_items);
    std::swap(m_nSize, other.m_nSize);
    std::swap(m_nMaxSize, other.m_nMaxSize);
    std::swap(m_nGrowStep, other.m_nGrowStep);
  }

  T& at(int32_t nIndex) {
    VOKT_ASSERT(nIndex >= 0 && nIndex < m_nSize);
    return m_items[nIndex];
  }
  const T& at(int32_t nIndex) const {
    VOKT_ASSERT(nIndex >= 0 && nIndex < m_nSize);
    return m_items[nIndex];
  }

 protected:
  // Zeroes the elements nFrom..nTo-1.
  void clearItems(int32_t nFrom, int32_t nTo) {
    for (int32_t i = nFrom; i < nTo; ++i) m_items[i] = T();
  }
};

// Untyped elements (pointers, not owned).
class CDynArray : public CTypedArray<void*> {
 public:
  // Appends all elements of src; returns the index of the first one.
  int32_t append(const CDynArray& src);
  // Becomes a copy of src.
  void copyFrom(const CDynArray& src);
  // Capacity := size (the buffer is released for size 0).
  void trimCapacity();
  // Inserts nCount copies of element before nIndex (beyond the end the gap is zero).
  void insertCopies(int32_t nIndex, void* element, int32_t nCount);
  // Inserts all elements of pNewArray before nStartIndex.
  void insertArray(int32_t nStartIndex, const CDynArray* pNewArray);
};

template <class T>
void CTypedArray<T>::resize(int32_t nNewSize, int32_t nGrowBy) {
  VOKT_ASSERT(nNewSize >= 0);
  if (nGrowBy != -1) m_nGrowStep = nGrowBy;

  if (nNewSize == 0) {
    delete[] m_items;
    m_items = nullptr;
    m_nSize = 0;
    m_nMaxSize = 0;
    return;
  }
  if (m_items == nullptr) {
    m_items = new T[nNewSize]();
    m_nSize = m_nMaxSize = nNewSize;
    return;
  }
  if (nNewSize <= m_nMaxSize) {
    if (nNewSize > m_nSize) clearItems(m_nSize, nNewSize);
    m_nSize = nNewSize;
    return;
  }

  int32_t grow = m_nGrowStep;
  if (grow == 0) {
    grow = m_nSize / 8;
    grow = grow < 4 ? 4 : (grow > 1024 ? 1024 : grow);
  }
  // Wraps (instead of overflowing) so that the check below sees it.
  int32_t nNewMax = static_cast<int32_t>(static_cast<uint32_t>(m_nMaxSize) + static_cast<uint32_t>(grow));
  if (nNewSize > nNewMax) nNewMax = nNewSize;
  VOKT_ASSERT(nNewMax >= m_nMaxSize);

  T* pNewData = new T[nNewMax];
  for (int32_t i = 0; i < m_nSize; ++i) pNewData[i] = m_items[i];
  VOKT_ASSERT(nNewSize > m_nSize);
  delete[] m_items;
  m_items = pNewData;
  clearItems(m_nSize, nNewSize);
  m_nSize = nNewSize;
  m_nMaxSize = nNewMax;
}

template <class T>
void CTypedArray<T>::setAtGrowing(int32_t nIndex, const T& value) {
  VOKT_ASSERT(nIndex >= 0);
  if (nIndex >= m_nSize) {
    // value may live in this array: keep it across the reallocation.
    T kept = value;
    resize(nIndex + 1);
    m_items[nIndex] = kept;
    return;
  }
  m_items[nIndex] = value;
}

template <class T>
void CTypedArray<T>::removeRange(int32_t nIndex, int32_t nCount) {
  VOKT_ASSERT(nIndex >= 0);
  VOKT_ASSERT(nCount >= 0);
  VOKT_ASSERT(nIndex + nCount <= m_nSize);
  for (int32_t i = nIndex + nCount; i < m_nSize; ++i) m_items[i - nCount] = m_items[i];
  m_nSize -= nCount;
}

#endif
