// Built formatters are read from the recalculation thread while the main thread shows cells.

#include "TSCustomDateFormatter.h"
#include "TSDateFormatter.h"
#include "TSNumberFormatter.h"
#include "TSScientificFormatter.h"
#include "TSStandardFormatter.h"

#include <gtest/gtest.h>
#include <thread>

namespace {
TEST(TSFormatterThreads, SharedFormattersGiveTheSameTexts)
{
    const std::vector<Ref<TSFormatter>> formatters = {
        TSStandardFormatter::formatter(),
        TSNumberFormatter::formatterWithDecimals(2, true, 32),
        TSDateFormatter::formatterWithDateStyle(2, 2),
        TSCustomDateFormatter::formatterWithFormatString(QStringLiteral("QQ yyyy [H]:mm MMMMM")),
    };
    auto texts = [&](const TSScientificFormatter& scientific) {
        QStringList result;
        for (int i = 0; i < 400; ++i) {
            const double value = (i - 200) * 123.456;
            for (const Ref<TSFormatter>& formatter : formatters)
                result << formatter->stringWithDouble(value, 0, {});
            result << scientific.stringWithDoubleExponent(value, i % 7 - 3, 0, {});
        }
        return result;
    };
    const QStringList expected = texts(*TSScientificFormatter::formatter());
    // Fixed exponents are built on first use, here from whichever thread comes first.
    Ref<TSScientificFormatter> scientific = TSScientificFormatter::formatter();
    std::vector<QStringList> results(4);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] { results[t] = texts(*scientific); });
    for (std::thread& thread : threads)
        thread.join();
    for (const QStringList& result : results)
        EXPECT_EQ(result, expected);
}
}
