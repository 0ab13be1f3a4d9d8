/*
 * Checks TQynNullable in its empty state and through AndOperator folding: reading an empty one
 * throws a runtime_error carrying "No value.", while SelectIfValue falls back to the caller's
 * value and SetIfValue leaves the target as it was.
 */
#include "foundation/QynNullable.h"

#include <QDateTime>
#include <QString>
#include <gtest/gtest.h>

TEST(TQynNullable, EmptyState)
{
    TQynNullable<QString> n;
    EXPECT_FALSE(n.HasValue());
    try {
        n.GetValue();
        // Reached only if GetValue returned instead of throwing.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "No value.");
    }
    EXPECT_EQ(n.SelectIfValue(QStringLiteral("def")), QStringLiteral("def"));
    QString target = QStringLiteral("untouched");
    n.SetIfValue(target);
    EXPECT_EQ(target, QStringLiteral("untouched"));
    EXPECT_FALSE(n.AndOperator(QStringLiteral("x"))); // an empty one stays empty
    EXPECT_FALSE(n.HasValue());
}

// Folding keeps the value only while every folded value equals it, case-sensitively.
TEST(TQynNullable, AndOperatorFolds)
{
    TQynNullable<QString> n;
    n = QStringLiteral("abc");
    EXPECT_TRUE(n.AndOperator(QStringLiteral("abc")));
    EXPECT_EQ(n.Value(), QStringLiteral("abc"));
    EXPECT_FALSE(n.AndOperator(QStringLiteral("ABC")));
    EXPECT_FALSE(n.HasValue());
    EXPECT_FALSE(n.IsEgal(QStringLiteral("abc"))); // cleared: not equal to the old value
    EXPECT_FALSE(n.AndOperator(QStringLiteral("abc")));

    TQynNullable<bool> b(true);
    EXPECT_TRUE(b.AndOperator(true));
    // False differs from the held true, so the value is cleared and GetValueOrDefault answers the
    // default, true.
    EXPECT_FALSE(b.AndOperator(false));
    EXPECT_EQ(b.GetValueOrDefault(true), true);

    TQynNullable<QDateTime> d(QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    QDateTime out;
    d.SetIfValue(out);
    EXPECT_EQ(out, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    d.Clear();
    EXPECT_FALSE(d.HasValue());
}
