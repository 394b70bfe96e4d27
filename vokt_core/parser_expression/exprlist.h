#ifndef EXPRLIST_H
#define EXPRLIST_H

// The parser's list of expression nodes not yet owned by another node.

#include <cstdint>

class ELingExpr;

struct CExprCell {
  ELingExpr* m_expr;  // not owned
  CExprCell* m_next;
};

// Singly linked; owns its cells, not the nodes.
class CExprList {
 public:
  int32_t m_cellsN;
  CExprCell* m_head;
  CExprCell* m_tail;

  CExprList();
  ~CExprList();

  void append(ELingExpr* node);
  // Removes every cell whose node isSame the given one.
  void removeEqual(const ELingExpr* node);
  // Frees every cell; the nodes are left alone.
  void clear();
  // Deletes every node, then frees every cell.
  void deleteNodes();

  CExprList(const CExprList&) = delete;
  CExprList& operator=(const CExprList&) = delete;
};

#endif
