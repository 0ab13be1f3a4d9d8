#include "foundation/QynTranslate.h"

#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <utility>

namespace {
// The finished translations of the English file, read straight from the .ts.
QList<std::pair<QString, QString>> FinishedTranslations()
{
    QList<std::pair<QString, QString>> result;
    QFile file(QStringLiteral(QYN_TRANSLATIONS_DIR "/folianta_en_GB.ts"));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    QXmlStreamReader xml(&file);
    QString id;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("message")) {
            id = xml.attributes().value(QLatin1String("id")).toString();
        } else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString text = xml.readElementText();
            if (!id.isEmpty() && type.isEmpty() && !text.isEmpty())
                result.append({id, text});
        }
    }
    return result;
}
} // namespace

// The embedded English file is not empty and answers every finished translation; French is
// the identity; unknown languages are refused and leave the current one.
TEST(QynTranslate, LoadsEnglishAndBackToFrench)
{
    const auto translations = FinishedTranslations();
    ASSERT_FALSE(translations.isEmpty());
    EXPECT_EQ(QynCurrentLanguage(), QStringLiteral("fr_FR"));
    for (const auto &[fr, en] : translations)
        EXPECT_EQ(qynTr(fr.toUtf8().constData()), fr);

    ASSERT_TRUE(QynLoadLanguage(QStringLiteral("en_GB")));
    EXPECT_EQ(QynCurrentLanguage(), QStringLiteral("en_GB"));
    for (const auto &[fr, en] : translations)
        EXPECT_EQ(qynTr(fr.toUtf8().constData()), en) << fr.toStdString();
    EXPECT_EQ(qynTr("Texte sans traduction"), QStringLiteral("Texte sans traduction"));

    EXPECT_FALSE(QynLoadLanguage(QStringLiteral("de_DE")));
    EXPECT_EQ(QynCurrentLanguage(), QStringLiteral("en_GB"));
    ASSERT_TRUE(QynLoadLanguage(QStringLiteral("fr_FR")));
    const auto &[fr, en] = translations.first();
    EXPECT_EQ(qynTr(fr.toUtf8().constData()), fr);
}
