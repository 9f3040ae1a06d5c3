#pragma once

#include <functional>

namespace notara::app {

class Dialogs;

// "Check for updates" and the updater's notice that it has finished. The
// learner is told the result only when they asked for the check.
class UpdateFlow {
public:
    explicit UpdateFlow(Dialogs& dialogs)
        : m_dialogs(dialogs)
    {
    }

    // Marks the update as asked for, then starts the check unless one is
    // already running.
    void request(const std::function<void()>& startCheck);
    // The notice: returns its answer, always 1.
    int answerDone();

    bool isRequested() const { return m_requested; }
    bool isRunning() const { return m_running; }
    // Notara has no updater of its own, so nothing sets this but a test.
    void setRunning(bool running) { m_running = running; }

private:
    Dialogs& m_dialogs;
    bool m_requested = false;
    bool m_running = false;
};

} // namespace notara::app
