/*
 * Builds the menu bar and turns the user's picks into typed signals. Radio items carry a tag as
 * their action data; when one is picked, the handler of its group reads the tag back and emits it,
 * so picking the 5-second item emits speedChosen(5). The check methods go the other way and move
 * the mark to match a given value. They use QAction::setChecked, which does not raise triggered,
 * so restoring a setting emits no chosen signal and cannot loop back. The kind of practice also
 * decides whether the speed menu is enabled, whichever way it was set.
 */
#include "app/MainMenus.h"

#include "drill/LinePanel.h"
#include "drill/ReadingLine.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace notara::app {

namespace {

using drill::Chapter;

struct RadioItem {
    const char* name;
    // Source text in UTF-8, translated only when the action is made, because a constexpr table is
    // filled before any translator can be installed.
    const char* caption;
    // The value stored in the action, compared by checkTag and passed on by the chosen signals. It
    // must be unique within its table, since checkTag stops at the first match; the position in
    // the table carries no meaning.
    int tag;
    bool separatorBefore;
};

struct ChapterItem {
    const char* name;
    const char* caption;
    Chapter chapter;
    bool separatorBefore;
};

// Chapter items in menu order; a separator follows the first, the sixth and
// the twelfth.
constexpr ChapterItem ChapterItems[] = {
    {"chapterAllClefs", QT_TRANSLATE_NOOP("notara::app::MainMenus", "全部谱号"), drill::Chapter::AllNotes, false},
    {"chapterBassClef", QT_TRANSLATE_NOOP("notara::app::MainMenus", "低音谱号练习"), drill::Chapter::BassNaturals, true},
    {"chapterTrebleClef", QT_TRANSLATE_NOOP("notara::app::MainMenus", "高音谱号练习"), drill::Chapter::TrebleNaturals, false},
    {"chapterTrebleAndBass", QT_TRANSLATE_NOOP("notara::app::MainMenus", "高音+低音"), drill::Chapter::BothNaturals, false},
    {"chapterTrebleAccidentals", QT_TRANSLATE_NOOP("notara::app::MainMenus", "高音+变调"), drill::Chapter::TrebleWithAccidentals, false},
    {"chapterBassAccidentals", QT_TRANSLATE_NOOP("notara::app::MainMenus", "低音+变调"), drill::Chapter::BassWithAccidentals, false},
    {"chapterGreatOctave", QT_TRANSLATE_NOOP("notara::app::MainMenus", "大字组练习"), drill::Chapter::GreatOctave, true},
    {"chapterSmallOctave", QT_TRANSLATE_NOOP("notara::app::MainMenus", "小字组练习"), drill::Chapter::SmallOctave, false},
    {"chapterOneLineOctave", QT_TRANSLATE_NOOP("notara::app::MainMenus", "小字一组"), drill::Chapter::OneLineOctave, false},
    {"chapterTwoLineOctave", QT_TRANSLATE_NOOP("notara::app::MainMenus", "小字二组"), drill::Chapter::TwoLineOctave, false},
    {"chapterThreeLineOctave", QT_TRANSLATE_NOOP("notara::app::MainMenus", "小字三组"), drill::Chapter::ThreeLineOctave, false},
    {"chapterFourLineOctave", QT_TRANSLATE_NOOP("notara::app::MainMenus", "小字四组"), drill::Chapter::FourLineOctave, false},
    // Notara's own: notes drawn from the learner's history.
    {"chapterWeakNotes", QT_TRANSLATE_NOOP("notara::app::MainMenus", "薄弱音符练习"), drill::Chapter::WeakNotes, true},
};

constexpr RadioItem SpeedItems[] = {
    {"speed2Seconds", QT_TRANSLATE_NOOP("notara::app::MainMenus", "2秒"), 2, false},
    {"speed3Seconds", QT_TRANSLATE_NOOP("notara::app::MainMenus", "3秒"), 3, false},
    {"speed4Seconds", QT_TRANSLATE_NOOP("notara::app::MainMenus", "4秒"), 4, false},
    {"speed5Seconds", QT_TRANSLATE_NOOP("notara::app::MainMenus", "5秒"), 5, false},
    {"speed6Seconds", QT_TRANSLATE_NOOP("notara::app::MainMenus", "6秒"), 6, false},
    {"speed7Seconds", QT_TRANSLATE_NOOP("notara::app::MainMenus", "7秒"), 7, false},
    {"speed8Seconds", QT_TRANSLATE_NOOP("notara::app::MainMenus", "8秒"), 8, false},
    {"speed9Seconds", QT_TRANSLATE_NOOP("notara::app::MainMenus", "9秒"), 9, false},
    {"speed300Seconds", QT_TRANSLATE_NOOP("notara::app::MainMenus", "300秒"), 300, false},
};

// Notara's own: reading lines of notes, and the one-minute test.
constexpr RadioItem PracticeItems[] = {
    {"practiceSingleNotes", QT_TRANSLATE_NOOP("notara::app::MainMenus", "单音练习"), 0, false},
    {"practiceReadingLines", QT_TRANSLATE_NOOP("notara::app::MainMenus", "读谱行"), 1, false},
    {"practiceMinuteTest", QT_TRANSLATE_NOOP("notara::app::MainMenus", "一分钟测试"), 2, false},
};

// DefaultLineLength has to be one of these tags: it is both the starting mark and the fallback of
// checkLineLength.
constexpr RadioItem LineLengthItems[] = {
    {"lineLength4", QT_TRANSLATE_NOOP("notara::app::MainMenus", "4个音符"), 4, false},
    {"lineLength8", QT_TRANSLATE_NOOP("notara::app::MainMenus", "8个音符"), 8, false},
    {"lineLength12", QT_TRANSLATE_NOOP("notara::app::MainMenus", "12个音符"), 12, false},
};

constexpr RadioItem ReadAheadItems[] = {
    {"readAheadOff", QT_TRANSLATE_NOOP("notara::app::MainMenus", "不提前读"), 0, false},
    {"readAhead1", QT_TRANSLATE_NOOP("notara::app::MainMenus", "提前读1个音符"), 1, false},
    {"readAhead2", QT_TRANSLATE_NOOP("notara::app::MainMenus", "提前读2个音符"), 2, false},
    {"readAhead3", QT_TRANSLATE_NOOP("notara::app::MainMenus", "提前读3个音符"), 3, false},
};

QMenu* addMenu(QMenuBar* bar, const char* name, const QString& caption)
{
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    // The bar shows a menu through its action, so both carry the name and either can be looked up
    // by it.
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

QAction* addCommand(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

QActionGroup* newRadioGroup(QObject* owner)
{
    auto* group = new QActionGroup(owner);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    return group;
}

QAction* addRadioAction(QActionGroup* group, QMenu* menu, const char* name, const char* caption, bool separatorBefore)
{
    if (separatorBefore)
        menu->addSeparator();
    QAction* action = addCommand(menu, name, MainMenus::tr(caption));
    action->setCheckable(true);
    group->addAction(action);
    return action;
}

QActionGroup* addChapterGroup(QObject* owner, QMenu* menu, drill::Chapter checked)
{
    QActionGroup* group = newRadioGroup(owner);
    for (const ChapterItem& item : ChapterItems) {
        QAction* action = addRadioAction(group, menu, item.name, item.caption, item.separatorBefore);
        action->setData(QVariant::fromValue(item.chapter));
        action->setChecked(item.chapter == checked);
    }
    return group;
}

// N is deduced from the array, so a table can gain rows without a count to update. If checkedTag
// matches no row, the group starts with no mark at all.
template <std::size_t N>
QActionGroup* addTagGroup(QObject* owner, QMenu* menu, const RadioItem (&items)[N], int checkedTag)
{
    QActionGroup* group = newRadioGroup(owner);
    for (const RadioItem& item : items) {
        QAction* action = addRadioAction(group, menu, item.name, item.caption, item.separatorBefore);
        action->setData(item.tag);
        action->setChecked(item.tag == checkedTag);
    }
    return group;
}

// The sharp keys up the circle of fifths, then the flat keys down it, then
// the choice of a new key each line.
QActionGroup* addKeyGroup(QObject* owner, QMenu* menu)
{
    QActionGroup* group = newRadioGroup(owner);
    // Names and captions are computed from fifths instead of read from a table, so addRadioAction
    // is not used: 2 gives lineKey2, -3 gives lineKey-3.
    auto add = [&](int fifths, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(fifths == MainMenus::NewKeyEachLine ? QStringLiteral("lineKeyEach")
                                                                   : QStringLiteral("lineKey%1").arg(fifths));
        action->setCheckable(true);
        action->setData(fifths);
        action->setChecked(fifths == 0);
        group->addAction(action);
    };
    // Zero belongs to this loop alone; the flat loop starts at -1, so no key appears twice.
    for (int fifths = 0; fifths <= KeySignature::MostFifths; ++fifths)
        add(fifths, drill::LinePanel::keyName(KeySignature(fifths)));
    menu->addSeparator();
    for (int fifths = -1; fifths >= -KeySignature::MostFifths; --fifths)
        add(fifths, drill::LinePanel::keyName(KeySignature(fifths)));
    menu->addSeparator();
    // NewKeyEachLine travels as a tag beside the real fifths, so it must lie outside -MostFifths
    // to MostFifths, or checkTag would stop at a key first.
    add(MainMenus::NewKeyEachLine, MainMenus::tr("每行换调"));
    return group;
}

QActionGroup* addSpeedGroup(QObject* owner, QMenu* menu, int checkedSeconds)
{
    QActionGroup* group = newRadioGroup(owner);
    for (const RadioItem& item : SpeedItems) {
        QAction* action = addRadioAction(group, menu, item.name, item.caption, item.separatorBefore);
        action->setData(item.tag);
        action->setChecked(item.tag == checkedSeconds);
    }
    return group;
}

// Marks the item that carries tag, or the one with fallbackTag if none does; with neither present
// the marks stay as they are. checkSpeed(10), for instance, finds no 10 among the speeds and marks
// 4. Data is compared, not captions, so the language makes no difference.
void checkTag(QActionGroup* group, const QVariant& tag, const QVariant& fallbackTag)
{
    QAction* fallback = nullptr;
    for (QAction* item : group->actions()) {
        if (item->data() == tag) {
            item->setChecked(true);
            return;
        }
        if (item->data() == fallbackTag)
            fallback = item;
    }
    if (fallback)
        fallback->setChecked(true);
}

} // namespace

// The order of the calls is the order of the menus on the bar: file, chapters, speed, view,
// practice, help. m_speedMenu has to be set before a practice can be picked or checked, as both
// enable or disable that menu.
MainMenus::MainMenus(QMenuBar* bar)
    : QObject(bar)
{
    bar->setObjectName(QStringLiteral("menuBar"));
    createFileMenu(bar);
    QMenu* chapters = addMenu(bar, "chapterMenu", tr("章节练习"));
    addMenuKey(bar, chapters, Qt::Key_C);
    m_chapters = addChapterGroup(this, chapters, drill::Chapter::AllNotes);
    QMenu* speeds = addMenu(bar, "speedMenu", tr("速度设置"));
    m_speedMenu = speeds;
    addMenuKey(bar, speeds, Qt::Key_S);
    // 4 seconds is also the fallback in checkSpeed, so an unknown speed shows the same mark as a
    // fresh start.
    m_speeds = addSpeedGroup(this, speeds, 4);
    // triggered comes from the user's pick, not from setChecked, so setting the initial marks
    // announces nothing. Picking the item already marked emits the signal again, so receivers must
    // accept a repeated value.
    connect(m_chapters, &QActionGroup::triggered, this, [this](QAction* item) {
        item->setChecked(true);
        emit chapterChosen(item->data().value<drill::Chapter>());
    });
    connect(m_speeds, &QActionGroup::triggered, this, [this](QAction* item) {
        item->setChecked(true);
        emit speedChosen(item->data().toInt());
    });
    createViewMenu(bar);
    // After the menus the single-note drill has always had, where they stand.
    createPracticeMenu(bar);
    createHelpMenu(bar);
}

void MainMenus::createFileMenu(QMenuBar* bar)
{
    QMenu* file = addMenu(bar, "fileMenu", tr("文件"));
    addMenuKey(bar, file, Qt::Key_F);
    // Kept as members because setRunning switches them; until its first call, start, stop and exit
    // are all enabled.
    m_start = addCommand(file, "startAction", tr("开始练习"));
    m_stop = addCommand(file, "stopAction", tr("停止练习"));
    file->addSeparator()->setObjectName(QStringLiteral("fileSeparator"));
    m_exit = addCommand(file, "exitAction", tr("退出"));
}

void MainMenus::createPracticeMenu(QMenuBar* bar)
{
    QMenu* practice = addMenu(bar, "practiceMenu", tr("练习方式"));
    addMenuKey(bar, practice, Qt::Key_P);
    m_practices = addTagGroup(this, practice, PracticeItems, 0);
    practice->addSeparator();
    auto addSubmenu = [practice](const char* name, const QString& caption) {
        QMenu* menu = practice->addMenu(caption);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        return menu;
    };
    QMenu* lengths = addSubmenu("lineLengthMenu", tr("每行音符数"));
    m_lineLengths = addTagGroup(this, lengths, LineLengthItems, drill::DefaultLineLength);
    QMenu* keys = addSubmenu("lineKeyMenu", tr("调号"));
    m_lineKeys = addKeyGroup(this, keys);
    QMenu* readAhead = addSubmenu("readAheadMenu", tr("提前读谱"));
    m_readAheads = addTagGroup(this, readAhead, ReadAheadItems, 0);

    // The signal is passed as a member pointer and called on this, so one handler serves the three
    // groups whose signals take a plain int; picking 8 notes calls lineLengthChosen(8).
    auto relay = [this](QActionGroup* group, auto signal) {
        connect(group, &QActionGroup::triggered, this, [this, signal](QAction* item) {
            item->setChecked(true);
            (this->*signal)(item->data().toInt());
        });
    };
    // Not relayed, since the code has to become a Practice and the speed menu must follow: only
    // single notes leave it enabled. The menu is updated before the signal, so receivers find it
    // in its new state.
    connect(m_practices, &QActionGroup::triggered, this, [this](QAction* item) {
        item->setChecked(true);
        const drill::Practice chosen = drill::practiceFromCode(item->data().toInt());
        m_speedMenu->setEnabled(chosen == drill::Practice::SingleNotes);
        emit practiceChosen(chosen);
    });
    relay(m_lineLengths, &MainMenus::lineLengthChosen);
    relay(m_lineKeys, &MainMenus::lineKeyChosen);
    relay(m_readAheads, &MainMenus::readAheadChosen);
}

void MainMenus::createViewMenu(QMenuBar* bar)
{
    QMenu* view = addMenu(bar, "viewMenu", tr("视图"));
    addMenuKey(bar, view, Qt::Key_V);
    m_keyNames = addCommand(view, "keyNamesAction", tr("显示键盘唱名"));
    m_keyNames->setCheckable(true);
    m_namePanel = addCommand(view, "namePanelAction", tr("显示唱名窗口"));
    m_namePanel->setCheckable(true);
    m_namePanel->setChecked(true);
    view->addSeparator();
    m_progress = addCommand(view, "progressAction", tr("学习进度"));
}

void MainMenus::createHelpMenu(QMenuBar* bar)
{
    QMenu* help = addMenu(bar, "helpMenu", tr("帮助"));
    addMenuKey(bar, help, Qt::Key_H);
    // Nothing answers this item, so it stays greyed.
    m_whereIsContraOctave = addCommand(help, "contraOctaveAction", tr("哪里是大字一组"));
    m_whereIsContraOctave->setEnabled(false);
    help->addSeparator()->setObjectName(QStringLiteral("helpSeparator"));
    m_checkUpdate = addCommand(help, "checkUpdatesAction", tr("检查更新"));
    m_about = addCommand(help, "aboutAction", tr("关于"));
}

// A translated title marks its Alt letter itself (&File). The Chinese titles
// are shown as written, without one, so the same letter opens them through
// a shortcut: Alt and the letter in both languages, never the letter alone,
// which plays a piano key.
void MainMenus::addMenuKey(QMenuBar* bar, QMenu* menu, Qt::Key key)
{
    // With both a marked title and a shortcut, Qt would find two claims on the same Alt key and
    // treat it as ambiguous, opening nothing.
    if (menu->title().contains(QLatin1Char('&')))
        return;
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | key), bar);
    // Relies on addMenu having named the menu: chapterMenu gives chapterMenuKey.
    shortcut->setObjectName(menu->objectName() + QLatin1String("Key"));
    // The menu is a child of the bar, which is also the connection's context, so the captured
    // pointers stay valid as long as the handler can run.
    connect(shortcut, &QShortcut::activated, bar, [bar, menu] { bar->setActiveAction(menu->menuAction()); });
}

