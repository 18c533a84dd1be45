/*
 * Lets the user shift each of five channels with an up-down control and shows the offset as text
 * beside it. The constructor builds the rows and then runs FormCreate, which places the window,
 * colours it and loads the stored positions. A click writes the position into the measurement
 * state and redraws the label against the main window's full scale; saving reads the positions
 * back from the controls.
 */
#include "settings/tform6.h"

#include "core/measurement_state.h"
#include "platform/error_report.h"

#include "core/main_window_view.h"
#include "platform/number_text.h"
#include "platform/platform_services.h"
#include "settings/settings_file.h"
#include "settings/voltage.h"
#include "widgets/dialog_look.h"
#include "widgets/hints.h"
#include "widgets/up_down.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TForm6::TForm6(MeasurementState &state, PlatformServices &platform, const ChannelTexts &main)
    : QWidget(nullptr, Qt::Window), m_state(state), m_platform(platform), m_main(main)
{
    setUpDialog(this, QStringLiteral("Form6"), QStringLiteral("Смещения"), QSize(194, 226),
                dialogFont(11));

    // Each widget is reached both by its own member and by channel index. The loop fills the two
    // through these tables, so their order must follow the channels.
    QLabel **channelMembers[] = {&Label1, &Label2, &Label3, &Label4, &Label5};
    UpDown **upDownMembers[] = {&UpDown1, &UpDown2, &UpDown3, &UpDown4, &UpDown5};
    QLabel **valueMembers[] = {&Label6, &Label7, &Label8, &Label9, &Label10};
    ErrorReport &errors = *platform.errors;
    for (int k = 1; k <= 5; ++k) {
        // Rows are 32 pixels apart: channel 3 is at 8 + 32 * 2 = 72.
        const int y = 8 + 32 * (k - 1);
        auto *name = new QLabel(QStringLiteral("Канал %1-й").arg(k), this);
        name->setObjectName(QStringLiteral("Label%1").arg(k));
        name->setGeometry(8, y, 72, 16);
        name->setFont(dialogFont(13, true));

        auto *upDown = new UpDown(-OffsetLimit, OffsetLimit, this);
        upDown->setObjectName(QStringLiteral("UpDown%1").arg(k));
        upDown->setGeometry(88, y, 16, 24);
        setSpokenName(upDown, QStringLiteral("Смещение %1-го канала").arg(k));
        // k is captured by value, since the handler runs long after the loop has ended.
        connect(upDown, &UpDown::changed, this, guarded(errors, [this, k] { UpDownClick(k); }));

        auto *value = new QLabel(QStringLiteral("0.00 В"), this);
        value->setObjectName(QStringLiteral("Label%1").arg(k + 5));
        value->setGeometry(112, y, 53, 20);
        value->setFont(dialogFont(16, true));

        *channelMembers[k - 1] = m_channelLabels[std::size_t(k - 1)] = name;
        *upDownMembers[k - 1] = m_upDowns[std::size_t(k - 1)] = upDown;
        *valueMembers[k - 1] = m_valueLabels[std::size_t(k - 1)] = value;
    }

    Button1 = okButton(this, QRect(56, 168, 75, 25));
    connect(Button1, &QPushButton::clicked, this, guarded(errors, [this] { Button1Click(); }));

    // Comes last, because colouring and loading touch the widgets made above.
    FormCreate();
}

void TForm6::FormCreate()
{
    move(dialogPlace(*m_platform.desktop, size()));
    showColours(*this, m_state);
    runGuarded(*m_platform.errors, [this] { loadSettings(); });
}

void TForm6::showChannelColour(int k, const QColor &colour)
{
    setTextColour(channelLabel(k), colour);
    setTextColour(valueLabel(k), colour);
}

void TForm6::showBackColour(const QColor &colour)
{
    setWindowColour(this, colour);
}

void TForm6::loadSettings()
{
    const std::optional<SettingsRecord> record = ReadSettingsRecord();
    if (!record)
        return;
    // Only the low 16 bits count, read as signed: a stored -10 is 0xFFFFFFF6, whose 0xFFF6 is -10
    // again, and 65546 gives 10.
    for (int k = 1; k <= 5; ++k)
        upDown(k)->setPosition(int16_t(record->OffsetStep[k] & 0xFFFF));
    // The labels follow the offsets the main window loaded from the same fields.
    const int fullScale = parseIntStrict(m_main.fullScaleText());
    for (int k = 1; k <= 5; ++k)
        valueLabel(k)->setText(OffsetLabelText(m_state.OffsetStep[k], fullScale));
}

void TForm6::UpDownClick(int k)
{
    // Stored before the full scale is parsed, so the new offset is in force even when that parse
    // fails and the label stays.
    m_state.OffsetStep[k] = upDown(k)->position();
    // Strict: a full scale that is not a whole number leaves the label as it was.
    const int fullScale = parseIntStrict(m_main.fullScaleText());
    valueLabel(k)->setText(OffsetLabelText(m_state.OffsetStep[k], fullScale));
}

void TForm6::Button1Click()
{
    close();
}

void TForm6::gatherSettings(SettingsRecord &record) const
{
    // Takes the control positions, not m_state; a negative position keeps its sign in the 32-bit
    // field.
    for (int k = 1; k <= 5; ++k)
        record.OffsetStep[k] = upDown(k)->position();
}
