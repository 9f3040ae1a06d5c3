/*
 * Builds the practice window, joins its parts and sees them through start-up and shut-down. Key
 * presses travel from the piano to the practice modes, which judge them, while timers and menu
 * commands reach the same objects through connections made here. Commands and timer handlers
 * mostly run inside runReporting, so a reported error ends in showError. Construction depends on
 * order: subsystems are made, then connected, then started, because start-up already calls into
 * them. Window height is shared state, set while placing the window and later changed at the key
 * name strip's request.
 */
#include "app/MainWindow.h"

#include "app/ApplicationTitle.h"
#include "app/Dialogs.h"
#include "app/HelpActions.h"
#include "app/MainMenus.h"
#include "app/Settings.h"
#include "core/Fonts.h"
#include "core/Resources.h"
#include "core/StartupTrace.h"
#include "drill/LinePanel.h"
#include "drill/LineRun.h"
#include "drill/NoteNamePanel.h"
#include "drill/PracticeModes.h"
#include "widgets/PictureBox.h"
#include "drill/PracticePanel.h"
#include "drill/PracticeTimers.h"
#include "drill/RandomSource.h"
#include "keyboard/ComputerKeyboard.h"
#include "keyboard/KeyNameSlide.h"
#include "keyboard/KeyboardLayout.h"
#include "keyboard/PianoKeyboard.h"
#include "widgets/PictureButton.h"
#include "midi/MidiBackend.h"
#include "midi/MidiDevices.h"
#include "midi/UsbHotPlug.h"
#include "progress/HistoryRecorder.h"
#include "progress/LineRecorder.h"
#include "progress/ProgressWindow.h"
#include "progress/RunRecorder.h"

#include <QAction>
#include <QElapsedTimer>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>

namespace notara::app {

namespace {

// The height centres the window vertically and serves until the skin is loaded; placeWindow then
// replaces it with one worked out from the skin's sizes.
constexpr int StartWidth = 1152;
constexpr int StartHeight = 554;
constexpr int ClassOneWidth = 1024;
// The class-2 window fills an 800-pixel screen; the keyboard is 792 wide.
constexpr int ClassTwoWidth = 800;
// On an 800-pixel screen the picture slots and their buttons move left by
// this much, so the open name slot stays clear of the score column.
constexpr int ClassTwoShift = 216;

} // namespace

// Dereferences the platform's midi, random, dialogs and links members without a test, so they must
// be set before a window is made. The client widget has to exist before createSubsystems, which
// parents the pictures and panels to it.
MainWindow::MainWindow(const Platform& platform, QWidget* parent)
    : QMainWindow(parent)
    , m_platform(platform)
{
    setObjectName(QStringLiteral("mainWindow"));
    // A fixed frame with the system menu and the close box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFont(windowFont());
    setWindowIcon(QIcon(QPixmap::fromImage(uiPicture(QStringLiteral("APPICON")))));

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);

    createSubsystems();
    startupMark("subsystems made");
    connectCommands();
    // The filter sits on the application, so the computer keyboard sees key events whichever
    // widget has the focus.
    qApp->installEventFilter(m_computerKeys);
    startUp();
    // Space or Enter at once starts a run, the window's main action.
    m_panel->startButton()->setFocus(Qt::OtherFocusReason);
}

// Shut-down runs in the destructor's body because everything it uses still exists there. The run
// and the lines are destroyed next as members, and the child objects after them by the base class.
MainWindow::~MainWindow()
{
    shutDown();
}

