#pragma once

#include <QFont>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace notara::app {

// Fonts are a large share of start-up: reading the font configuration and
// its caches, listing the installed fonts, and finding the fallback fonts for
// Chinese text. None of it needs the window thread: a second core does it
// while the window thread connects to the display and decodes its pictures.
class FontWarmUp {
public:
    // Starts reading the font configuration, which needs no application.
    FontWarmUp();
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    // Once the application exists: lists the fonts and measures sample in
    // font, so Qt's font database and its fallback lists are ready (they are
    // shared by every thread) when the window asks for them.
    void applicationReady(const QFont& font, const QString& sample);

    // Stops the thread if the application never came, and waits for it.
    // Before the application goes away.
    void finish();

private:
    enum class Stage { Waiting, Go, Stop };

    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Stage m_stage = Stage::Waiting;
    // Default QFonts need the application: none is made before it exists.
    std::optional<QFont> m_font;
    QString m_sample;
    std::thread m_thread;
};

} // namespace notara::app
