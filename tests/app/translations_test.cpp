/*
 * Checks that the interface language follows the locale, that menu and error texts come out in
 * that language, and that Alt with a letter opens a menu without playing a note. Translated
 * installs the translators for one language on the application and takes them away when it goes
 * out of scope. It has to be created before the MainWindow whose texts are checked and outlive it.
 * With no translators installed, the texts appear as written in the source, some in Chinese and
 * some in English.
 */
#include "app/MainWindow.h"
#include "core/Resources.h"
#include "core/Translations.h"
#include "midi/MidiConnection.h"
#include "support/FakePlatform.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

#include <algorithm>

using notara::UiLanguage;
using notara::app::MainWindow;
using notara::testing::FakePlatform;
using Bytes = notara::testing::FakeMidiBackend::Bytes;

namespace {

// The translators live as long as the test: every test starts from the texts
// as written.
class Translated {
public:
    // A constructor cannot return the outcome, so it is kept in loaded for the test to assert.
    explicit Translated(UiLanguage language)
    {
        loaded = notara::installTranslations(*QCoreApplication::instance(), language);
    }
    // The installed translators are direct children of the application. Deleting a QTranslator
    // also removes it from the application, so no separate removal is needed. The picture language
    // is kept apart from them and is reset by itself.
    ~Translated()
    {
        qDeleteAll(QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly));
        notara::setPictureLanguage({});
    }
    bool loaded = false;
};

// Titles come in the order of the menu bar, so first() is the file menu.
QStringList menuTitles(MainWindow& form)
{
    QStringList titles;
    for (QAction* menu : form.menuBar()->actions())
        titles << menu->text();
    return titles;
}

// A missing item gives a text with its name in it, so the failed comparison says which one was not
// found.
QString itemText(MainWindow& form, const char* name)
{
    auto* item = form.findChild<QAction*>(QLatin1String(name));
    return item ? item->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

} // namespace

// The language part alone decides: each zh locale listed gives Chinese, whatever its region, and
// the other locales give English, including ja_JP and the plain C locale.
TEST(Translations, LanguageFollowsTheLocale)
{
    const struct {
        const char* locale;
        UiLanguage language;
    } cases[] = {
        {"zh_CN", UiLanguage::Chinese}, {"zh_TW", UiLanguage::Chinese}, {"zh_SG", UiLanguage::Chinese},
        {"en_US", UiLanguage::English}, {"en_GB", UiLanguage::English}, {"de_DE", UiLanguage::English},
        {"ja_JP", UiLanguage::English}, {"C", UiLanguage::English},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(notara::uiLanguageFor(QLocale(QLatin1String(c.locale))), c.language);
    }
}

// The Chinese texts stay exactly as written; the ones written in English
// read in Chinese there, and every text reads in English elsewhere.
TEST(Translations, EveryLanguageReadsItsOwnTexts)
{
    // The last text is the one written in English. It is the one that changes for Chinese, while
    // the others change for English.
    const QString asWritten[] = {QStringLiteral("文件"), QStringLiteral("高音+变调"), QStringLiteral("7秒"),
                                 QStringLiteral("显示唱名窗口"),
                                 QStringLiteral("Open MIDI Device failed, Please check configuration!")};
    const struct {
        UiLanguage language;
        QString texts[5];
    } cases[] = {
        {UiLanguage::Chinese,
         {QStringLiteral("文件"), QStringLiteral("高音+变调"), QStringLiteral("7秒"), QStringLiteral("显示唱名窗口"),
          QStringLiteral("打开MIDI设备失败，请检查配置！")}},
        {UiLanguage::English,
         {QStringLiteral("&File"), QStringLiteral("Treble with Accidentals"), QStringLiteral("7 seconds"),
          QStringLiteral("Show Note &Names"), QStringLiteral("Could not open the MIDI device. Please check its settings.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.language));
        // The translators come before the window because it takes its texts while it is being
        // built.
        const Translated translated(c.language);
        ASSERT_TRUE(translated.loaded);
        FakePlatform fake;
        MainWindow form(fake.platform);
        EXPECT_EQ(menuTitles(form).first(), c.texts[0]);
        EXPECT_EQ(itemText(form, "chapterTrebleAccidentals"), c.texts[1]);
        EXPECT_EQ(itemText(form, "speed7Seconds"), c.texts[2]);
        EXPECT_EQ(itemText(form, "namePanelAction"), c.texts[3]);
        EXPECT_EQ(notara::midi::MidiConnection::openFailedText(), c.texts[4]);
    }
    // The loop's translators are gone by now, so this window shows the source texts. A leftover
    // translator from the last round would show "&File" here.
    FakePlatform fake;
    MainWindow form(fake.platform);
    EXPECT_EQ(menuTitles(form).first(), asWritten[0]);
    EXPECT_EQ(itemText(form, "chapterTrebleAccidentals"), asWritten[1]);
    EXPECT_EQ(notara::midi::MidiConnection::openFailedText(), asWritten[4]);
}

// Alt and a letter open a menu in both languages (the English titles mark
// their letter, the Chinese ones are shown as written); the letter alone still
// plays its piano key.
TEST(Translations, AltAndALetterOpenAMenuWithoutPlayingAKey)
{
    for (const UiLanguage language : {UiLanguage::Chinese, UiLanguage::English}) {
        SCOPED_TRACE(int(language));
        const Translated translated(language);
        FakePlatform fake;
        // An output device gives the notes somewhere to go; the fake records what is sent to it.
        fake.midi.outputs = {"Synth"};
        MainWindow form(fake.platform);
        form.show();
        // Shortcuts and focus need an active window, so the test stops here if it does not become
        // one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        const struct {
            Qt::Key key;
            const char* menu;
        } keys[] = {{Qt::Key_F, "fileMenu"}, {Qt::Key_C, "chapterMenu"}, {Qt::Key_S, "speedMenu"},
                    {Qt::Key_V, "viewMenu"}, {Qt::Key_H, "helpMenu"}};
        for (const auto& k : keys) {
            SCOPED_TRACE(k.menu);
            auto* menu = form.findChild<QMenu*>(QLatin1String(k.menu));
            ASSERT_NE(menu, nullptr);
            // Cleared for each menu, so that the check below sees what this key press alone has
            // sent.
            fake.midi.sent.clear();
            // The key goes to the widget with the focus, as real typing would, and so passes the
            // piano keys' handling on its way.
            QTest::keyClick(QApplication::focusWidget(), k.key, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
            // At most the release that the open menu did not take stops the notes.
            EXPECT_TRUE(std::none_of(fake.midi.sent.begin(), fake.midi.sent.end(),
                                     [](const Bytes& bytes) { return !bytes.empty() && bytes[0] == 0x90; }));
            // Escape closes the menu, and a second one leaves the menu bar.
            QTest::keyClick(menu, Qt::Key_Escape);
            // The second Escape is sent only if the menu bar still has the focus.
            if (form.menuBar()->hasFocus())
                QTest::keyClick(form.menuBar(), Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000));
            // The next shortcut would be lost if it came before the window was active again.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        }
        // V plays note 41 by the default map.
        fake.midi.sent.clear();
        form.activateWindow();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // The focus must be back in the main window; a key sent to a leftover menu would not test
        // the piano.
        EXPECT_EQ(focus->window(), &form);
        QTest::keyClick(focus, Qt::Key_V);
        // The exact note-on message has to be among those sent; other messages around it are
        // allowed.
        EXPECT_NE(std::find(fake.midi.sent.begin(), fake.midi.sent.end(), Bytes{0x90, 41, 0x7F}), fake.midi.sent.end());
    }
}