// The order follows the constructor arguments: the piano needs the MIDI output port, the panel
// needs the piano, the run needs timers and panel, and the modes need both kinds of run with their
// panels. Moving a line up can dereference a pointer that is still null.
void MainWindow::createSubsystems()
{
    // Made first, so the pictures and buttons stand in front of it.
    m_background = new widgets::PictureBox(m_client);
    m_background->setObjectName(QStringLiteral("background"));
    m_background->setGeometry(0, 0, 1153, 329);
    m_background->setPicture(uiPicture(QStringLiteral("BACKGROUND")));

    m_midi = new midi::MidiDevices(*m_platform.midi, m_report, this);
    m_piano = new keyboard::PianoKeyboard(m_midi->outputPort(), m_report, this);
    m_keyNames = new keyboard::KeyNameSlide(this);
    // MIDI and piano refer to each other. The piano takes the output port when it is made, so the
    // opposite link can only be set afterwards.
    m_midi->setKeyTarget(*m_piano);
    m_panel = new drill::PracticePanel(m_client, *m_piano, this);
    m_menus = new MainMenus(menuBar());
    m_timers = new drill::PracticeTimers(this);
    m_run = std::make_unique<drill::PracticeRun>(*m_platform.random, *m_timers, *m_panel);
    // The lambda keeps its own copy of the started clock, so the line run can go on reading
    // milliseconds since this point after the local variable is gone.
    QElapsedTimer clock;
    clock.start();
    m_lines = std::make_unique<drill::LineRun>(*m_platform.random, [clock] { return clock.elapsed(); });
    m_linePanel = new drill::LinePanel(*m_lines, m_client);
    m_modes = new drill::PracticeModes(*m_run, *m_lines, *m_panel, *m_linePanel, this);
    // Set only now because the callback goes through m_modes, which itself needed the line run to
    // be made.
    m_lines->setOnChange([this] { m_modes->onLinesChanged(); });
    m_computerKeys = new keyboard::ComputerKeyboard(this, *m_piano, m_report, this);
    m_hotPlug = new midi::UsbHotPlug(m_platform.usb, *m_midi, m_report, this);
    m_help = new HelpActions(*m_platform.dialogs, *m_platform.links, m_report, this);
    // Without a history path both recorders stay null and neither run gets an observer. Other code
    // must therefore test m_recorder before using it.
    if (!m_platform.historyPath.isEmpty()) {
        m_recorder = new progress::RunRecorder(m_platform.historyPath, *m_run, this);
        m_run->setObserver(m_recorder);
        m_run->setTargetPicker(
            [this](drill::Chapter chapter, drill::RandomSource& random) { return m_recorder->pickTarget(chapter, random); });
        // Takes the history object owned by the run recorder, so single notes and lines are
        // recorded in one history.
        m_lineRecorder = new progress::LineRecorder(m_recorder->history(), this);
        m_lines->setObserver(m_lineRecorder);
        // The weights are worked out when the line run asks for them, not once here, so later
        // results can count.
        m_lines->setWeightSource([this] { return std::optional(m_recorder->weakNoteWeights()); });
    }
}

