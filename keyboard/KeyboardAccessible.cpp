/*
 * Presents a single painted widget to assistive tools as a group with one child per key. Qt asks
 * the factory for an interface when a tool first needs the view; that interface then creates key
 * children on demand and keeps them in m_keys. A key child stores just the view and its note, and
 * asks the view for position, look and clicks each time, so there is no second copy of the state
 * to keep in step.
 */
#include "keyboard/KeyboardAccessible.h"

#include "core/NoteName.h"
#include "core/Pitch.h"
#include "keyboard/KeyboardView.h"
#include "widgets/ItemInterfaces.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QPointer>

namespace notara::keyboard {

namespace {

// One key; it has no object of its own, so the keyboard's interface makes
// and keeps it.
class KeyAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    KeyAccessible(KeyboardView* view, int note)
        : m_view(view)
        , m_note(note)
    {
    }

    // With no QObject behind a key, its validity is that of the view. The QPointer turns null when
    // the view is destroyed, so a tool still holding the key gets empty answers.
    bool isValid() const override { return !m_view.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? noteName(m_note) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!m_view)
            return {};
        const QRect local = m_view->keyRect(m_note);
        // keyRect is in the view's coordinates while assistive tools expect screen coordinates;
        // only the corner needs mapping, as the size stays the same.
        return {m_view->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return QAccessible::PushButton; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!m_view) {
            state.invalid = true;
            return state;
        }
        state.invisible = !m_view->isVisible();
        // Follows the picture on screen, not the model: a key held by MIDI with the pointer over
        // it is drawn at rest and reported as not pressed.
        state.pressed = m_view->looksPressed(m_note);
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast selects the action base before the pointer becomes void*; a plain this would
        // point at the wrong base of the two.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (m_view && name == pressAction())
            m_view->clickKey(m_note);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<KeyboardView> m_view;
    int m_note;
};

class KeyboardViewAccessible final : public QAccessibleWidget {
public:
    explicit KeyboardViewAccessible(KeyboardView* view)
        : QAccessibleWidget(view, QAccessible::Grouping)
    {
    }

    int childCount() const override { return KeyCount; }
    QAccessibleInterface* child(int index) const override
    {
        // Child indexes run from the lowest note, so note 60 is child 24. KeyboardView::announce
        // numbers its events the same way, and the two must agree.
        return m_keys.at(index, [&] { return new KeyAccessible(view(), LowestNote + index); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_keys.indexOf(child); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const int note = view()->keyAt(view()->mapFromGlobal(QPoint(x, y)));
        // keyAt gives 0 between or beyond the keys, which must not be turned into a negative
        // index.
        return note ? child(note - LowestNote) : nullptr;
    }

private:
    KeyboardView* view() const { return static_cast<KeyboardView*>(widget()); }

    mutable widgets::ItemInterfaces<KeyCount> m_keys;
};

QAccessibleInterface* keyboardFactory(const QString& className, QObject* object)
{
    // The class name is matched before the cast to KeyboardView. For other objects the null result
    // leaves Qt to find an interface elsewhere.
    if (className == QLatin1String(KeyboardView::staticMetaObject.className()) && object && object->isWidgetType())
        return new KeyboardViewAccessible(static_cast<KeyboardView*>(object));
    return nullptr;
}

} // namespace

void installKeyboardAccessibility()
{
    // Every KeyboardView constructor calls this; the static's initialiser runs on the first call
    // alone.
    static const bool installed = [] {
        QAccessible::installFactory(keyboardFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace notara::keyboard
