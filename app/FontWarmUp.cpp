#include "app/FontWarmUp.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <fontconfig/fontconfig.h>
#include <system_error>

namespace notara::app {

FontWarmUp::FontWarmUp()
{
    try {
        m_thread = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread: Qt reads the fonts itself when it needs them.
    }
}

FontWarmUp::~FontWarmUp()
{
    finish();
}

void FontWarmUp::finish()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stage == Stage::Waiting)
            m_stage = Stage::Stop;
    }
    m_changed.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void FontWarmUp::applicationReady(const QFont& font, const QString& sample)
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_stage != Stage::Waiting)
            return;
        m_font = font;
        m_sample = sample;
        m_stage = Stage::Go;
    }
    m_changed.notify_one();
}

void FontWarmUp::run()
{
    FcInit();
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_stage != Stage::Waiting; });
        if (m_stage == Stage::Stop)
            return;
    }
    // Set once before Go and never again. Qt documents its font database as
    // thread-safe, and fonts may be measured outside the window thread.
    QFontDatabase::families();
    QFontMetrics(*m_font).horizontalAdvance(m_sample);
}

} // namespace notara::app