// Must run after createSubsystems, since it dereferences the objects made there, and before
// startUp, so that signals sent during start-up are already received.
void MainWindow::connectCommands()
{
    // Both helpers copy the handler into the connection, because the lambda passed in is gone when
    // this method returns. Using this as the context object ends the connection with the window.
    auto onTimeout = [this](QTimer* timer, auto handler) {
        connect(timer, &QTimer::timeout, this, [this, handler] { runReporting(m_report, handler); });
    };
    auto onTrigger = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this, [this, handler] { runReporting(m_report, handler); });
    };

    // The run and what it shows.
    onTimeout(m_timers->answerTimer(), [this] { m_run->onAnswerTimeout(); });
    onTimeout(m_timers->advanceTimer(), [this] { m_run->onAdvance(); });
    onTimeout(m_panel->namePanel().slideTimer(), [this] { m_panel->namePanel().onSlideTick(); });
    connect(m_panel->startButton(), &widgets::PictureButton::clicked, this,
            [this] { runReporting(m_report, [&] { m_modes->toggle(); }); });
    onTimeout(m_modes->testTickTimer(), [this] { m_modes->onTestTick(); });
    onTimeout(m_modes->testEndTimer(), [this] { m_modes->onTestEnd(); });
    connect(m_panel->namePanelButton(), &widgets::PictureButton::clicked, this,
            [this] { runReporting(m_report, [&] { m_panel->namePanel().toggle(); }); });
    // The menus follow the panel's signal and not the command used, so the start button and the
    // menu items need no menu updates of their own.
    connect(m_panel, &drill::PracticePanel::runningChanged, this, &MainWindow::setRunning);
    connect(m_panel->staffSlot(), &widgets::PictureBox::clicked, this,
            [this] { runReporting(m_report, [&] { m_help->openShopFront(); }); });
    connect(m_panel->nameSlot(), &widgets::PictureBox::clicked, this,
            [this] { runReporting(m_report, [&] { m_help->openShopItem(); }); });

    // The keys.
    m_piano->setJudge([this](int note, AnswerInput input) { m_modes->judge(note, input); });
    // Releases the computer keyboard is still holding back go out before the next press is
    // handled, which keeps the two in order.
    m_piano->setBeforePress([this] { m_computerKeys->sendPendingReleases(); });
    onTimeout(m_keyNames->timer(), [this] { m_keyNames->onTick(); });
    connect(m_keyNames, &keyboard::KeyNameSlide::heightRequested, this, &MainWindow::setWindowHeight);

    // MIDI.
    connect(m_midi, &midi::MidiDevices::statusChanged, m_panel->statusLine(), &QLabel::setText);
    connect(m_midi, &midi::MidiDevices::openFailed, this, [this] {
        m_platform.dialogs->show(this, applicationTitle(), midi::MidiConnection::openFailedText(), DialogIcon::None);
    });
    // The hot-plug watcher counts as busy from the moment the delayed connection is arranged until
    // the first paint or the timer starts it.
    m_hotPlug->setBusy([this] { return m_midiConnectPending; });
    m_run->setOnReset([this] { m_midi->clearHeldNotes(); });

    // The menus.
    onTrigger(m_menus->startAction(), [this] { m_modes->start(); });
    onTrigger(m_menus->stopAction(), [this] { m_modes->stop(); });
    onTrigger(m_menus->exitAction(), [this] { close(); });
    onTrigger(m_menus->keyNamesAction(), [this] { m_keyNames->toggle(); });
    onTrigger(m_menus->namePanelAction(), [this] { m_panel->namePanel().toggle(); });
    onTrigger(m_menus->checkUpdateAction(), [this] { m_help->checkForUpdates(); });
    onTrigger(m_menus->aboutAction(), [this] { m_help->showAbout(); });
    onTrigger(m_menus->progressAction(), [this] { showProgress(); });
    // One test covers both recorders, as they are made together. Both write to the same summary
    // line, so the latest summary replaces the one before.
    if (m_recorder) {
        connect(m_recorder, &progress::RunRecorder::summaryChanged, this,
                [this](const QString& text) { m_panel->showRunSummary(text); });
        connect(m_lineRecorder, &progress::LineRecorder::summaryChanged, this,
                [this](const QString& text) { m_panel->showRunSummary(text); });
    }
    // Both runs get the chapter, whichever practice is chosen, so changing the practice later
    // keeps it. The speed below goes to the single-note run alone.
    connect(m_menus, &MainMenus::chapterChosen, this, [this](drill::Chapter chapter) {
        m_run->setChapter(chapter);
        m_lines->setChapter(chapter);
        m_linePanel->refresh();
    });
    connect(m_menus, &MainMenus::speedChosen, this, [this](int seconds) { m_run->setSpeed(seconds); });
    connectLineChoices();
}

void MainWindow::connectLineChoices()
{
    connect(m_menus, &MainMenus::practiceChosen, this, [this](drill::Practice practice) {
        runReporting(m_report, [&] { m_modes->setPractice(practice); });
    });
    connect(m_modes, &drill::PracticeModes::practiceChanged, this, [this](drill::Practice practice) {
        // The name panel belongs to the single note's pictures.
        m_menus->namePanelAction()->setEnabled(practice == drill::Practice::SingleNotes);
        // Zero sets no left limit. For lines the summary starts past the line panel: a panel at x
        // 20 and 500 wide has right() 519, which gives 529.
        m_panel->keepSummaryRightOf(practice == drill::Practice::SingleNotes ? 0 : m_linePanel->geometry().right() + 10);
    });
    // Stores the new value before the refresh, so the panel draws with it. It fits signals that
    // carry one int.
    auto lineChoice = [this](auto signal, auto apply) {
        connect(m_menus, signal, this, [this, apply](int value) {
            apply(value);
            m_linePanel->refresh();
        });
    };
    lineChoice(&MainMenus::lineLengthChosen, [this](int notes) { m_lines->setLength(notes); });
    lineChoice(&MainMenus::readAheadChosen, [this](int notes) { m_lines->setReadAhead(notes); });
    // The menu's 99 is no real key and must not reach KeySignature; it becomes an empty optional,
    // meaning a new key each line. A value of 2 becomes KeySignature(2).
    lineChoice(&MainMenus::lineKeyChosen, [this](int fifths) {
        m_lines->setKey(fifths == MainMenus::NewKeyEachLine ? std::nullopt : std::optional(KeySignature(fifths)));
    });
}

