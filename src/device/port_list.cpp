/*
 * Fills a port box and composes each row of its open list from two item roles, display text and
 * tool tip, so the longer line never becomes the item's text.
 */
#include "device/port_list.h"

#include <QAbstractItemView>
#include <QComboBox>

QString PortListDelegate::shownText(const QModelIndex &index)
{
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString description = index.data(Qt::ToolTipRole).toString();
    return description.isEmpty() ? name : name + QStringLiteral(" — ") + description;
}

// The base call goes first because it puts the bare name into option->text.
void PortListDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = shownText(index);
}

void showPorts(QComboBox &box, const QList<SerialPortEntry> &ports)
{
    if (!qobject_cast<PortListDelegate *>(box.itemDelegate()))
        box.setItemDelegate(new PortListDelegate(&box));
    box.clear();
    for (const SerialPortEntry &port : ports) {
        box.addItem(port.name);
        if (!port.description.isEmpty())
            box.setItemData(box.count() - 1, port.description, Qt::ToolTipRole);
    }
    // The box itself is narrow; the list may be as wide as its lines.
    QAbstractItemView &list = *box.view();
    // Measured through the delegate, hence after it is installed; 0 drops the width an earlier
    // scan set.
    list.setMinimumWidth(ports.isEmpty() ? 0 : list.sizeHintForColumn(0));
}
