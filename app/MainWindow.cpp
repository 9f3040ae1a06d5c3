#include "app/MainWindow.h"

#include "app/ApplicationTitle.h"
#include "app/Dialogs.h"
#include "core/Error.h"
#include "drill/PictureBox.h"
#include "core/Resources.h"
#include "app/Settings.h"
#include "app/UpdateNotice.h"
#include "app/AboutDialog.h"
#include "midi/MidiBackend.h"
#include "midi/MidiPorts.h"
#include "midi/UsbWatcher.h"
#include "drill/NoteNamePanel.h"
#include "drill/Pitch.h"
#include "drill/RandomSource.h"
#include "keyboard/KeyboardLayout.h"
#include "keyboard/PianoKey.h"

#include <QAction>
#include <QApplication>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>

namespace notara::app {

namespace {

constexpr int StartWidth = 1152;
constexpr int StartHeight = 554;
constexpr int ClassOneWidth = 1024;
// The class-2 window fills an 800-pixel screen; the keyboard is 792 wide.
constexpr int ClassTwoWidth = 800;
// On an 800-pixel screen the picture slots and their buttons move left by
// this much, so the open name slot stays clear of the score column.
constexpr int ClassTwoShift = 216;

QImage uiPicture(const QString& name)
{
    try {
        return loadImageResource(QStringLiteral("UI"), name);
    } catch (const Error&) {
        return {};
    }
}

QFont fontOf(const QStringList& families, int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// A palette, not a style sheet: the labels look the same, and no style sheet
// machinery is set up for the window.
void showTextInRed(QWidget* label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
}

} // namespace

QFont MainWindow::windowFont()
{
    return fontOf({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("WenQuanYi Micro Hei")}, 11, false);
}

MainWindow::MainWindow(const Platform& platform, QWidget* parent)
    : QMainWindow(parent)
    , m_platform(platform)
    , m_run(m_state, *platform.random, *this, *this)
{
    setObjectName(QStringLiteral("MainForm"));
    // A fixed frame with the system menu and the close box only.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setFont(windowFont());
    setWindowIcon(QIcon(QPixmap::fromImage(uiPicture(QStringLiteral("APPICON")))));

    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);