// The window is made on the first call and kept, so later calls refresh it and bring it to the
// front. Without a history the call does nothing.
void MainWindow::showProgress()
{
    if (!m_recorder)
        return;
    if (!m_progressWindow) {
        m_progressWindow = new progress::ProgressWindow(m_recorder->historyPath(), m_platform.charts, this);
        // Connected only in the branch that makes the window; connecting on each call would
        // refresh it several times after one run.
        connect(&m_recorder->history(), &progress::HistoryRecorder::runFinished, m_progressWindow,
                &progress::ProgressWindow::refresh);
    } else {
        m_progressWindow->refresh();
    }
    m_progressWindow->show();
    m_progressWindow->raise();
    m_progressWindow->activateWindow();
}

// Defined here because the header only forward-declares PracticePanel.
drill::NoteNamePanel& MainWindow::noteNamePanel() const
{
    return m_panel->namePanel();
}

// Uses the size hint because the bar's real height is not settled until the window has been laid
// out, and start-up needs it earlier.
int MainWindow::menuBarHeight() const
{
    return menuBar()->sizeHint().height();
}

// Keeps the current width, so placeWindow must have set that first. The height includes the menu
// bar: 500 with a bar of 22 leaves 478 for the client area.
void MainWindow::setWindowHeight(int height)
{
    setFixedSize(width(), height);
    m_client->setFixedSize(width(), height - menuBarHeight());
}

// Placing the window comes first, since the strip heights, the score column and the line panel all
// use the size and skin it sets. Most steps report their own errors, so one that fails does not
// keep the later ones from running.
void MainWindow::startUp()
{
    setWindowTitle(applicationTitle());
    placeWindow();

    // The note picker draws from this generator.
    runReporting(m_report, [&] { m_platform.random->seedFromClock(); });

    m_panel->namePanel().centrePictures();
    // The window opens with the strip hidden under its lower edge.
    const int tallHeight = height();
    // The current height still includes the strip. With a height of 520 and a strip of 40, the
    // slide moves between 520 and 480, and the window opens at 480.
    const int shortHeight = tallHeight - m_piano->skin().names.height();
    m_keyNames->setWindow(this, tallHeight, shortHeight);
    m_keyNames->setStripPicture(m_piano->skin().names);
    setWindowHeight(shortHeight);
    m_panel->placeScoreColumn(width());
    m_linePanel->place(width());

    // The counts, as the run starts them.
    m_panel->showWrongCount(m_run->wrongCount());
    m_panel->showRightCount(m_run->rightCount());

    startupMark("window placed, skins loaded");
    runReporting(m_report, [&] { m_piano->createKeys(m_client); });

    // Panel and MIDI status at their start.
    m_panel->nameSlot()->hide();
    m_panel->statusLine()->clear();

    if (m_platform.connectMidiAfterFirstPaint)
        connectMidiAfterFirstPaint();
    else
        runReporting(m_report, [&] {
            m_midi->listDevices();
            m_midi->connectDevices();
        });

    runReporting(m_report, [&] { m_computerKeys->loadKeyMap(keymapPathFor(m_platform.executablePath)); });
    // Comes before the reset below, so the idle display is built with the stored chapter and
    // speed.
    runReporting(m_report, [&] { loadSettings(); });
    startupMark("keys, key map and settings");

    // The idle display, then the panel slides open once the loop runs.
    runReporting(m_report, [&] { m_run->reset(); });
    runReporting(m_report, [&] { m_panel->namePanel().toggle(); });
    // Called directly to put the menus in their idle state without relying on a signal from the
    // panel.
    setRunning(false);

    if (!m_platform.updateNoticeServer.isEmpty())
        m_help->listenForUpdateNotice(m_platform.updateNoticeServer);
}

// A 1920 by 1080 screen gives width 1152, left edge 384 and top 263. A screen narrower than 800
// gives a negative left edge. The top is worked out from StartHeight and is not corrected when the
// height changes later.
void MainWindow::placeWindow()
{
    const QSize screen = m_platform.screenSize;
    const int top = (screen.height() - StartHeight) / 2;
    // The size class picks the width; the window is centred with it.
    m_sizeClass = keyboard::sizeClassForScreenWidth(screen.width());
    const int width = m_sizeClass == 0 ? StartWidth : m_sizeClass == 1 ? ClassOneWidth : ClassTwoWidth;
    if (m_sizeClass == 2)
        m_panel->shiftLeft(ClassTwoShift);
    setFixedSize(width, StartHeight);
    m_client->setFixedSize(width, StartHeight - menuBarHeight());
    move((screen.width() - width) / 2, top);

    // The skin, the strip, and the height that shows it.
    runReporting(m_report, [&] {
        // The skin must be loaded first, as the strip and the height depend on it. If an exception
        // leaves either call, the height line is skipped and StartHeight stays.
        m_piano->loadSkin(m_sizeClass);
        m_piano->createStrip(m_client);
        setWindowHeight(menuBarHeight() + keyboard::KeyTopPosition + m_piano->skin().sizes().whiteHeight
                        + m_piano->skin().names.height());
    });
}

