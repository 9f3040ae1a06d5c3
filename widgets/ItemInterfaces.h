#pragma once

#include <QAccessible>

#include <array>
#include <cstddef>

namespace notara::widgets {

// The accessible interfaces of the items a painted widget draws, which have
// no objects of their own: each is made the first time a tool asks for it,
// kept for the next ask, and deleted with the widget's interface.
template <int Count>
class ItemInterfaces {
public:
    ItemInterfaces() = default;
    ItemInterfaces(const ItemInterfaces&) = delete;
    ItemInterfaces& operator=(const ItemInterfaces&) = delete;
    ~ItemInterfaces()
    {
        for (const QAccessible::Id id : m_ids) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    // The item's interface, made by make() the first time; none out of range.
    template <typename Make>
    QAccessibleInterface* at(int index, Make make)
    {
        if (index < 0 || index >= Count)
            return nullptr;
        QAccessible::Id& id = m_ids[std::size_t(index)];
        if (!id)
            id = QAccessible::registerAccessibleInterface(make());
        return QAccessible::accessibleInterface(id);
    }

    int indexOf(const QAccessibleInterface* item) const
    {
        for (int index = 0; index < Count; ++index) {
            const QAccessible::Id id = m_ids[std::size_t(index)];
            if (id && QAccessible::accessibleInterface(id) == item)
                return index;
        }
        return -1;
    }

private:
    std::array<QAccessible::Id, Count> m_ids{};
};

} // namespace notara::widgets
