// Quick entry replayed into a log whose earlier outings hold every other taxon of the checklist
// (QuickReplayTestKit.h).

#include "QuickReplayTestKit.h"

using namespace quickreplay;

TEST_F(QuickEntryReplay, ALogHoldingHalfOfThemTakesFourKeysAndNeverMoreThanEight)
{
    QStringList held;
    for (qsizetype i = 0; i < qsizetype(std::size(kChecklist)); i += 2)
        held << QString::fromUtf8(kChecklist[i]);
    open(held);
    const QList<Keys> keys = replay();
    ASSERT_EQ(keys.size(), qsizetype(std::size(kChecklist)));
    print("log holding every other taxon", keys);
    const Figures f = figuresOf(keys, &Keys::best);
    EXPECT_LE(f.median, 4.0);
    EXPECT_LE(f.most, 8);
}