    createControls();
    createMenus();
    createTimers();
    qApp->installEventFilter(this);
    FormCreate();
}

MainWindow::~MainWindow()
{
    FormDestroy();
}

void MainWindow::createControls()
{
    using keyboard::PianoKey;

    img3 = new drill::PictureBox(m_client);
    img3->setObjectName(QStringLiteral("img3"));
    img3->setGeometry(0, 0, 1153, 329);
    img3->setPicture(uiPicture(QStringLiteral("BACKGROUND")));

    auto makeSlot = [this](const char* name, int left) {
        auto* slot = new drill::PictureBox(m_client);
        slot->setObjectName(QLatin1String(name));
        slot->setGeometry(left, 9, 250, 250);
        slot->setCursor(Qt::PointingHandCursor);
        return slot;
    };
    imgYinfu = makeSlot("imgYinfu", 296);
    imgNick = makeSlot("imgNick", 568);
    connect(imgYinfu, &drill::PictureBox::clicked, this, [this] { guarded([&] { imgYinfuClick(); }); });
    connect(imgNick, &drill::PictureBox::clicked, this, [this] { guarded([&] { imgNickClick(); }); });
    imgNick->hide();

    auto makeButton = [this](const char* name, const QRect& rect, const QString& skin) {
        auto* button = new PianoKey(m_client);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(rect);
        if (!skin.isEmpty()) {
            button->setImageNormal(uiPicture(skin + QStringLiteral("_NORMAL")));
            button->setImageDown(uiPicture(skin + QStringLiteral("_DOWN")));
            button->setImageOver(uiPicture(skin + QStringLiteral("_OVER")));
        }
        return button;
    };
    pngBtnShowNick = makeButton("pngBtnShowNick", {481, 265, 100, 35}, QStringLiteral("HIDENICK"));
    connect(pngBtnShowNick, &PianoKey::clicked, this, [this] { guarded([&] { actShowNickExecute(); }); });
    pngBtnStart = makeButton("pngBtnStart", {601, 265, 100, 35}, QStringLiteral("STARTSKIN"));
    connect(pngBtnStart, &PianoKey::clicked, this, [this] { guarded([&] { pngBtnStartClick(); }); });
    pngBtnShow = makeButton("pngBtnShow", {441, 263, 35, 35}, {});
    pngBtnShow->hide();
    pngBtnRight = makeButton("pngBtnRight", {1104, 25, 35, 35}, QStringLiteral("RIGHT"));
    pngBtnWrong = makeButton("pngBtnWrong", {1104, 98, 35, 35}, QStringLiteral("WRONG"));

    // Holders of the button skins, copied into the visible buttons.
    auto makeHolder = [&](const char* name, const QString& skin) {
        auto* holder = makeButton(name, {-200, -100, 100, 35}, skin);
        holder->hide();
        holder->setEnabled(false);
        return holder;
    };
    pngBtnStartNoSel = makeHolder("pngBtnStartNoSel", QStringLiteral("STOPSKIN"));
    pngBtnStartSel = makeHolder("pngBtnStartSel", QStringLiteral("STARTSKIN"));
    pngBtnShowNickSel = makeHolder("pngBtnShowNickSel", QStringLiteral("SHOWNICK"));
    pngBtnHideNickSel = makeHolder("pngBtnHideNickSel", QStringLiteral("HIDENICK"));

    const QFont scoreFont = fontOf({QStringLiteral("黑体"), QStringLiteral("SimHei"),
                                    QStringLiteral("WenQuanYi Micro Hei")}, 69, true);
    auto makeScore = [&](const char* name, int top) {
        auto* label = new QLabel(QStringLiteral("0"), m_client);
        label->setObjectName(QLatin1String(name));
        label->setGeometry(984, top, 113, 65);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setFont(scoreFont);
        showTextInRed(label);
        return label;
    };
    lblScore = makeScore("lblScore", 12);
    lblWrong = makeScore("lblWrong", 84);

    lblMidiStatus = new QLabel(m_client);
    lblMidiStatus->setObjectName(QStringLiteral("lblMidiStatus"));
    lblMidiStatus->setGeometry(320, 304, 545, 17);
    QFont statusFont = windowFont();
    statusFont.setPixelSize(13);
    statusFont.setBold(true);
    lblMidiStatus->setFont(statusFont);
    showTextInRed(lblMidiStatus);

    // The device lists are never shown; they hold the names and the selection.
    cbOutput = new QComboBox(m_client);
    cbOutput->setObjectName(QStringLiteral("cbOutput"));
    cbOutput->setGeometry(24, 200, 145, 21);
    cbOutput->hide();
    cbInput = new QComboBox(m_client);
    cbInput->setObjectName(QStringLiteral("cbInput"));
    cbInput->setGeometry(32, 248, 145, 21);
    cbInput->hide();
}

void MainWindow::createTimers()
{
    auto makeTimer = [this](const char* name, int interval, void (MainWindow::*handler)()) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QLatin1String(name));
        timer->setInterval(interval);
        timer->setTimerType(Qt::PreciseTimer);
        if (handler)
            connect(timer, &QTimer::timeout, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
        return timer;
    };
    tmrShowNick = makeTimer("tmrShowNick", 5, &MainWindow::tmrShowNickTimer);
    tmrShowKeyNick = makeTimer("tmrShowKeyNick", 8, &MainWindow::tmrShowKeyNickTimer);
    tmrShowYinFu = makeTimer("tmrShowYinFu", 3000, &MainWindow::tmrShowYinFuTimer);
    tmrShowAnswer = makeTimer("tmrShowAnswer", 200, &MainWindow::tmrShowAnswerTimer);
    tmrAutoConnMidi = makeTimer("tmrAutoConnMidi", 1000, &MainWindow::tmrAutoConnMidiTimer);
}

void MainWindow::enableTimer(QTimer* timer)
{
    if (!timer->isActive())
        timer->start();
}

int MainWindow::menuBarHeight() const
{
    return menuBar()->sizeHint().height();
}

void MainWindow::setWindowHeight(int height)
{
    setFixedSize(width(), height);
    m_client->setFixedSize(width(), height - menuBarHeight());
}

