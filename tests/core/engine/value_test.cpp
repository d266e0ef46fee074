#include "core/engine/Value.h"

#include <gtest/gtest.h>

TEST(Value, NullDiffersFromEmptyText)
{
    EXPECT_TRUE(engine::Value().isNull());
    EXPECT_FALSE(engine::Value(QString()).isNull());
}
