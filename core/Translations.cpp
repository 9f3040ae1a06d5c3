/*
 * Picks the interface language from the locale's preferences, then installs the matching texts and
 * pictures.
 */
#include "core/Translations.h"

#include "core/Resources.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace notara {

UiLanguage uiLanguageFor(const QLocale& locale)
{
    for (const QString& name : locale.uiLanguages()) {
        // Comparing the language alone lets each Chinese locale match, whatever its script or
        // country.
        const QLocale::Language language = QLocale(name).language();
        if (language == QLocale::Chinese)
            return UiLanguage::Chinese;
        if (language == QLocale::English)
            return UiLanguage::English;
    }
    return UiLanguage::English;
}

bool installTranslations(QCoreApplication& app, UiLanguage language)
{
    const bool chinese = language == UiLanguage::Chinese;
    // Installing does not take ownership; the application as parent keeps the translator alive.
    auto* own = new QTranslator(&app);
    const bool loaded = own->load(chinese ? QStringLiteral(":/i18n/notara_zh_CN.qm") : QStringLiteral(":/i18n/notara_en.qm"));
    if (loaded)
        QCoreApplication::installTranslator(own);
    else
        delete own;
    if (chinese) {
        // The standard buttons and dialogs; absent when the system lacks Qt's translations.
        auto* qt = new QTranslator(&app);
        // Translators installed later are searched first, so Qt's texts come before the program's
        // own.
        if (qt->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qt);
        else
            delete qt;
    }
    // Set even when the texts failed to load. The result reports the program's own translation
    // alone.
    setPictureLanguage(chinese ? QString() : QStringLiteral("en"));
    return loaded;
}

} // namespace notara
