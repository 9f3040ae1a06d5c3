#pragma once

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace notara::app {

enum class DialogIcon { None, Information, Error };

// Every message box of the program goes through this, so tests record the
// boxes instead of blocking on them.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A modal box with one OK button; returns when it is closed. With no
    // owner it is centred on the screen.
    virtual void show(QWidget* owner, const QString& caption, const QString& text, DialogIcon icon) = 0;
};

class QtDialogs final : public Dialogs {
public:
    void show(QWidget* owner, const QString& caption, const QString& text, DialogIcon icon) override;
};

class RecordingDialogs final : public Dialogs {
public:
    struct Shown {
        QString caption;
        QString text;
        DialogIcon icon;
        bool operator==(const Shown&) const = default;
    };
    void show(QWidget*, const QString& caption, const QString& text, DialogIcon icon) override
    {
        shown.push_back({caption, text, icon});
        if (whileShown)
            whileShown();
    }
    std::vector<Shown> shown;
    // Runs as if while the box were open: what a modal box lets happen.
    std::function<void()> whileShown;
};

// The standard error box: the message with a full stop, the application
// title as caption, an error icon.
void showErrorBox(Dialogs& dialogs, QWidget* owner, const QString& message);
// The plain message dialog: centred on the screen, no icon.
void showPlainMessage(Dialogs& dialogs, const QString& text);

} // namespace notara::app
