#pragma once

#include "app/Platform.h"
#include "core/ErrorReporter.h"
#include "drill/PracticeRun.h"

#include <QMainWindow>

#include <memory>

namespace notara::drill {
class LinePanel;
class LineRun;
class NoteNamePanel;
class PracticeModes;
class PracticePanel;
class PracticeTimers;
}

namespace notara::widgets {
class PictureBox;
}

namespace notara::keyboard {
class ComputerKeyboard;
class KeyNameSlide;
class PianoKeyboard;
}

namespace notara::progress {
class LineRecorder;
class ProgressWindow;
class RunRecorder;
}

namespace notara::midi {
class MidiDevices;
class UsbHotPlug;
}

namespace notara::app {

class HelpActions;
class MainMenus;

// The main window: it builds one object per subsystem, lays out their
// widgets, connects them, and runs start-up and shut-down in their order.
// The rules live in the subsystems.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(const Platform& platform, QWidget* parent = nullptr);
    ~MainWindow() override;

    // 0 for screens 1152 wide or more, 1 for 1024 to 1151, 2 below.
    int sizeClass() const { return m_sizeClass; }
    QWidget* clientArea() const { return m_client; }

    drill::PracticeRun& practiceRun() const { return *m_run; }
    drill::PracticePanel& practicePanel() const { return *m_panel; }
    drill::LineRun& lineRun() const { return *m_lines; }
    drill::LinePanel& linePanel() const { return *m_linePanel; }
    drill::PracticeModes& practiceModes() const { return *m_modes; }
    drill::NoteNamePanel& noteNamePanel() const;
    keyboard::PianoKeyboard& pianoKeyboard() const { return *m_piano; }
    keyboard::ComputerKeyboard& computerKeyboard() const { return *m_computerKeys; }
    keyboard::KeyNameSlide& keyNameSlide() const { return *m_keyNames; }
    midi::MidiDevices& midiDevices() const { return *m_midi; }
    midi::UsbHotPlug& usbHotPlug() const { return *m_hotPlug; }
    HelpActions& helpActions() const { return *m_help; }
    MainMenus& menus() const { return *m_menus; }
    // Null when no history is kept.
    progress::RunRecorder* runRecorder() const { return m_recorder; }
    progress::ProgressWindow* progressWindow() const { return m_progressWindow; }
    void showProgress();

    void loadSettings();
    void saveSettings();

    // Shows an error a handler raised in the standard error box; the program
    // carries on.
    const ErrorReporter& errorReporter() const { return m_report; }

protected:
    // The first paint of the client area lets the MIDI devices be opened.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createSubsystems();
    void connectCommands();
    void connectLineChoices();
    void startUp();
    void placeWindow();
    void connectMidiAfterFirstPaint();
    void shutDown();
    void setRunning(bool running);
    void showError(const QString& message);
    void setWindowHeight(int height);
    int menuBarHeight() const;

    Platform m_platform;
    const ErrorReporter m_report = [this](const QString& message) { showError(message); };
    int m_sizeClass = 0;
    QWidget* m_client = nullptr;
    widgets::PictureBox* m_background = nullptr;
    drill::PracticeTimers* m_timers = nullptr;
    midi::MidiDevices* m_midi = nullptr;
    keyboard::PianoKeyboard* m_piano = nullptr;
    keyboard::KeyNameSlide* m_keyNames = nullptr;
    drill::PracticePanel* m_panel = nullptr;
    keyboard::ComputerKeyboard* m_computerKeys = nullptr;
    midi::UsbHotPlug* m_hotPlug = nullptr;
    HelpActions* m_help = nullptr;
    MainMenus* m_menus = nullptr;
    progress::RunRecorder* m_recorder = nullptr;
    progress::LineRecorder* m_lineRecorder = nullptr;
    progress::ProgressWindow* m_progressWindow = nullptr;
    std::unique_ptr<drill::PracticeRun> m_run;
    std::unique_ptr<drill::LineRun> m_lines;
    drill::LinePanel* m_linePanel = nullptr;
    drill::PracticeModes* m_modes = nullptr;
    bool m_midiConnectPending = false;
    bool m_shutDown = false;
};

} // namespace notara::app
