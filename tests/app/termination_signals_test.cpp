#include "app/TerminationSignals.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

using notara::app::TerminationSignals;

TEST(TerminationSignals, TheHandlerLeavesErrnoAsItFoundIt)
{
    TerminationSignals termination;
    int requests = 0;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, [&] { ++requests; });
    // Far more signals than the pipe holds unread, so the handler's own write
    // fails too; errno must not change either way.
    constexpr int Signals = 20000;
    int changed = 0;
    for (int i = 0; i < Signals && changed == 0; ++i) {
        errno = EILSEQ;
        ::raise(SIGTERM);
        changed += errno != EILSEQ;
    }
    EXPECT_EQ(changed, 0);
    // The window still hears of it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return requests > 0; }, 5000));
}
