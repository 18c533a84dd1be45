/*
 * Builds the input dialog and keeps its radio buttons and captions in step with the
 * InputAssignment. A button toggled on leads to selectCaption, which asks the assignment for the
 * whole cascade and then shows it step by step, with a tone for each. The input switches stand
 * apart from this: inputOn reads a check box directly, and no choice of caption alters it.
 */
#include "settings/inputs_window.h"

#include "core/shared_settings.h"
#include "platform/error_report.h"
#include "platform/platform_services.h"

#include "core/channel_caption.h"
#include "widgets/dialog_look.h"
#include "widgets/hints.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSignalBlocker>

InputsWindow::InputsWindow(SharedSettings &state, PlatformServices &platform)
    : QWidget(nullptr, Qt::Window), m_state(state), m_platform(platform)
{
    setUpDialog(this, QStringLiteral("Form3"), QStringLiteral("Выбор входов и каналов"),
                QSize(258, 211), dialogFont(11));

    const int rowY[] = {10, 39, 68, 97, 126};
    const int captionY[] = {10, 39, 68, 96, 126};
    ErrorReport &errors = *platform.errors;
    for (int r = 1; r <= ChannelCount; ++r) {
        auto *input = new QCheckBox(QStringLiteral("%1-й вход").arg(r), this);
        input->setObjectName(QStringLiteral("CheckBox%1").arg(r));
        input->setGeometry(5, rowY[r - 1], 72, 17);
        input->setFont(dialogFont(13));
        input->setChecked(true);
        m_switches[std::size_t(r - 1)] = input;

        // Radio buttons under one parent exclude each other, so each row needs a parent of its
        // own; placed directly in the window, all 25 would form a single group.
        auto *group = new QGroupBox(this);
        group->setObjectName(QStringLiteral("GroupBox%1").arg(r));
        group->setGeometry(80, 2 + 29 * (r - 1), 89, 29);
        m_rowGroups[std::size_t(r - 1)] = group;
        for (int c = 1; c <= ChannelCount; ++c) {
            // Numbered row by row: row 2, column 3 is 5 * 1 + 3 = 8, kept at index 7, where
            // captionButton(2, 3) looks for it.
            const int n = 5 * (r - 1) + c;
            auto *radio = new QRadioButton(group);
            radio->setObjectName(QStringLiteral("RadioButton%1").arg(n));
            radio->setGeometry(5 + 16 * (c - 1), 8, 17, 17);
            // The same diagonal the InputAssignment starts with. It is set before the connection
            // below, so building the window makes no selection and sounds no tone.
            radio->setChecked(c == r);
            setSpokenName(radio, QStringLiteral("%1-й вход: %2").arg(r).arg(channelCaption(c)));
            // A choice toggles two buttons, the new one on and the old one off; only the first
            // counts as a selection.
            connect(radio, &QRadioButton::toggled, this, guarded(errors, [this, r, c](bool on) {
                        if (on)
                            selectCaption(r, c);
                    }));
            m_captionButtons[std::size_t(n - 1)] = radio;
        }

        auto *caption = new QLabel(channelCaption(r), this);
        caption->setObjectName(QStringLiteral("Label%1").arg(r));
        caption->setGeometry(176, captionY[r - 1], 71, 16);
        caption->setFont(dialogFont(13, true));
        m_captions[std::size_t(r - 1)] = caption;
    }

    closeButton = okButton(this, QRect(80, 152, 89, 25));
    connect(closeButton, &QPushButton::clicked, this, guarded(errors, [this] { closeWindow(); }));

    // Comes after the loop, since showChannelColour works on the caption labels made there.
    placeAndColour();
}

void InputsWindow::placeAndColour()
{
    move(dialogPlace(*m_platform.desktop, size()));
    showColours(*this, m_state);
}

void InputsWindow::showChannelColour(int k, const QColor &colour)
{
    setTextColour(rowCaption(k), colour); // the row's colour, not the caption's
}

void InputsWindow::showBackColour(const QColor &colour)
{
    setWindowColour(this, colour);
}

void InputsWindow::selectCaption(int row, int column)
{
    // A column the row already has gives no steps, so nothing changes and no tone sounds.
    for (const InputAssignment::Step &step : m_assignment.select(row, column)) {
        {
            // Already selected by the user, or selected here as part of the cascade.
            const QSignalBlocker quiet(captionButton(step.row, step.column));
            // In the rows moved by the cascade this would otherwise emit toggled and call
            // selectCaption again from within the loop. Only the button being checked is silenced;
            // the one that goes off still emits, and its handler ignores that.
            captionButton(step.row, step.column)->setChecked(true);
        }
        rowCaption(step.row)->setText(channelCaption(step.column));
        m_platform.tone->beep(int(QRandomGenerator::global()->bounded(ToneFrequencies)), ToneMs);
    }
}

void InputsWindow::closeWindow()
{
    close();
}

bool InputsWindow::inputOn(int k) const
{
    return inputSwitch(k)->isChecked();
}
