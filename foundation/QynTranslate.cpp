/*
 * Keeps one installed translator and the current language name in a mutex-guarded singleton. qynTr
 * looks up a message by its French text. QynLoadLanguage switches between French, which needs no
 * translator, and British English, loaded from the application's resources.
 */
#include "foundation/QynTranslate.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QTranslator>
#include <memory>

namespace {

struct TLanguageState
{
    QMutex mutex;
    std::unique_ptr<QTranslator> translator;
    // Stays French until a load of another language succeeds.
    QString language = QStringLiteral("fr_FR");
};

TLanguageState &State()
{
    static TLanguageState state;
    return state;
}

} // namespace

QString qynTr(const char *i_FrenchSourceText)
{
    // The French text is the message identifier; without a translation it comes back as is.
    return qtTrId(i_FrenchSourceText);
}

bool QynLoadLanguage(const QString &i_StrLang)
{
    TLanguageState &state = State();
    QMutexLocker lock(&state.mutex);
    // French removes any installed translator, so every message falls back to its French
    // identifier.
    if (i_StrLang == QLatin1String("fr_FR")) {
        if (state.translator)
            QCoreApplication::removeTranslator(state.translator.get());
        state.translator.reset();
        state.language = i_StrLang;
        return true;
    }
    // Any other language fails, and so does English before the application object exists, since
    // the translator is installed on it.
    if (i_StrLang != QLatin1String("en_GB") || !QCoreApplication::instance())
        return false;
    auto translator = std::make_unique<QTranslator>();
    // The new translator is fully loaded before the old one is removed, so a missing or empty file
    // returns false and leaves the current language in place.
    if (!translator->load(QStringLiteral(":/i18n/folianta_%1.qm").arg(i_StrLang)) ||
        translator->isEmpty())
        return false;
    if (state.translator)
        QCoreApplication::removeTranslator(state.translator.get());
    state.translator = std::move(translator);
    QCoreApplication::installTranslator(state.translator.get());
    state.language = i_StrLang;
    return true;
}

QString QynCurrentLanguage()
{
    TLanguageState &state = State();
    QMutexLocker lock(&state.mutex);
    return state.language;
}
