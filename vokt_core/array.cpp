/*
 * Bulk operations of the untyped pointer array: each sizes the array through the base class's
 * resize, which may reallocate and zeroes new slots, then copies the pointers by assignment
 * without owning them.
 */
#include "array.h"

#include <cstddef>

int32_t CDynArray::append(const CDynArray& src) {
  VOKT_ASSERT(this != &src);
  int32_t nOldSize = m_nSize;
  resize(m_nSize + src.m_nSize);
  for (int32_t i = 0; i < src.m_nSize; ++i) m_items[nOldSize + i] = src.m_items[i];
  return nOldSize;
}

void CDynArray::copyFrom(const CDynArray& src) {
  VOKT_ASSERT(this != &src);
  resize(src.m_nSize);
  for (int32_t i = 0; i < src.m_nSize; ++i) m_items[i] = src.m_items[i];
}

void CDynArray::trimCapacity() {
  if (m_nSize == m_nMaxSize) return;
  void** pNewData = nullptr;
  if (m_nSize > 0) {
    pNewData = new void*[m_nSize];
    for (int32_t i = 0; i < m_nSize; ++i) pNewData[i] = m_items[i];
  }
  delete[] m_items;
  m_items = pNewData;
  m_nMaxSize = m_nSize;
}

void CDynArray::insertCopies(int32_t nIndex, void* element, int32_t nCount) {
  VOKT_ASSERT(nIndex >= 0);
  VOKT_ASSERT(nCount > 0);
  if (nIndex >= m_nSize) {
    // Past the end, resize zeroes the gap from the old size up to nIndex as well as the new slots.
    resize(nIndex + nCount);
  } else {
    int32_t nOldSize = m_nSize;
    resize(m_nSize + nCount);
    // The loop runs backwards so that no element is overwritten before it is moved. For example,
    // with size 3, nIndex 1 and nCount 2, it moves item 2 to 4, then item 1 to 3.
    for (int32_t i = nOldSize - 1; i >= nIndex; --i) m_items[i + nCount] = m_items[i];
    clearItems(nIndex, nIndex + nCount);
  }
  VOKT_ASSERT(nIndex + nCount <= m_nSize);
  for (int32_t i = nIndex; i < nIndex + nCount; ++i) m_items[i] = element;
}

void CDynArray::insertArray(int32_t nStartIndex, const CDynArray* pNewArray) {
  VOKT_ASSERT(pNewArray != NULL);
  VOKT_ASSERT(nStartIndex >= 0);
  if (pNewArray == this) {
    // Inserting an array into itself: insert a snapshot of it.
    CDynArray snapshot;
    snapshot.copyFrom(*this);
    // A snapshot is needed because the shift inside insertCopies moves the very elements that are
    // being inserted.
    insertArray(nStartIndex, &snapshot);
    return;
  }
  if (pNewArray->m_nSize <= 0) return;
  // The first element only fills the gap; the loop below writes the real values.
  insertCopies(nStartIndex, pNewArray->at(0), pNewArray->m_nSize);
  for (int32_t i = 0; i < pNewArray->m_nSize; ++i) at(nStartIndex + i) = pNewArray->at(i);
}
