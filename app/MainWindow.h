#pragma once

#include "app/Platform.h"
#include "drill/DrillState.h"
#include "drill/NotePictures.h"
#include "drill/PracticeRun.h"
#include "keyboard/KeyMap.h"
#include "keyboard/OnScreenKeyboard.h"
#include "keyboard/PictureButton.h"
#include "midi/MidiConnection.h"
#include "midi/MidiKeyboardInput.h"

#include <QFont>
#include <QMainWindow>
#include <QHash>
#include <QPointer>

#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QTimer;

namespace notara::keyboard {
class PianoKey;
}

namespace notara::midi {
class MidiInputPort;
class MidiOutputPort;
class UsbWatcher;
}

namespace notara::drill {
class PictureBox;
}

namespace notara::app {

class AboutDialog;
class UpdateNoticeServer;

// The main window: it owns the drill state, the controls, the menus and the
// timers, runs start-up and shut-down in their fixed order and wires the
// subsystems' handlers. The rules themselves live in the subsystems.
class MainWindow : public QMainWindow,
                  private drill::PictureSlots,
                  private drill::DrillTimers,
                  private drill::PracticeView,
                  private midi::MidiConnectionView,
                  private midi::MidiKeyTarget {
    Q_OBJECT
public:
    explicit MainWindow(const Platform& platform, QWidget* parent = nullptr);
    ~MainWindow() override;

    drill::DrillState& state() { return m_state; }
    const drill::DrillState& state() const { return m_state; }
    QWidget* clientArea() const { return m_client; }

    // Start-up and shut-down; the constructor and destructor run them.
    void FormCreate();
    void FormDestroy();

    // cppcheck-suppress virtualCallInConstructor ; nothing derives from the form, so its own override is meant
    void SetRunningState(bool running) override;
    void LoadSettings();
    void SaveSettings();
    void actExitExecute();
    void actSelectCapExecute(QObject* sender);
    void actSetSpeedExecute(QObject* sender);

    // Practice run.
    void actStartExecute();
    void actStopExecute();
    void pngBtnStartClick();
    void ResetDrill();
    void actCreateKeyExecute();
    void tmrShowYinFuTimer();
    void tmrShowAnswerTimer();

    // Note-name panel.
    void actShowNickExecute();
    void tmrShowNickTimer();

    // On-screen keyboard.
    void BuildKeys();
    void actShowKeyNickExecute();
    void tmrShowKeyNickTimer();
    void actKeyMouseDownExecute(QObject* sender, Qt::MouseButton button, keyboard::ShiftState shift, int x, int y);
    void actKeyMouseUpExecute(QObject* sender, Qt::MouseButton button, keyboard::ShiftState shift, int x, int y);
    void actKeyMouseMoveExecute(QObject* sender, keyboard::ShiftState shift, int x, int y);
    void actKeyDownExecute(QObject* sender);
    keyboard::PianoKey* keyButton(int note) const { return m_keyboard.key(note); }

    // MIDI devices.
    void ListMidiDevices();
    void ConnectMidi();
    void DisconnectMidi();
    void MidiInput1MidiInput(QObject* sender);
    midi::MidiInputPort* midiInputPort() const { return m_midiInput.get(); }
    midi::MidiOutputPort* midiOutputPort() const { return m_midiOutput.get(); }
    const midi::MidiConnection* midiConnection() const { return m_midiConnection.get(); }

    // USB hot-plug.
    void UsbDeviceArrived(QObject* sender, const QString& description, const QString& storageDescription,
                          const QString& storageFriendlyName, const QString& locationInformation);
    void UsbDeviceRemoved(QObject* sender, const QString& description, const QString& storageDescription,
                          const QString& storageFriendlyName, const QString& locationInformation);
    void tmrAutoConnMidiTimer();
    midi::UsbWatcher* usbWatcher() const { return m_usbWatcher.get(); }

    // About window, links and the update notice.
    void actAboutExecute();
    void N28Click();
    void actCheckUpdateExecute();
    void WMUpdateDone();
    void imgYinfuClick();
    void imgNickClick();
    AboutDialog* aboutWindow() const { return m_about.get(); }

    // Computer keyboard, by virtual-key code.
    void FormKeyDown(int keyCode);
    void FormKeyUp(int keyCode);
    const keyboard::KeyMap& keyMap() const { return m_keyMap; }

protected:
    // Sees every key event of the window before its focused control does.
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // The window's own font (the menus and the status line are in it).
    static QFont windowFont();

    // Runs a handler; an error it raises is shown in the standard error box
    // and the program carries on. Returns whether it ran without one.
    template <typename Handler>
    bool guarded(Handler&& handler);

private:
    // drill::PictureSlots
    void showStaffPicture(const QImage& picture) override;
    void showNamePicture(const QImage& picture) override;

    // drill::DrillTimers
    void enableAdvance() override;
    void disableAdvance() override;
    void setAnswerTime(int milliseconds) override;
    void enableAnswerTime() override;
    void disableAnswerTime() override;

    // drill::PracticeView
    void showStartSkin() override;
    void showStopSkin() override;
    void showMark(bool right) override;
    void hideMark() override;
    void showRightCount(int count) override;
    void showWrongCount(int count) override;
    void showNotePictures(int picture, bool nameOnly) override;
    void showIdlePictures() override;
    void pressKey(int note) override; // drill::PracticeView and midi::MidiKeyTarget
    void releaseKey(int note) override;
    static void copySkin(keyboard::PictureButton* target, const keyboard::PictureButton* source);
    // Draws a key at rest without sending anything.
    void showKeyAtRest(keyboard::PianoKey* key);
    static int virtualKeyOf(const QKeyEvent& event);
    void sendPendingReleases();

    // midi::MidiConnectionView
    void setMidiStatus(const QString& text) override;
    void showOpenFailed() override;

    // midi::MidiKeyTarget (pressKey and releaseKey are shared with the run)
    void judgeKey(int note) override;

    void sendToOutput(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);

    void createControls();
    void createMenus();
    void createTimers();
    void createUsbWatcher();
    void connectMidiAfterFirstPaint();
    void showError(const QString& message);
    // A window-message timer: enabling one that runs leaves its period alone.
    static void enableTimer(QTimer* timer);
    void setWindowHeight(int height);
    int menuBarHeight() const;

    Platform m_platform;
    drill::DrillState m_state;
    QWidget* m_client = nullptr;
    keyboard::OnScreenKeyboard m_keyboard;
    keyboard::KeyMap m_keyMap;
    // Physical keys held down, and releases that wait to see whether a repeat
    // follows: an auto-repeat's release and press come within this window.
    static constexpr int RepeatPairWindowMs = 30;
    static constexpr quint64 MaxRepeatGapMs = 1500;
    QHash<int, quint64> m_heldKeys; // physical key -> time of its last press

    struct PendingRelease {
        int generation = 0;
        int code = 0;
    };
    QHash<int, PendingRelease> m_pendingReleases; // physical key -> its held-back release
    int m_releaseGeneration = 0;
    std::unique_ptr<midi::MidiInputPort> m_midiInput;
    std::unique_ptr<midi::MidiOutputPort> m_midiOutput;
    std::unique_ptr<midi::MidiConnection> m_midiConnection;
    std::unique_ptr<midi::MidiKeyboardInput> m_midiKeyboard;
    std::unique_ptr<midi::UsbWatcher> m_usbWatcher;
    std::unique_ptr<AboutDialog> m_about;
    std::unique_ptr<UpdateNoticeServer> m_updateNotice;
    bool m_midiConnectPending = false;
    bool m_autoConnecting = false; // an auto-connect tick runs, or its box is open
    std::function<void()> m_connectMidiNow;
    drill::PracticeRun m_run;

    // Controls, named as the handlers know them.
    drill::PictureBox* img3 = nullptr;
    drill::PictureBox* imgYinfu = nullptr;
    drill::PictureBox* imgNick = nullptr;
    keyboard::PianoKey* pngBtnShowNick = nullptr;
    keyboard::PianoKey* pngBtnStart = nullptr;
    keyboard::PianoKey* pngBtnShow = nullptr;
    keyboard::PianoKey* pngBtnRight = nullptr;
    keyboard::PianoKey* pngBtnWrong = nullptr;
    keyboard::PianoKey* pngBtnStartNoSel = nullptr;
    keyboard::PianoKey* pngBtnStartSel = nullptr;
    keyboard::PianoKey* pngBtnShowNickSel = nullptr;
    keyboard::PianoKey* pngBtnHideNickSel = nullptr;
    QLabel* lblScore = nullptr;
    QLabel* lblWrong = nullptr;
    QLabel* lblMidiStatus = nullptr;
    QComboBox* cbOutput = nullptr;
    QComboBox* cbInput = nullptr;

    // Commands and menus.
    QAction* actStart = nullptr;
    QAction* actStop = nullptr;
    QAction* actExit = nullptr;
    QAction* actShowKeyNick = nullptr;
    QAction* actShowNick = nullptr;
    QAction* actHelpKey = nullptr;
    QAction* actAbout = nullptr;
    QAction* N28 = nullptr;
    QActionGroup* m_chapterGroup = nullptr;
    QActionGroup* m_speedGroup = nullptr;

    QTimer* tmrShowNick = nullptr;
    QTimer* tmrShowKeyNick = nullptr;
    QTimer* tmrShowYinFu = nullptr;
    QTimer* tmrShowAnswer = nullptr;
    QTimer* tmrAutoConnMidi = nullptr;

    bool m_destroyed = false;
};

template <typename Handler>
bool MainWindow::guarded(Handler&& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& error) {
        showError(QString::fromStdString(error.what()));
        return false;
    }
}

} // namespace notara::app
