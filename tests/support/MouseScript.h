#pragma once

// A mouse script for widget tests: moves, presses, releases and double
// clicks sent through the window as the platform sends them, with a look
// taken wherever the script asks for one.
#include <QCoreApplication>
#include <QPoint>
#include <QTest>
#include <QWindow>

#include <functional>
#include <vector>

namespace notara::testing {

enum class MouseAct { Move, Press, Release, DoubleClick, Look };

struct MouseStep {
    MouseAct act;
    QPoint pos;
    Qt::MouseButton button = Qt::LeftButton;
    Qt::KeyboardModifiers modifiers = {};
};

inline MouseStep move(QPoint pos) { return {MouseAct::Move, pos}; }
inline MouseStep press(QPoint pos, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
{
    return {MouseAct::Press, pos, button, mods};
}
inline MouseStep release(QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    return {MouseAct::Release, pos, button};
}
inline MouseStep doubleClick(QPoint pos) { return {MouseAct::DoubleClick, pos}; }
inline MouseStep look() { return {MouseAct::Look, {}}; }

inline void playMouse(QWindow* window, const std::vector<MouseStep>& steps, const std::function<void()>& takeLook)
{
    for (const MouseStep& step : steps) {
        switch (step.act) {
        case MouseAct::Move: QTest::mouseMove(window, step.pos); break;
        case MouseAct::Press: QTest::mousePress(window, step.button, step.modifiers, step.pos); break;
        case MouseAct::Release: QTest::mouseRelease(window, step.button, {}, step.pos); break;
        case MouseAct::DoubleClick: QTest::mouseDClick(window, step.button, {}, step.pos); break;
        case MouseAct::Look: takeLook(); break;
        }
        QCoreApplication::processEvents();
    }
}

} // namespace notara::testing