// Start and exit are enabled only while nothing runs, stop only while something does. The kinds of
// practice are locked during a run, but the chapter, speed, line length, key and read-ahead items
// are left as they were.
void MainMenus::setRunning(bool running)
{
    m_start->setEnabled(!running);
    m_stop->setEnabled(running);
    m_exit->setEnabled(!running);
    for (QAction* item : m_practices->actions())
        item->setEnabled(!running);
}

// A speed that no item offers keeps its value; "4秒" carries the mark.
void MainMenus::checkSpeed(int seconds) { checkTag(m_speeds, seconds, 4); }
void MainMenus::checkPractice(drill::Practice practice)
{
    checkTag(m_practices, drill::practiceCode(practice), 0);
    // checkTag raises no triggered signal, so the handler that adjusts the speed menu after a pick
    // does not run, and the same rule is applied here.
    m_speedMenu->setEnabled(practice == drill::Practice::SingleNotes);
}
void MainMenus::checkLineLength(int notes) { checkTag(m_lineLengths, notes, drill::DefaultLineLength); }
void MainMenus::checkLineKey(int fifths) { checkTag(m_lineKeys, fifths, 0); }
void MainMenus::checkReadAhead(int notes) { checkTag(m_readAheads, notes, 0); }
void MainMenus::checkChapter(drill::Chapter chapter)
{
    checkTag(m_chapters, QVariant::fromValue(chapter), QVariant::fromValue(drill::Chapter::AllNotes));
}

} // namespace notara::app
