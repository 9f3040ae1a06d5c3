#pragma once

#include <QSize>
#include <QString>
#include <memory>

namespace notara::drill {
class RandomSource;
}

namespace notara::midi {
class MidiBackend;
class UsbEventSource;
}

namespace notara::progress {
class ChartViews;
}

namespace notara::app {

class Dialogs;
class LinkOpener;

// The platform boundaries the main window is handed once, so every handler
// runs in a test with fakes and no display.
struct Platform {
    Dialogs* dialogs = nullptr;
    drill::RandomSource* random = nullptr;
    QSize screenSize;         // the whole primary screen, not its work area
    QString executablePath;   // names the settings file and the key map
    midi::MidiBackend* midi = nullptr;
    LinkOpener* links = nullptr;
    // Where other programs send the update notice; empty: nobody can.
    QString updateNoticeServer;
    // The learner's history file; empty when nothing is kept.
    QString historyPath;
    // Opening MIDI devices can take a few hundred milliseconds (a JACK client,
    // an audio driver): the real program paints its window first.
    bool connectMidiAfterFirstPaint = false;
    // USB devices coming and going; none: no hot-plug.
    midi::UsbEventSource* usb = nullptr;
    // The progress window's charts; none: the window shows the rest.
    progress::ChartViews* charts = nullptr;
};

// The real services: Qt message boxes, a clock-seeded generator, the primary
// screen and this executable.
class RealPlatform {
public:
    RealPlatform();
    ~RealPlatform();
    Platform platform() const;

private:
    std::unique_ptr<Dialogs> m_dialogs;
    std::unique_ptr<drill::RandomSource> m_random;
    std::unique_ptr<midi::MidiBackend> m_midi;
    std::unique_ptr<LinkOpener> m_links;
    std::unique_ptr<midi::UsbEventSource> m_usb;
    std::unique_ptr<progress::ChartViews> m_charts;
};

} // namespace notara::app
