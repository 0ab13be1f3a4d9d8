#include "foundation/QynTranslate.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <utility>

namespace {
struct TTsMessage
{
    QString Id;
    QString Type; // empty when finished; "unfinished", "vanished" or "obsolete" otherwise
    QString Text;
};

// Every message of the English file, read straight from the .ts.
QList<TTsMessage> TsMessages()
{
    QList<TTsMessage> result;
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
            result.append({id, type, xml.readElementText()});
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return result;
}

// The placeholders (%s, %d, %1...) and line breaks of a text, in a fixed order: a translation
// must keep every one the formatting code fills in.
QStringList FormatMarks(const QString &i_Text)
{
    static const QRegularExpression kMark(QStringLiteral("%(?:\\d+|[sdf%])|\n|\r"));
    QStringList marks;
    for (const QRegularExpressionMatch &m : kMark.globalMatch(i_Text))
        marks << m.captured();
    marks.sort();
    return marks;
}

// The finished translations of the English file.
QList<std::pair<QString, QString>> FinishedTranslations()
{
    QList<std::pair<QString, QString>> result;
    for (const TTsMessage &m : TsMessages())
        if (!m.Id.isEmpty() && m.Type.isEmpty() && !m.Text.isEmpty())
            result.append({m.Id, m.Text});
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

// Every text collected from the tree (run the update_translations target after adding texts)
// has an English translation, and the English edition answers it: a text left unfinished or
// empty would reach English users in French; one that lost a placeholder or a line break would
// show a broken text.
TEST(QynTranslate, EveryCollectedTextHasAnEnglishTranslation)
{
    const QList<TTsMessage> messages = TsMessages();
    ASSERT_FALSE(messages.isEmpty());
    ASSERT_TRUE(QynLoadLanguage(QStringLiteral("en_GB")));
    for (const TTsMessage &m : messages) {
        if (m.Type == QLatin1String("vanished") || m.Type == QLatin1String("obsolete"))
            continue;
        EXPECT_FALSE(m.Id.isEmpty()) << "a message without identifier: " << m.Text.toStdString();
        if (!m.Type.isEmpty() || m.Text.trimmed().isEmpty()) {
            ADD_FAILURE() << "no English text for: " << m.Id.toStdString();
            continue;
        }
        EXPECT_EQ(qynTr(m.Id.toUtf8().constData()).toStdString(), m.Text.toStdString());
        EXPECT_EQ(FormatMarks(m.Text).join(u' ').toStdString(),
                  FormatMarks(m.Id).join(u' ').toStdString())
            << m.Id.toStdString();
    }
    ASSERT_TRUE(QynLoadLanguage(QStringLiteral("fr_FR")));
}

namespace {
int RunTool(const QString &i_Program, const QStringList &i_Args, QString *o_Errors = nullptr);
} // namespace

// Every text the code of the tree hands to qynTr today is in the English file, translated: a
// text added without its English entry reached English users in French. lupdate collects the
// tree's texts into a copy of the file; what it adds is left unfinished.
TEST(QynTranslate, EveryTextOfTheTreeIsInTheEnglishFile)
{
    QTemporaryDir dir;
    const QString ts = dir.filePath(QStringLiteral("tree_en_GB.ts"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QYN_TRANSLATIONS_DIR "/folianta_en_GB.ts"), ts));
    QStringList args = QStringLiteral(QYN_LUPDATE_OPTIONS).split(u'|');
    args << QStringLiteral("-silent") << QStringLiteral("-locations") << QStringLiteral("none")
         << QStringLiteral("-extensions") << QStringLiteral("cpp,h,ui");
    for (const char *folder : {"foundation", "workspace", "server", "scanning", "app", "platform"})
        args << QStringLiteral(QYN_SOURCE_ROOT "/") + QString::fromLatin1(folder);
    args << QStringLiteral("-ts") << ts;
    QString errors;
    ASSERT_EQ(RunTool(QStringLiteral(QYN_LUPDATE), args, &errors), 0) << errors.toStdString();
    ASSERT_EQ(RunTool(QStringLiteral(QYN_PYTHON), {QStringLiteral(QYN_FIX_TS), ts}), 0);

    QFile file(ts);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString id;
    QStringList missing;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("message"))
            id = xml.attributes().value(QLatin1String("id")).toString();
        else if (xml.name() == QLatin1String("translation") &&
                 xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished"))
            missing << id;
    }
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(missing.isEmpty()) << "no English text (run the update_translations target and "
                                      "translate): "
                                   << missing.join(QStringLiteral(" | ")).toStdString();
}

namespace {
int RunTool(const QString &i_Program, const QStringList &i_Args, QString *o_Errors)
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