void MainWindow::FormCreate()
{
    // The title.
    guarded([&] {
        setApplicationTitle(QStringLiteral("Notarav1.0 Beta"));
        setWindowTitle(applicationTitle());
    });

    // The start size and the top.
    const QSize screen = m_platform.screenSize;
    const int top = (screen.height() - StartHeight) / 2;

    // The executable's folder.
    m_state.appDir = QDir::toNativeSeparators(QFileInfo(m_platform.executablePath).absolutePath() + QDir::separator());

    // The size class picks the width; the window is centred with it.
    m_state.sizeClass = keyboard::sizeClassForScreenWidth(screen.width());
    const int width = m_state.sizeClass == 0 ? StartWidth : m_state.sizeClass == 1 ? ClassOneWidth : ClassTwoWidth;
    if (m_state.sizeClass == 2) {
        for (QWidget* w : std::initializer_list<QWidget*>{imgYinfu, imgNick, pngBtnShowNick, pngBtnStart,
                                                         pngBtnShow, lblMidiStatus})
            w->move(w->x() - ClassTwoShift, w->y());
    }
    setFixedSize(width, StartHeight);
    m_client->setFixedSize(width, StartHeight - menuBarHeight());
    move((screen.width() - width) / 2, top);

    // Skins, key sizes, templates, the strip, and the height that shows it.
    guarded([&] {
        keyboard::OnScreenKeyboard::loadSkins(m_state);
        m_keyboard.createTemplates(m_state);
        m_keyboard.createStrip(m_client, m_state);
        setWindowHeight(menuBarHeight() + m_state.keyTop + m_state.whiteKeyHeight
                        + m_state.keyNamePicture.height());
    });

    // The note picker draws from this generator.
    guarded([&] { m_platform.random->seedFromClock(); });

    // Qt paints every widget double-buffered already.

    // The two picture slots share the centre while the panel is closed.
    m_state.nameHomeLeft = imgNick->x();
    m_state.staffHomeLeft = imgYinfu->x();
    m_state.pictureCentreLeft =
        drill::pictureCentreLeft(m_state.staffHomeLeft, m_state.nameHomeLeft, imgYinfu->width());
    imgYinfu->move(m_state.pictureCentreLeft, imgYinfu->y());
    imgNick->move(m_state.pictureCentreLeft, imgNick->y());

    // The window opens with the strip hidden under its lower edge.
    m_state.tallHeight = height();
    m_state.shortHeight = m_state.tallHeight - m_state.keyNamePicture.height();
    setWindowHeight(m_state.shortHeight);

    // The score column stands against the right edge.
    lblScore->move(width - 180, lblScore->y());
    lblWrong->move(width - 180, lblWrong->y());
    pngBtnRight->move(width - 60, pngBtnRight->y());
    pngBtnWrong->move(width - 60, pngBtnWrong->y());

    // Start values and the counts.
    m_state.practising = false;
    m_state.updateRunning = false;
    m_state.updateRequested = false;
    m_state.fromMidiInput = false;
    m_state.targetNote = 0;
    m_state.answeredNote = 0;
    m_state.turnCount = 0;
    m_state.rightCount = 0;
    m_state.wrongCount = 0;
    m_state.heldNotes.fill(0);
    m_state.heldSlot = 0;
    m_state.octaveBase = 3;
    m_state.speedSeconds = 4;
    lblWrong->setText(QString::number(m_state.wrongCount));
    lblScore->setText(QString::number(m_state.rightCount));

    // The keys.
    guarded([&] { BuildKeys(); });

    // Strip, panel, chapter and MIDI status at their start.
    m_state.keyNamesShown = false;
    imgNick->hide();
    m_state.namePanelShown = false;
    m_state.chapter = 0;
    m_state.midiInputPresent = false;
    lblMidiStatus->clear();

    // The USB watcher.
    guarded([&] { createUsbWatcher(); });

    // The MIDI ports, listed and connected.
    guarded([&] {
        m_midiInput = std::make_unique<midi::MidiInputPort>(*m_platform.midi);
        m_midiOutput = std::make_unique<midi::MidiOutputPort>(*m_platform.midi);
        m_midiConnection = std::make_unique<midi::MidiConnection>(m_state, *m_midiInput, *m_midiOutput,
                                                                  static_cast<midi::MidiConnectionView&>(*this));
        m_midiKeyboard = std::make_unique<midi::MidiKeyboardInput>(m_state, *m_midiOutput,
                                                                    static_cast<midi::MidiKeyTarget&>(*this));
        m_midiInput->OnMidiInput = [this](QObject* sender) { guarded([&] { MidiInput1MidiInput(sender); }); };
    });
    if (m_platform.connectMidiAfterFirstPaint)
        connectMidiAfterFirstPaint();
    else
        guarded([&] {
            ListMidiDevices();
            ConnectMidi();
        });

    // The computer keyboard map.
    guarded([&] {
        m_keyMap = keyboard::KeyMap();
        m_keyMap.load(m_state.appDir + QStringLiteral("keymap.conf"));
    });

    // The stored choices.
    guarded([&] { LoadSettings(); });

    // The idle display, then the panel slides open once the loop runs.
    guarded([&] { ResetDrill(); });
    guarded([&] { actShowNickExecute(); });

    // The File menu idle.
    SetRunningState(false); // NOLINT(clang-analyzer-optin.cplusplus.VirtualCall): nothing derives from the form

    // Other programs may now send the update notice.
    if (!m_platform.updateNoticeServer.isEmpty()) {
        UpdateNoticeServer::Options options;
        options.serverName = m_platform.updateNoticeServer;
        m_updateNotice = std::make_unique<UpdateNoticeServer>(
            [this] { guarded([&] { WMUpdateDone(); }); }, options);
        m_updateNotice->listen();
    }
}

