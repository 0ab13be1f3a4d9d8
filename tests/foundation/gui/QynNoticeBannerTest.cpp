#include "foundation/gui/QynNoticeBanner.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Two notices at once each keep the height their text needs (no card squeezed to a strip),
// they do not overlap, and the stack stands above the strip it keeps clear of, also after the
// host is resized.
TEST(QynNoticeBannerTest, NoticesKeepTheirHeightAboveTheBottomBar)
{
    QWidget host;
    host.resize(900, 600);
    auto *bar = new QWidget(&host);
    bar->setGeometry(0, 550, 900, 50);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    auto *banner = new TQynNoticeBanner(&host);
    banner->KeepClearOf(bar);
    const QString text = "Boulangerie Martin : une erreur est survenue et nécessite votre "
                         "attention, sur deux lignes au moins.";
    banner->AddNotice(TeQynNotificationType::Error, "Envoi de document(s)", text, 10000);
    QApplication::processEvents();
    const int alone = banner->NoticeGeometries().value(0).height();
    banner->AddNotice(TeQynNotificationType::Information, "Envoi de document(s)", text, 10000);
    QApplication::processEvents();
    for (const QSize &size : {QSize(900, 600), QSize(1000, 700)}) {
        host.resize(size);
        bar->setGeometry(0, size.height() - 50, size.width(), 50);
        QApplication::processEvents();
        const QList<QRect> cards = banner->NoticeGeometries();
        const QList<int> needed = banner->NoticeHeightsNeeded();
        ASSERT_EQ(cards.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_GE(cards[i].height(), needed[i]) << "card " << i;
            EXPECT_EQ(cards[i].height(), alone) << "card " << i;
            EXPECT_GT(cards[i].height(), 40) << "card " << i;
            EXPECT_FALSE(cards[i].intersects(bar->geometry())) << "card " << i;
        }
        EXPECT_FALSE(cards[0].intersects(cards[1]));
        EXPECT_GE(cards[0].top(), 0);
    }
}

// A notice naming a long file (one word wider than the card) shows that name shortened in its
// middle, both ends kept, and every line of the card lies within it: none runs out of the card
// or is cut at its bottom, and the first line is whole.
TEST(QynNoticeBannerTest, LongNameIsShortenedInItsMiddleAndTheCardHoldsItsText)
{
    QWidget host;
    host.resize(900, 600);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    auto *banner = new TQynNoticeBanner(&host);
    const QString name = "Debut" + QString(200, u'x') + "Fin";
    const QString message = "Le document n'a pas pu être renommé en " + name +
                            ".\nLe nom du fichier est trop long : choisissez un nom plus court.";
    banner->AddNotice(TeQynNotificationType::Warning, "Avertissement", message, 10000);
    QApplication::processEvents();
    EXPECT_EQ(banner->NoticeTexts(), QStringList{"Avertissement\n" + message});
    const QString shown = banner->NoticeTextsShown().value(0);
    EXPECT_FALSE(shown.contains(name));
    const QRegularExpression middleCut("Debutx*…x*Fin\\.");
    EXPECT_TRUE(shown.contains(middleCut)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("choisissez un nom plus court.")) << shown.toStdString();
    EXPECT_EQ(banner->NoticeTextsFit(), QList<bool>{true});
    EXPECT_GE(banner->NoticeGeometries().value(0).height(), banner->NoticeHeightsNeeded().value(0));
}
