// The menu bar: captions, tags, radio groups, toggles and the commands that
// the items show.
#include "app/MainWindow.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace notara::app {

namespace {

// Builds the window's menu bar, menu by menu, in a single call of createMenus. Plain commands are
// made one at a time and kept in window members, while the two sets of exclusive choices come from
// constant tables that one shared lambda turns into action groups. Every connected item runs its
// handler inside guarded. A table item also hands its own action to the handler, with the tag from
// the table stored as the action's data.
struct RadioItem {
    const char* name;
    const char* caption;
    int tag;
    bool separatorBefore;
};

// Chapter items in menu order; a separator follows the first and the sixth.
constexpr RadioItem ChapterItems[] = {
    {"cap0", "全部谱号", 0, false},
    {"cap2", "低音谱号练习", 2, true},
    {"cap1", "高音谱号练习", 1, false},
    {"cap3", "高音+低音", 3, false},
    {"cap4", "高音+变调", 4, false},
    {"cap5", "低音+变调", 5, false},
    {"cap11", "大字组练习", 11, true},
    {"cap12", "小字组练习", 12, false},
    {"cap13", "小字一组", 13, false},
    {"cap14", "小字二组", 14, false},
    {"cap15", "小字三组", 15, false},
    {"cap16", "小字四组", 16, false},
};

constexpr RadioItem SpeedItems[] = {
    {"speedn2", "2秒", 2, false},   {"speedn3", "3秒", 3, false}, {"speedn4", "4秒", 4, false},
    {"speedn5", "5秒", 5, false},   {"speedn6", "6秒", 6, false}, {"speedn7", "7秒", 7, false},
    {"speedn8", "8秒", 8, false},   {"speedn9", "9秒", 9, false}, {"speedn300", "300秒", 300, false},
};

// The menu and the action that stands for it in the bar get the same object name, so a lookup by
// name has to give the type as well.
QMenu* addMenu(QMenuBar* bar, const char* name, const char* caption)
{
    // Captions hold Chinese text and need UTF-8 decoding; the object names are plain ASCII, so
    // Latin-1 is enough for them.
    QMenu* menu = bar->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

QAction* addCommand(QMenu* menu, const char* name, const char* caption)
{
    QAction* action = menu->addAction(QString::fromUtf8(caption));
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

void MainWindow::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mm1"));

    QMenu* file = addMenu(bar, "N1", "文件");
    actStart = addCommand(file, "actStart", "开始练习");
    actStop = addCommand(file, "actStop", "停止练习");
    connect(actStart, &QAction::triggered, this, [this] { guarded([&] { actStartExecute(); }); });
    connect(actStop, &QAction::triggered, this, [this] { guarded([&] { actStopExecute(); }); });
    file->addSeparator()->setObjectName(QStringLiteral("N12"));
    actExit = addCommand(file, "actExit", "退出");
    connect(actExit, &QAction::triggered, this, [this] { guarded([&] { actExitExecute(); }); });

    // Fills a menu from a table and ties its items into one exclusive group. The item whose tag
    // equals checkedTag starts checked, so checkedTag must occur in the table or the group starts
    // with no choice.
    auto addRadioGroup = [this](QMenu* menu, const auto& items, int checkedTag,
                                void (MainWindow::*handler)(QObject*)) {
        auto* group = new QActionGroup(this);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        for (const RadioItem& item : items) {
            if (item.separatorBefore)
                menu->addSeparator();
            QAction* action = addCommand(menu, item.name, item.caption);
            action->setData(item.tag);
            action->setCheckable(true);
            // setChecked does not emit triggered, so marking the starting item runs no handler.
            // With checkedTag 4 the speed table checks speedn4 and leaves the other items clear.
            action->setChecked(item.tag == checkedTag);
            group->addAction(action);
            // action and handler are captured by value because both are locals that are gone by
            // the time the item is chosen.
            connect(action, &QAction::triggered, this,
                    [this, action, handler] { guarded([&] { (this->*handler)(action); }); });
        }
        return group;
    };
    QMenu* chapters = addMenu(bar, "N14", "章节练习");
    m_chapterGroup = addRadioGroup(chapters, ChapterItems, 0, &MainWindow::actSelectCapExecute);
    QMenu* speeds = addMenu(bar, "N33", "速度设置");
    m_speedGroup = addRadioGroup(speeds, SpeedItems, 4, &MainWindow::actSetSpeedExecute);

    QMenu* view = addMenu(bar, "N2", "视图");
    actShowKeyNick = addCommand(view, "actShowKeyNick", "显示键盘唱名");
    // Starts unchecked, in step with keyNamesShown, which BuildKeys sets to false. The handler
    // flips that flag instead of reading the check mark, so a different starting state here would
    // leave the two opposite.
    actShowKeyNick->setCheckable(true);
    connect(actShowKeyNick, &QAction::triggered, this, [this] { guarded([&] { actShowKeyNickExecute(); }); });
    actShowNick = addCommand(view, "actShowNick", "显示唱名窗口");
    actShowNick->setCheckable(true);
    actShowNick->setChecked(true);
    connect(actShowNick, &QAction::triggered, this, [this] { guarded([&] { actShowNickExecute(); }); });

    QMenu* help = addMenu(bar, "N7", "帮助");
    // The command behind this item has no handler, so the item stays greyed.
    actHelpKey = addCommand(help, "actHelpKey", "哪里是大字一组");
    actHelpKey->setEnabled(false);
    help->addSeparator()->setObjectName(QStringLiteral("N16"));
    N28 = addCommand(help, "N28", "检查更新");
    connect(N28, &QAction::triggered, this, [this] { guarded([&] { N28Click(); }); });
    actAbout = addCommand(help, "actAbout", "关于");
    connect(actAbout, &QAction::triggered, this, [this] { guarded([&] { actAboutExecute(); }); });
}

} // namespace notara::app
