#pragma once

#include <QLocale>

class QCoreApplication;

namespace notara {

// The program's texts are written in Chinese; every other language reads
// them in English.
enum class UiLanguage { Chinese, English };

// The first of the locale's interface languages that the program speaks
// (LANGUAGE=de:zh_CN gives Chinese); English when it speaks none of them.
UiLanguage uiLanguageFor(const QLocale& locale);

// Installs the program's translation for the language, Qt's own where the
// system has it, and the language's pictures with words. The texts that
// were written in English (error texts) have a Chinese translation, so both
// languages are complete. Returns false when the program's own translation
// could not be loaded (the texts then stay as written).
bool installTranslations(QCoreApplication& app, UiLanguage language);

} // namespace notara
