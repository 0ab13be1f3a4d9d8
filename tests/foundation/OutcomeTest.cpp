#include "foundation/Outcome.h"

#include <QString>
#include <functional>
#include <gtest/gtest.h>

namespace {

int gUnexamined = 0;
QString gLastPlace;

void CountUnexamined(const QString &i_StrWhere, const QString &)
{
    ++gUnexamined;
    gLastPlace = i_StrWhere;
}

// Counts failures that die unexamined instead of ending the process.
class OutcomeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gUnexamined = 0;
        gLastPlace.clear();
        m_Previous = TOutcome::SetUnexaminedHandler(CountUnexamined);
    }
    void TearDown() override { TOutcome::SetUnexaminedHandler(m_Previous); }

private:
    TOutcome::TUnexaminedHandler m_Previous = nullptr;
};

TOutcome Fail()
{
    return TOutcome::Failed(QStringLiteral("disk on fire"));
}

// The pattern of every layer that passes a failure up: the caller gets the duty anew.
TOutcome PassUp()
{
    if (TOutcome failed = Fail(); !failed)
        return failed;
    return {};
}

} // namespace

// Catches a failure that slips away where the compiler cannot see it: stored and never read,
// returned through a void callback, overwritten, passed up by a layer that checked it and then
// dropped by its caller. Each is reported once, naming where it was made; an examined one, a
// success, and every copy of an examined failure's duty handed on are not.
TEST_F(OutcomeTest, AFailureThatDiesUnexaminedIsReportedWithItsPlace)
{
    const struct
    {
        const char *Name;
        std::function<void()> Run;
        int Reported;
    } cases[] = {
        {"stored, never read", [] { const TOutcome kept = Fail(); }, 1},
        {"through a void callback",
         [] {
             const std::function<void()> callback = [] { return Fail(); };
             callback();
         },
         1},
        {"overwritten unread",
         [] {
             TOutcome first = Fail();
             first = Fail();
             (void)first.Ok(); // the second one is examined, the first was not
         },
         1},
        {"passed up, dropped by the caller", [] { const TOutcome up = PassUp(); }, 1},
        {"passed up and examined", [] { EXPECT_FALSE(PassUp()); }, 0},
        {"copied: the copy holds the duty",
         [] {
             const TOutcome failed = Fail();
             const TOutcome copy = failed;
             EXPECT_FALSE(copy.Ok());
         },
         0},
        {"told", [] { EXPECT_FALSE(Fail().Told(QStringLiteral("x")).isEmpty()); }, 0},
        {"traced", [] { EXPECT_FALSE(Fail().TraceText().isEmpty()); }, 0},
        {"a success", [] { const TOutcome ok; }, 0},
    };
    for (const auto &c : cases) {
        gUnexamined = 0;
        c.Run();
        EXPECT_EQ(gUnexamined, c.Reported) << c.Name;
    }
    gLastPlace.clear();
    {
        const TOutcome lost = Fail();
    }
    EXPECT_TRUE(gLastPlace.contains(QStringLiteral("OutcomeTest.cpp"))) << gLastPlace.toStdString();
}

// A success has no failure to give; a failure gives its own.
TEST_F(OutcomeTest, OnlyAFailureHasAFailure)
{
    const TOutcome ok;
    EXPECT_EQ(ok.Failed(), nullptr);
    EXPECT_EQ(ok.Told(QStringLiteral("texte")), QStringLiteral("texte"));
    const TOutcome failed = Fail();
    ASSERT_NE(failed.Failed(), nullptr);
    EXPECT_EQ(failed.Failed()->Detail, QStringLiteral("disk on fire"));
}

// In the builds that tests run, a failure dying unexamined ends the process, naming where it was
// made, so that no test passes over it.
TEST(OutcomeDeathTest, StrictBuildsEndTheProcessOnAnUnexaminedFailure)
{
#ifndef FOLIANTA_STRICT_OUTCOMES
    GTEST_SKIP() << "a Release build traces unexamined failures";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            const std::function<void()> callback = [] { return Fail(); };
            callback();
        },
        "Unexamined failure made at .*OutcomeTest.cpp");
#endif
}
