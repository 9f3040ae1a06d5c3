#include "app/MainMenus.h"

#include "progress/HistoryTypes.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace notara::app {

namespace {

struct RadioItem {
    const char* name;
    const char* caption;
    int tag;
    bool separatorBefore;
};

// Chapter items in menu order; a separator follows the first, the sixth and
// the twelfth.
constexpr RadioItem ChapterItems[] = {
    {"cap0", QT_TRANSLATE_NOOP("notara::app::MainMenus", "全部谱号"), 0, false},
    {"cap2", QT_TRANSLATE_NOOP("notara::app::MainMenus", "低音谱号练习"), 2, true},
    {"cap1", QT_TRANSLATE_NOOP("notara::app::MainMenus", "高音谱号练习"), 1, false},
    {"cap3", QT_TRANSLATE_NOOP("notara::app::MainMenus", "高音+低音"), 3, false},
    {"cap4", QT_TRANSLATE_NOOP("notara::app::MainMenus", "高音+变调"), 4, false},
    {"cap5", QT_TRANSLATE_NOOP("notara::app::MainMenus", "低音+变调"), 5, false},
    {"cap11", QT_TRANSLATE_NOOP("notara::app::MainMenus", "大字组练习"), 11, true},
    {"cap12", QT_TRANSLATE_NOOP("notara::app::MainMenus", "小字组练习"), 12, false},
    {"cap13", QT_TRANSLATE_NOOP("notara::app::MainMenus", "小字一组"), 13, false},
    {"cap14", QT_TRANSLATE_NOOP("notara::app::MainMenus", "小字二组"), 14, false},
    {"cap15", QT_TRANSLATE_NOOP("notara::app::MainMenus", "小字三组"), 15, false},
    {"cap16", QT_TRANSLATE_NOOP("notara::app::MainMenus", "小字四组"), 16, false},
    // Notara's own: notes drawn from the learner's history.
    {"capWeak", QT_TRANSLATE_NOOP("notara::app::MainMenus", "薄弱音符练习"), progress::WeakNotesChapter, true},
};

constexpr RadioItem SpeedItems[] = {
    {"speedn2", QT_TRANSLATE_NOOP("notara::app::MainMenus", "2秒"), 2, false},
    {"speedn3", QT_TRANSLATE_NOOP("notara::app::MainMenus", "3秒"), 3, false},
    {"speedn4", QT_TRANSLATE_NOOP("notara::app::MainMenus", "4秒"), 4, false},
    {"speedn5", QT_TRANSLATE_NOOP("notara::app::MainMenus", "5秒"), 5, false},
    {"speedn6", QT_TRANSLATE_NOOP("notara::app::MainMenus", "6秒"), 6, false},
    {"speedn7", QT_TRANSLATE_NOOP("notara::app::MainMenus", "7秒"), 7, false},
    {"speedn8", QT_TRANSLATE_NOOP("notara::app::MainMenus", "8秒"), 8, false},
    {"speedn9", QT_TRANSLATE_NOOP("notara::app::MainMenus", "9秒"), 9, false},
    {"speedn300", QT_TRANSLATE_NOOP("notara::app::MainMenus", "300秒"), 300, false},
};

QMenu* addMenu(QMenuBar* bar, const char* name, const QString& caption)
{
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

QAction* addCommand(QMenu* menu, const char* name, const QString& caption)
{
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

template <typename Items>
QActionGroup* addRadioGroup(QObject* owner, QMenu* menu, const Items& items, int checkedTag)
{
    auto* group = new QActionGroup(owner);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const RadioItem& item : items) {
        if (item.separatorBefore)
            menu->addSeparator();
        QAction* action = addCommand(menu, item.name, MainMenus::tr(item.caption));
        action->setData(item.tag);
        action->setCheckable(true);
        action->setChecked(item.tag == checkedTag);
        group->addAction(action);
    }
    return group;
}

void checkTag(QActionGroup* group, int tag, int fallbackTag)
{
    QAction* fallback = nullptr;
    for (QAction* item : group->actions()) {
        if (item->data().toInt() == tag) {
            item->setChecked(true);
            return;
        }
        if (item->data().toInt() == fallbackTag)
            fallback = item;
    }
    if (fallback)
        fallback->setChecked(true);
}

} // namespace

MainMenus::MainMenus(QMenuBar* bar)
    : QObject(bar)
{
    bar->setObjectName(QStringLiteral("mm1"));
    createFileMenu(bar);
    QMenu* chapters = addMenu(bar, "N14", tr("章节练习"));
    addMenuKey(bar, chapters, Qt::Key_C);
    m_chapters = addRadioGroup(this, chapters, ChapterItems, 0);
    QMenu* speeds = addMenu(bar, "N33", tr("速度设置"));
    addMenuKey(bar, speeds, Qt::Key_S);
    m_speeds = addRadioGroup(this, speeds, SpeedItems, 4);
    connect(m_chapters, &QActionGroup::triggered, this, [this](QAction* item) {
        item->setChecked(true);
        emit chapterChosen(item->data().toInt());
    });
    connect(m_speeds, &QActionGroup::triggered, this, [this](QAction* item) {
        item->setChecked(true);
        emit speedChosen(item->data().toInt());
    });
    createViewMenu(bar);
    createHelpMenu(bar);
}

void MainMenus::createFileMenu(QMenuBar* bar)
{
    QMenu* file = addMenu(bar, "N1", tr("文件"));
    addMenuKey(bar, file, Qt::Key_F);
    m_start = addCommand(file, "actStart", tr("开始练习"));
    m_stop = addCommand(file, "actStop", tr("停止练习"));
    file->addSeparator()->setObjectName(QStringLiteral("N12"));
    m_exit = addCommand(file, "actExit", tr("退出"));
}

void MainMenus::createViewMenu(QMenuBar* bar)
{
    QMenu* view = addMenu(bar, "N2", tr("视图"));
    addMenuKey(bar, view, Qt::Key_V);
    m_keyNames = addCommand(view, "actShowKeyNick", tr("显示键盘唱名"));
    m_keyNames->setCheckable(true);
    m_namePanel = addCommand(view, "actShowNick", tr("显示唱名窗口"));
    m_namePanel->setCheckable(true);
    m_namePanel->setChecked(true);
    view->addSeparator();
    m_progress = addCommand(view, "actProgress", tr("学习进度"));
}

void MainMenus::createHelpMenu(QMenuBar* bar)
{
    QMenu* help = addMenu(bar, "N7", tr("帮助"));
    addMenuKey(bar, help, Qt::Key_H);
    // The command behind this item has no handler, so the item stays greyed.
    m_whereIsGreatOctave = addCommand(help, "actHelpKey", tr("哪里是大字一组"));
    m_whereIsGreatOctave->setEnabled(false);
    help->addSeparator()->setObjectName(QStringLiteral("N16"));
    m_checkUpdate = addCommand(help, "N28", tr("检查更新"));
    m_about = addCommand(help, "actAbout", tr("关于"));
}

// A translated title marks its Alt letter itself (&File). The Chinese titles
// are shown as written, without one, so the same letter opens them through
// a shortcut: Alt and the letter in both languages, never the letter alone,
// which plays a piano key.
void MainMenus::addMenuKey(QMenuBar* bar, QMenu* menu, Qt::Key key)
{
    if (menu->title().contains(QLatin1Char('&')))
        return;
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | key), bar);
    shortcut->setObjectName(menu->objectName() + QLatin1String("Key"));
    connect(shortcut, &QShortcut::activated, bar, [bar, menu] { bar->setActiveAction(menu->menuAction()); });
}

void MainMenus::setRunning(bool running)
{
    m_start->setEnabled(!running);
    m_stop->setEnabled(running);
    m_exit->setEnabled(!running);
}

// A speed that no item offers keeps its value; "4秒" carries the mark.
void MainMenus::checkSpeed(int seconds) { checkTag(m_speeds, seconds, 4); }
void MainMenus::checkChapter(int chapter) { checkTag(m_chapters, chapter, 0); }

} // namespace notara::app
