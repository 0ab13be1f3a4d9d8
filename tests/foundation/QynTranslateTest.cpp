#include "foundation/QynTranslate.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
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

// The build's lupdate options collect qynTr texts wherever the call stands: in a method, a free
// function, a namespace, a lambda.
TEST(QynTranslate, LupdateCollectsQynTrCalls)
{
    QTemporaryDir dir;
    QFile source(dir.filePath(QStringLiteral("Sample.cpp")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("#include \"foundation/QynTranslate.h\"\n"
                 "class TSample { void Method(); };\n"
                 "void TSample::Method() { qynTr(\"Texte de méthode\"); }\n"
                 "static QString Free() { return qynTr(\"Texte libre\"); }\n"
                 "namespace N { auto l = [] { return qynTr(\"Texte lambda %1\"); }; }\n");
    source.close();
    const QString ts = dir.filePath(QStringLiteral("out_en_GB.ts"));
    QStringList args = QStringLiteral(QYN_LUPDATE_OPTIONS).split(u'|');
    args << QStringLiteral("-silent") << source.fileName() << QStringLiteral("-ts") << ts;
    QProcess lupdate;
    lupdate.start(QStringLiteral(QYN_LUPDATE), args);
    ASSERT_TRUE(lupdate.waitForFinished(60000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    QFile out(ts);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(out.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("sourcelanguage=\"fr_FR\"")));
    for (const char *id : {"Texte de méthode", "Texte libre", "Texte lambda %1"})
        EXPECT_TRUE(text.contains(QStringLiteral("id=\"%1\"").arg(QString::fromUtf8(id)))) << id;
}
