#pragma once

#include "drill/Chapter.h"
#include "drill/PracticeModes.h"

#include <QObject>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;

namespace notara::app {

// The menu bar's items. Chapter and speed items are radio groups whose
// items carry their chapter or seconds as data; the window connects the
// commands.
class MainMenus final : public QObject {
    Q_OBJECT
public:
    explicit MainMenus(QMenuBar* bar);

    QAction* startAction() const { return m_start; }
    QAction* stopAction() const { return m_stop; }
    QAction* exitAction() const { return m_exit; }
    QAction* keyNamesAction() const { return m_keyNames; }
    QAction* namePanelAction() const { return m_namePanel; }
    QAction* progressAction() const { return m_progress; }
    QAction* checkUpdateAction() const { return m_checkUpdate; }
    QAction* aboutAction() const { return m_about; }

    // While a run goes, only Stop is offered.
    void setRunning(bool running);
    // Marks the item of a chapter, or of a speed (the fallback's when no item
    // has it).
    void checkChapter(drill::Chapter chapter);
    void checkSpeed(int seconds);
    // The practice and the reading lines' choices.
    void checkPractice(drill::Practice practice);
    void checkLineLength(int notes);
    void checkLineKey(int fifths);   // NewKeyEachLine for a new key each line
    void checkReadAhead(int notes);

    // The key item's data for a new key each line.
    static constexpr int NewKeyEachLine = 99;

signals:
    void chapterChosen(drill::Chapter chapter);
    void speedChosen(int seconds);
    void practiceChosen(drill::Practice practice);
    void lineLengthChosen(int notes);
    void lineKeyChosen(int fifths);
    void readAheadChosen(int notes);

private:
    void createFileMenu(QMenuBar* bar);
    void createPracticeMenu(QMenuBar* bar);
    void createViewMenu(QMenuBar* bar);
    void createHelpMenu(QMenuBar* bar);
    void addMenuKey(QMenuBar* bar, QMenu* menu, Qt::Key key);

    QAction* m_start = nullptr;
    QAction* m_stop = nullptr;
    QAction* m_exit = nullptr;
    QAction* m_keyNames = nullptr;
    QAction* m_namePanel = nullptr;
    QAction* m_progress = nullptr;
    QAction* m_whereIsContraOctave = nullptr;
    QAction* m_checkUpdate = nullptr;
    QAction* m_about = nullptr;
    QActionGroup* m_chapters = nullptr;
    QActionGroup* m_speeds = nullptr;
    QMenu* m_speedMenu = nullptr;
    QActionGroup* m_practices = nullptr;
    QActionGroup* m_lineLengths = nullptr;
    QActionGroup* m_lineKeys = nullptr;
    QActionGroup* m_readAheads = nullptr;
};

} // namespace notara::app
