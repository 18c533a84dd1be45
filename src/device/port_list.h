#pragma once

#include "platform/serial_service.h"

#include <QStyledItemDelegate>

class QComboBox;

// The port box's open list shows what the system calls each device beside
// its name ("ttyUSB0 — FT232R USB UART"); an item's text stays the bare name,
// so picking it puts the name open() takes into the box.
class PortListDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The line the open list shows for an item.
    static QString shownText(const QModelIndex &index);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};

// Replaces the box's items with the ports, descriptions as tool tips, and
// widens the open list to its longest line.
void showPorts(QComboBox &box, const QList<SerialPortEntry> &ports);
