#ifndef CUT_EXPECT_H
#define CUT_EXPECT_H

// Checks the boxes of one-dimensional alpha-cuts in tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "universe.h"

// (low, high) of each box, in box order.
using Boxes = std::vector<std::pair<double, double>>;

// The cut is one-dimensional and holds these boxes, up to tolerance.
inline void expectBoxes(const CACut& cut, const Boxes& boxes, double tolerance = 1e-12) {
  ASSERT_EQ(cut.m_dim, 1);
  ASSERT_EQ(cut.m_intervalsN, static_cast<int32_t>(boxes.size()));
  for (int32_t i = 1; i <= cut.m_intervalsN; ++i) {
    EXPECT_NEAR(cut.interval(i, 1).low, boxes[i - 1].first, tolerance) << "box " << i;
    EXPECT_NEAR(cut.interval(i, 1).high, boxes[i - 1].second, tolerance) << "box " << i;
  }
}

#endif
