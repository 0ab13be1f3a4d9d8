// Work on hostile input in a bounded child process.

#include "platform/imaging/BoundedChild.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <unistd.h>
#include <vector>

using imaging::ChildBounds;
using imaging::RunInBoundedChild;

// Catches a bound that does not hold (the caller waiting on an endless child, a child growing
// without limit, an answer of any size) and a failure read as an answer.
TEST(BoundedChild, AnswersOrFailsWithinItsBounds)
{
    struct Case
    {
        const char *name;
        std::function<QByteArray()> work;
        std::optional<QByteArray> answer;
        const char *reason; // part of the failure's text
        // Only the endless case meets the time bound: the others get time enough for a loaded
        // machine, so that their own outcome shows and not a late child.
        int time_ms = 10000;
    };
    const Case cases[] = {
        {"answer", [] { return QByteArray("facts\0more", 10); }, QByteArray("facts\0more", 10), ""},
        {"empty answer", [] { return QByteArray(); }, QByteArray(), ""},
        {"throws", []() -> QByteArray { throw std::runtime_error("damaged file"); }, std::nullopt,
         "damaged file"},
        {"endless",
         []() -> QByteArray {
             for (;;)
                 pause();
         },
         std::nullopt, "not done within 300 ms", 300},
        {"grows past the memory bound",
         []() -> QByteArray {
             std::vector<std::vector<char>> blocks;
             for (;;)
                 blocks.emplace_back(16 << 20, 'x');
         },
         std::nullopt, ""},
        {"answer too long", [] { return QByteArray(1 << 20, 'a'); }, std::nullopt, "longer than"},
        {"dies", []() -> QByteArray { _exit(3); }, std::nullopt, "status 3"},
    };
    for (const Case &c : cases) {
        QString error;
        const ChildBounds bounds{64 << 20, c.time_ms, 1 << 16};
        const std::optional<QByteArray> answer = RunInBoundedChild(c.work, bounds, &error);
        EXPECT_EQ(answer, c.answer) << c.name;
        EXPECT_EQ(error.isEmpty(), c.answer.has_value()) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason)))
            << c.name << ": " << error.toStdString();
    }
}
