// Quick entry replayed into a new log: the checklist's taxa typed by their codes (QuickReplayTestKit.h).

#include "QuickReplayTestKit.h"

using namespace quickreplay;

TEST_F(QuickEntryReplay, ANewLogTakesFiveKeysASpeciesByItsCode)
{
    open({});
    const QList<Keys> keys = replay();
    ASSERT_EQ(keys.size(), qsizetype(std::size(kChecklist)));
    print("new log", keys);
    EXPECT_LE(figuresOf(keys, &Keys::codeKeys).median, 5.0) << "a 4-letter code puts most species first";
}