// The first paint and the timer compete to connect the devices. Whichever clears
// m_midiConnectPending first does it, and the other finds false and stops, so the connection is
// started once.
void MainWindow::connectMidiAfterFirstPaint()
{
    // A window that is never painted still gets its devices half a second
    // later.
    m_midiConnectPending = true;
    m_client->installEventFilter(this);
    QTimer::singleShot(500, this, [this] {
        if (!std::exchange(m_midiConnectPending, false))
            return;
        m_client->removeEventFilter(this);
        m_midi->connectWhenPrepared();
    });
}

// Removes itself at the first paint, so later paints queue nothing more. The flag stays set until
// the queued call runs, and the paint event is passed on, not swallowed.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_client && event->type() == QEvent::Paint && m_midiConnectPending) {
        startupMark("first paint");
        m_client->removeEventFilter(this);
        // After this paint has reached the screen.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (std::exchange(m_midiConnectPending, false))
                    m_midi->connectWhenPrepared();
            },
            Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

// The run is stopped before the devices are disconnected, while a note-off can still be sent. Each
// reported step stands alone, so a failed disconnect still lets the settings be saved.
void MainWindow::shutDown()
{
    // Lets the body run once, however often the method is called.
    if (std::exchange(m_shutDown, true))
        return;
    // The preparing thread may still be about to post the connection here.
    m_midi->finishPreparing();
    // Closing mid-run stops the run first, so a revealed key does not go on
    // sounding on the output after the program has gone.
    if (m_modes->isRunning())
        runReporting(m_report, [&] { m_modes->stop(); });
    runReporting(m_report, [&] { m_midi->disconnectDevices(); });
    m_hotPlug->stopWatching();
    runReporting(m_report, [&] { saveSettings(); });
}

// Values go into the runs first, and most menu marks are then read back from them, so the menus
// show what was kept and not merely what was stored.
void MainWindow::loadSettings()
{
    const StoredSettings stored = readSettings(settingsPathFor(m_platform.executablePath));
    m_run->setSpeed(stored.speedSeconds);
    m_run->setChapter(stored.chapter);
    m_menus->checkSpeed(m_run->speedSeconds());
    m_menus->checkChapter(m_run->chapter());

    const LineChoices& lines = stored.lines;
    m_lines->setChapter(m_run->chapter());
    m_lines->setLength(lines.length);
    // An absent key and key 0 differ: absent gives a new key each line and marks the menu item
    // with 99, while 0 gives the fixed KeySignature(0).
    m_lines->setKey(lines.keyFifths ? std::optional(KeySignature(*lines.keyFifths)) : std::nullopt);
    m_lines->setReadAhead(lines.readAhead);
    m_modes->setPractice(lines.practice);
    m_menus->checkPractice(lines.practice);
    m_menus->checkLineLength(m_lines->length());
    m_menus->checkLineKey(lines.keyFifths.value_or(MainMenus::NewKeyEachLine));
    m_menus->checkReadAhead(m_lines->readAhead());
    m_linePanel->refresh();
}

void MainWindow::saveSettings()
{
    LineChoices lines;
    lines.practice = m_modes->practice();
    lines.length = m_lines->length();
    // The mirror of loadSettings. Without a fixed key the field is cleared outright, so a default
    // in LineChoices cannot be saved in its place.
    if (const auto key = m_lines->fixedKey())
        lines.keyFifths = key->fifths();
    else
        lines.keyFifths.reset();
    lines.readAhead = m_lines->readAhead();
    writeSettings(settingsPathFor(m_platform.executablePath), m_run->speedSeconds(), m_run->chapter(), lines);
}

void MainWindow::setRunning(bool running)
{
    m_menus->setRunning(running);
}

void MainWindow::showError(const QString& message)
{
    showErrorBox(*m_platform.dialogs, this, message);
}

} // namespace notara::app
