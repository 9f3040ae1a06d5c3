/*
 * Presents a reading line to assistive tools as a group with one child for each note. The
 * installed factory makes the group for a LineStaffView, and the group makes a note's interface
 * when it is first asked for. Notes keep only the view and an index and read mark, cursor and
 * hiding from the run at each query, so nothing has to be told when the line changes.
 */
#include "drill/LineRun.h"
#include "drill/LineStaffView.h"
#include "widgets/ItemInterfaces.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace notara::drill {

namespace {

// The longest line the run's length setting allows. It sizes the store of note interfaces and caps
// the child count, so a longer line needs this raised too.
constexpr int MostNotes = 12;

QString markText(NoteMark mark)
{
    switch (mark) {
    case NoteMark::Right:
        return QCoreApplication::translate("notara::drill::LineStaffView", "正确");
    case NoteMark::Wrong:
        return QCoreApplication::translate("notara::drill::LineStaffView", "错误");
    case NoteMark::Corrected:
        return QCoreApplication::translate("notara::drill::LineStaffView", "改正");
    // Leaves the switch for the shared return below, which also gives every path a text.
    case NoteMark::Unplayed:
        break;
    }
    return QCoreApplication::translate("notara::drill::LineStaffView", "未弹");
}

// One note of the line; the view's interface makes and keeps it.
class NoteAccessible final : public QAccessibleInterface {
public:
    NoteAccessible(LineStaffView* view, int index)
        : m_view(view)
        , m_index(index)
    {
    }

    // The guarded pointer turns null when the view is destroyed, so an interface that a tool still
    // holds reports itself invalid instead of reaching a dead widget.
    bool isValid() const override { return !m_view.isNull(); }
    // A note is painted, not a QObject of its own, so tools reach it through its parent and index.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        // An interface can outlast its note: index 9 of a twelve-note line has none once an
        // eight-note line is shown, and noteCount() is 0 outside a session.
        if (!m_view || m_index >= m_view->noteCount())
            return {};
        const LineRun& run = m_view->run();
        if (t == QAccessible::Name) {
            // Read ahead hides a note from every reader alike.
            if (run.isHidden(m_index))
                return QCoreApplication::translate("notara::drill::LineStaffView", "隐藏");
            return run.line().notes[std::size_t(m_index)].written.name();
        }
        if (t == QAccessible::Description) {
            QString description = markText(run.mark(m_index));
            // The cursor's note gets a suffix, so after a wrong key it reads "错误，当前".
            if (run.cursor() == m_index)
                description += QCoreApplication::translate("notara::drill::LineStaffView", "，当前");
            return description;
        }
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!m_view)
            return {};
        const QRect local = m_view->noteRect(m_index);
        // noteRect() answers in the view's coordinates, while accessibility wants the screen's.
        return {m_view->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!m_view || m_index >= m_view->noteCount()) {
            state.invalid = true;
            return state;
        }
        state.invisible = !m_view->isVisible() || m_view->run().isHidden(m_index);
        // The cursor stands in for focus, since the notes themselves never take keyboard focus.
        state.focused = m_view->run().cursor() == m_index;
        return state;
    }

private:
    QPointer<LineStaffView> m_view;
    int m_index;
};

class LineStaffAccessible final : public QAccessibleWidget {
public:
    explicit LineStaffAccessible(LineStaffView* view)
        : QAccessibleWidget(view, QAccessible::Grouping)
    {
    }

    // Drops to 0 when the session stops, as noteCount() does, so an idle staff has no children.
    int childCount() const override { return std::min(view()->noteCount(), MostNotes); }
    QAccessibleInterface* child(int index) const override
    {
        if (index >= childCount())
            return nullptr;
        return m_notes.at(index, [&] { return new NoteAccessible(view(), index); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_notes.indexOf(child); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Tools ask in screen coordinates, so the point is mapped once and compared with each
        // head's local rectangle. Points between heads give null.
        const QPoint local = view()->mapFromGlobal(QPoint(x, y));
        for (int index = 0; index < childCount(); ++index)
            if (view()->noteRect(index).contains(local))
                return child(index);
        return nullptr;
    }

private:
    LineStaffView* view() const { return static_cast<LineStaffView*>(widget()); }

    mutable widgets::ItemInterfaces<MostNotes> m_notes;
};

QAccessibleInterface* lineFactory(const QString& className, QObject* object)
{
    // Qt may ask about any class. Null leaves the object to other factories, and the widget check
    // comes before the cast because the name alone does not prove the type.
    if (className == QLatin1String(LineStaffView::staticMetaObject.className()) && object && object->isWidgetType())
        return new LineStaffAccessible(static_cast<LineStaffView*>(object));
    return nullptr;
}

} // namespace

void installLineAccessibility()
{
    // A function-local static runs its initializer once, so building several panels installs the
    // factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(lineFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace notara::drill
