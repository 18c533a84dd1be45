/*
 * Builds the offsets dialog and carries each up-down's position into the shared offsets and the
 * volts label beside it. A moved up-down runs changeOffset, which stores the step and then
 * rewrites the label using the main window's full scale. Loading sets the positions from the
 * record but writes the labels from the shared offsets, so those must have been loaded before this
 * window is created. gatherSettings saves what the up-downs hold, not the shared state.
 */
#include "settings/offsets_window.h"

#include "core/shared_settings.h"
#include "platform/error_report.h"

#include "core/main_window_view.h"
#include "core/number_text.h"
#include "core/voltage.h"
#include "platform/platform_services.h"
#include "settings/settings_file.h"
#include "widgets/dialog_look.h"
#include "widgets/hints.h"
#include "widgets/up_down.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

OffsetsWindow::OffsetsWindow(SharedSettings &state, PlatformServices &platform,
                             const FullScaleSetting &main,
                             const std::optional<SettingsRecord> &record)
    : QWidget(nullptr, Qt::Window), m_state(state), m_platform(platform), m_main(main)
{
    setUpDialog(this, QStringLiteral("Form6"), QStringLiteral("Смещения"), QSize(194, 226),
                dialogFont(11));

    ErrorReport &errors = *platform.errors;
    for (int k = 1; k <= ChannelCount; ++k) {
        const int y = 8 + 32 * (k - 1);
        auto *name = new QLabel(QStringLiteral("Канал %1-й").arg(k), this);
        name->setObjectName(QStringLiteral("Label%1").arg(k));
        name->setGeometry(8, y, 72, 16);
        name->setFont(dialogFont(13, true));

        auto *upDown = new UpDown(-OffsetLimit, OffsetLimit, this);
        upDown->setObjectName(QStringLiteral("UpDown%1").arg(k));
        upDown->setGeometry(88, y, 16, 24);
        setSpokenName(upDown, QStringLiteral("Смещение %1-го канала").arg(k));
        connect(upDown, &UpDown::changed, this, guarded(errors, [this, k] { changeOffset(k); }));

        auto *value = new QLabel(QStringLiteral("0.00 В"), this);
        // Label1 to Label5 are the channel names, Label6 to Label10 the volts beside them.
        value->setObjectName(QStringLiteral("Label%1").arg(k + 5));
        value->setGeometry(112, y, 53, 20);
        value->setFont(dialogFont(16, true));

        m_channelLabels[std::size_t(k - 1)] = name;
        m_offsetUpDowns[std::size_t(k - 1)] = upDown;
        m_offsetVoltsLabels[std::size_t(k - 1)] = value;
    }

    closeButton = okButton(this, QRect(56, 168, 75, 25));
    connect(closeButton, &QPushButton::clicked, this, guarded(errors, [this] { closeWindow(); }));

    // Last in the constructor, since both colouring and loading reach for the row widgets made
    // above.
    placeColourAndLoad(record);
}

void OffsetsWindow::placeColourAndLoad(const std::optional<SettingsRecord> &record)
{
    move(dialogPlace(*m_platform.desktop, size()));
    showColours(*this, m_state);
    // Loading reads the full scale strictly and may raise an error. Guarded on its own, it does
    // not stop the window from being built; the positions are then already set, while the labels
    // keep their first text.
    runGuarded(*m_platform.errors, [this, &record] { loadSettings(record); });
}

void OffsetsWindow::showChannelColour(int k, const QColor &colour)
{
    setTextColour(channelLabel(k), colour);
    setTextColour(offsetVoltsLabel(k), colour);
}

void OffsetsWindow::showBackColour(const QColor &colour)
{
    setWindowColour(this, colour);
}

void OffsetsWindow::loadSettings(const std::optional<SettingsRecord> &record)
{
    // Without a record the up-downs and labels stay as the constructor made them.
    if (!record)
        return;
    // Only the low 16 bits of a stored step are used, read as a signed number: 65535 becomes -1
    // and 70000 becomes 4464.
    for (int k = 1; k <= ChannelCount; ++k)
        offsetUpDown(k)->setPosition(int16_t(record->OffsetStep[k] & 0xFFFF));
    // The labels follow the offsets the main window loaded from the same fields.
    const int fullScale = m_main.fullScale().strictValue();
    for (int k = 1; k <= ChannelCount; ++k)
        offsetVoltsLabel(k)->setText(offsetLabelText(m_state.OffsetStep[k], fullScale));
}

void OffsetsWindow::changeOffset(int k)
{
    // Stored before the full scale is read, so the new offset stands even when the strict reading
    // below raises an error.
    m_state.OffsetStep[k] = offsetUpDown(k)->position();
    // Strict: a full scale that is not a whole number leaves the label as it was.
    const int fullScale = m_main.fullScale().strictValue();
    offsetVoltsLabel(k)->setText(offsetLabelText(m_state.OffsetStep[k], fullScale));
}

void OffsetsWindow::closeWindow()
{
    close();
}

// Writes the OffsetStep fields alone; the rest of the record stays as it was handed in.
void OffsetsWindow::gatherSettings(SettingsRecord &record) const
{
    for (int k = 1; k <= ChannelCount; ++k)
        record.OffsetStep[k] = offsetUpDown(k)->position();
}