void MainWindow::connectMidiAfterFirstPaint()
{
    // The first paint of the client area lets the devices be opened; a window
    // that is never painted still gets them half a second later. The slow
    // part runs on a thread of its own, so the opening slide does not stall;
    // listing and connecting, with their messages, then run here.
    m_midiConnectPending = true;
    m_client->installEventFilter(this);
    m_connectMidiNow = [this] {
        if (!m_midiConnectPending)
            return;
        m_midiConnectPending = false;
        m_platform.midi->prepareInBackground([this] {
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_destroyed)
                        return;
                    guarded([&] {
                        ListMidiDevices();
                        ConnectMidi();
                    });
                },
                Qt::QueuedConnection);
        });
    };
    QTimer::singleShot(500, this, m_connectMidiNow);
}

void MainWindow::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // The preparing thread may still be about to post the connection here.
    if (m_platform.midi)
        m_platform.midi->finishPreparing();
    // Closing mid-run stops the run first, so a revealed key does not go on
    // sounding on the output after the program has gone.
    if (m_state.practising)
        guarded([&] { actStopExecute(); });
    guarded([&] { DisconnectMidi(); });
    m_usbWatcher.reset();
    guarded([&] { SaveSettings(); });
}

void MainWindow::LoadSettings()
{
    const StoredSettings stored = readSettings(settingsPathFor(m_platform.executablePath));
    m_state.speedSeconds = stored.speedSeconds;
    m_state.chapter = stored.chapter;
    const auto check = [](QActionGroup* group, int tag, int otherwise) {
        QAction* fallback = nullptr;
        for (QAction* item : group->actions()) {
            if (item->data().toInt() == tag) {
                item->setChecked(true);
                return;
            }
            if (item->data().toInt() == otherwise)
                fallback = item;
        }
        if (fallback)
            fallback->setChecked(true);
    };
    // A speed that no item offers keeps its value; "4秒" carries the mark.
    check(m_speedGroup, m_state.speedSeconds, 4);
    check(m_chapterGroup, m_state.chapter, 0);
}

void MainWindow::SaveSettings()
{
    writeSettings(settingsPathFor(m_platform.executablePath), m_state.speedSeconds, m_state.chapter);
}

void MainWindow::SetRunningState(bool running)
{
    actStart->setEnabled(!running);
    actStop->setEnabled(running);
    actExit->setEnabled(!running);
}

void MainWindow::actExitExecute()
{
    close();
}

void MainWindow::actSelectCapExecute(QObject* sender)
{
    if (auto* item = qobject_cast<QAction*>(sender)) {
        m_state.chapter = item->data().toInt();
        item->setChecked(true);
    }
}

void MainWindow::actSetSpeedExecute(QObject* sender)
{
    if (auto* item = qobject_cast<QAction*>(sender)) {
        m_run.actSetSpeedExecute(item->data().toInt());
        item->setChecked(true);
    }
}

void MainWindow::showStaffPicture(const QImage& picture)
{
    imgYinfu->setPicture(picture);
}

void MainWindow::showNamePicture(const QImage& picture)
{
    imgNick->setPicture(picture);
}

void MainWindow::showError(const QString& message)
{
    showErrorBox(*m_platform.dialogs, this, message);
}

} // namespace notara::app
