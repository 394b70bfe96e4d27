/*
 * Keeps the parser's pending expression nodes in a singly linked list of cells. append adds at the
 * tail and removeEqual unlinks matching cells; only deleteNodes deletes the nodes themselves.
 */
#include "exprlist.h"

#include "lingexpr.h"

CExprList::CExprList() : m_cellsN(0), m_head(nullptr), m_tail(nullptr) {}

CExprList::~CExprList() { clear(); }

void CExprList::append(ELingExpr* node) {
  CExprCell* cell = new CExprCell{node, nullptr};
  if (m_tail != nullptr)
    m_tail->m_next = cell;
  else
    m_head = cell;
  m_tail = cell;
  ++m_cellsN;
}

void CExprList::removeEqual(const ELingExpr* node) {
  CExprCell* previous = nullptr;
  CExprCell* cell = m_head;
  while (cell != nullptr) {
    CExprCell* next = cell->m_next;
    if (cell->m_expr->isSame(node)) {
      if (previous != nullptr)
        previous->m_next = next;
      else
        m_head = next;
      // Removing the last cell moves the tail back to the previous kept cell, or to null when the
      // list empties.
      if (cell == m_tail) m_tail = previous;
      delete cell;
      --m_cellsN;
    } else {
      previous = cell;
    }
    cell = next;
  }
}

void CExprList::clear() {
  while (m_head != nullptr) {
    CExprCell* next = m_head->m_next;
    delete m_head;
    m_head = next;
  }
  m_tail = nullptr;
  m_cellsN = 0;
}

void CExprList::deleteNodes() {
  for (CExprCell* cell = m_head; cell != nullptr; cell = cell->m_next) {
    delete cell->m_expr;
    cell->m_expr = nullptr;
  }
  clear();
}
