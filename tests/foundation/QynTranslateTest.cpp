#include "foundation/QynTranslate.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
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

namespace {
int RunTool(const QString &i_Program, const QStringList &i_Args, QString *o_Errors = nullptr)
{
    QProcess process;
    process.start(i_Program, i_Args);
    if (!process.waitForFinished(60000))
        return -1;
    if (o_Errors)
        *o_Errors = QString::fromUtf8(process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}
} // namespace

// The build's lupdate options collect qynTr texts wherever the call stands (method, free
// function, namespace, lambda), and after the identifier fix-up lrelease accepts texts with
// '&', quotes, '<' and line breaks, which then translate.
TEST(QynTranslate, LupdateCollectsQynTrCalls)
{
    QTemporaryDir dir;
    QFile source(dir.filePath(QStringLiteral("Sample.cpp")));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("#include \"foundation/QynTranslate.h\"\n"
                 "class TSample { void Method(); };\n"
                 "void TSample::Method() { qynTr(\"Texte de méthode\"); }\n"
                 "static QString Free() { return qynTr(\"Texte libre\"); }\n"
                 "namespace N { auto l = [] { return qynTr(\"Texte lambda %1\"); }; }\n"
                 "void Tricky() { qynTr(\"Noir & blanc\\n\\\"<b>\\\"\"); }\n");
    source.close();
    const QString ts = dir.filePath(QStringLiteral("out_en_GB.ts"));
    QStringList args = QStringLiteral(QYN_LUPDATE_OPTIONS).split(u'|');
    args << QStringLiteral("-silent") << source.fileName() << QStringLiteral("-ts") << ts;
    QString errors;
    ASSERT_EQ(RunTool(QStringLiteral(QYN_LUPDATE), args, &errors), 0) << errors.toStdString();
    ASSERT_EQ(RunTool(QStringLiteral(QYN_PYTHON), {QStringLiteral(QYN_FIX_TS), ts}), 0);

    QFile out(ts);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(out.readAll());
    out.close();
    EXPECT_TRUE(text.contains(QStringLiteral("sourcelanguage=\"fr_FR\"")));
    for (const char *id : {"Texte de méthode", "Texte libre", "Texte lambda %1"})
        EXPECT_TRUE(text.contains(QStringLiteral("id=\"%1\"").arg(QString::fromUtf8(id)))) << id;

    // Translate everything as "EN" and compile it.
    text.replace(QStringLiteral("<translation type=\"unfinished\"></translation>"),
                 QStringLiteral("<translation>EN</translation>"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.toUtf8());
    out.close();
    const QString qm = dir.filePath(QStringLiteral("out.qm"));
    ASSERT_EQ(RunTool(QStringLiteral(QYN_LRELEASE),
                      {QStringLiteral("-idbased"), QStringLiteral("-silent"), ts,
                       QStringLiteral("-qm"), qm},
                      &errors),
              0)
        << errors.toStdString();
    QTranslator translator;
    ASSERT_TRUE(translator.load(qm));
    EXPECT_EQ(translator.translate(nullptr, "Noir & blanc\n\"<b>\""), QStringLiteral("EN"));
    EXPECT_EQ(translator.translate(nullptr, "Texte libre"), QStringLiteral("EN"));
}
