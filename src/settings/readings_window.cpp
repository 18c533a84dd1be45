/*
 * Builds the readings window, keeps one scaling line per channel in step with its boxes, and maps
 * the live voltages to live readings through those lines. A change of text in a box parses the
 * channel's four texts into m_scales. Defaults and loaded settings take the same path, so the
 * connections must exist before any text is set. updateReadings works from m_scales and parses no
 * boxes. Closing the window saves through the list of sections, and the close is accepted only
 * once the save has gone through.
 */
#include "settings/readings_window.h"

#include "core/live_values.h"
#include "core/shared_settings.h"
#include "platform/error_report.h"

#include "core/app_error.h"
#include "core/channel_caption.h"
#include "core/main_window_view.h"
#include "core/number_text.h"
#include "platform/platform_services.h"
#include "settings/reading_scale.h"
#include "settings/settings_file.h"
#include "settings/unit_text.h"
#include "widgets/dialog_look.h"
#include "widgets/hints.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// In the order of the field numbers 1 to 5 that box() takes; the constructor picks a box's spoken
// name by that number.
const char *const FieldNames[] = {"верхнее напряжение", "нижнее напряжение", "верхнее значение",
                                  "нижнее значение", "единица измерения"};

} // namespace

// The list of sections is kept by reference, so windows the program adds to it after this one are
// saved too. The list must outlive this window.
ReadingsWindow::ReadingsWindow(SharedSettings &state, PlatformServices &platform,
                               const FullScaleSetting &main, LiveValues &live,
                               const std::vector<SettingsSection *> &sections,
                               const std::optional<SettingsRecord> &record)
    : QWidget(nullptr, Qt::Window), m_state(state), m_platform(platform), m_main(main),
      m_live(live), m_sections(sections)
{
    setUpDialog(this, QStringLiteral("Form7"), QStringLiteral("Показания"), QSize(491, 203),
                dialogFont(11));

    // boldPixels > 0: a bold face of that pixel size instead of the window's.
    auto label = [this](const QString &text, int x, int y, int boldPixels = 0) {
        return fittedLabel(this, text, QPoint(x, y),
                           boldPixels > 0 ? std::optional(dialogFont(boldPixels, true))
                                          : std::nullopt);
    };
    headingLabel =
        label(QStringLiteral("Настройка показаний и единиц измерений индикаторов"), 32, 8, 13);
    headingLabel->setObjectName(QStringLiteral("Label1"));
    label(QStringLiteral("Верхнее"), 3, 66)->setObjectName(QStringLiteral("Label2"));
    label(QStringLiteral("Нижнее"), 3, 90)->setObjectName(QStringLiteral("Label3"));

    // The numbers follow no even step, so the names are listed instead of being worked out from k.
    const char *titleNames[] = {"Label10", "Label11", "Label15", "Label19", "Label23"};
    for (int k = 1; k <= ChannelCount; ++k) {
        const int x = 51 + 88 * (k - 1);
        QLabel *title = label(channelCaption(k), x + 2, 32, 13);
        title->setObjectName(QLatin1String(titleNames[k - 1]));
        m_titles[std::size_t(k - 1)] = title;
        label(QStringLiteral("Напр."), x + 2, 48);
        label(QStringLiteral("Знач."), x + 43, 48);
        label(QStringLiteral("Ед.изм."), x, 115);
        // In field order: upper and lower voltage on the left, upper and lower value on the right,
        // and the unit below the values.
        const QPoint places[] = {{x, 64}, {x, 88}, {x + 40, 64}, {x + 40, 88}, {x + 40, 112}};
        for (int field = 1; field <= 5; ++field) {
            // Five boxes to a channel: channel 3, field 2 is 5 * 2 + 2 = 12, kept at index 11,
            // where box(3, 2) looks for it.
            const int n = 5 * (k - 1) + field;
            auto *e = new QLineEdit(this);
            e->setObjectName(QStringLiteral("Edit%1").arg(n));
            e->setGeometry(QRect(places[field - 1], QSize(33, 21)));
            e->setTextMargins(0, 0, 0, 0);
            setSpokenName(e, QStringLiteral("%1, %2").arg(
                                 channelCaption(k), QString::fromUtf8(FieldNames[field - 1])));
            m_boxes[std::size_t(n - 1)] = e;
        }
        // The line is in force as it is typed.
        for (int field = 1; field <= 4; ++field)
            connect(box(k, field), &QLineEdit::textChanged, this, [this, k] {
                // A change in one box reads all four again; the unit box has no part in the line.
                // While several boxes are being filled in turn, the line passes through
                // half-filled states and is right once the last text is in.
                m_scales[k] =
                    readingScaleFrom({upperVoltsEdit(k)->text(), lowerVoltsEdit(k)->text(),
                                      upperValueEdit(k)->text(), lowerValueEdit(k)->text()});
            });
    }

    closeButton = okButton(this, QRect(208, 144, 75, 25));
    applyButton = new QPushButton(QStringLiteral("Применить"), this);
    applyButton->setObjectName(QStringLiteral("Button2"));
    applyButton->setGeometry(8, 144, 75, 25);
    // Hidden but still connected, so a click made from code runs updateReadings.
    applyButton->setVisible(false);
    ErrorReport &errors = *platform.errors;
    connect(closeButton, &QPushButton::clicked, this, guarded(errors, [this] { closeWindow(); }));
    connect(applyButton, &QPushButton::clicked, this,
            guarded(errors, [this] { updateReadings(); }));

    setDefaultsAndLoad(record);
}

void ReadingsWindow::setDefaultsAndLoad(const std::optional<SettingsRecord> &record)
{
    // The readings stand at 1.0 until updateReadings replaces them; a channel whose two voltages
    // are equal keeps what it has.
    m_live.readings.fill(1.0);
    move(dialogPlace(*m_platform.desktop, size()));
    showColours(*this, m_state);

    // The defaults make a line that changes nothing: with a full scale of 10 its points are (10,
    // 10) and (0, 0), so the reading equals the voltage.
    const QString fullScale = boxText(m_main.fullScale());
    for (int k = 1; k <= ChannelCount; ++k) {
        upperVoltsEdit(k)->setText(fullScale);
        lowerVoltsEdit(k)->setText(QStringLiteral("0"));
        upperValueEdit(k)->setText(upperVoltsEdit(k)->text());
        lowerValueEdit(k)->setText(lowerVoltsEdit(k)->text());
        unitEdit(k)->setText(QStringLiteral("В"));
    }
    // After the defaults, so that a record replaces them and a missing one leaves them standing.
    loadSettings(record);
}

void ReadingsWindow::showChannelColour(int k, const QColor &colour)
{
    setTextColour(channelTitle(k), colour);
}

void ReadingsWindow::showBackColour(const QColor &colour)
{
    setWindowColour(this, colour);
}

void ReadingsWindow::loadSettings(const std::optional<SettingsRecord> &record)
{
    if (!record)
        return;
    for (int k = 1; k <= ChannelCount; ++k) {
        const SettingsRecord::ScaleLine &line = record->Scale[k];
        // The numbers reach m_scales by way of the boxes' texts, so the line in force is the one
        // the boxes show, not the record's own doubles.
        upperVoltsEdit(k)->setText(formatGeneral(line.UpperVolts));
        lowerVoltsEdit(k)->setText(formatGeneral(line.LowerVolts));
        upperValueEdit(k)->setText(formatGeneral(line.UpperValue));
        lowerValueEdit(k)->setText(formatGeneral(line.LowerValue));
        unitEdit(k)->setText(unitTextFromCodes(record->UnitChar[k]));
    }
}

void ReadingsWindow::updateReadings()
{
    for (int k = 1; k <= ChannelCount; ++k) {
        // An empty result leaves the old reading in place. A voltage text that is not a number
        // raises an error out of the loop: the channels before it already have new readings, while
        // it and the later ones keep their old ones.
        if (const std::optional<double> reading = scaledReading(m_scales[k], m_live.volts[k]))
            m_live.readings[k] = *reading;
    }
}

QString ReadingsWindow::unitText(int k) const
{
    return unitEdit(k)->text();
}

void ReadingsWindow::closeWindow()
{
    close();
}

// The OK button ends up here as well, since close() sends this event. A close event arrives
// accepted, so it is refused first, and accept() is reached only if saveSettings returns without
// raising an error.
void ReadingsWindow::closeEvent(QCloseEvent *event)
{
    // A save that fails keeps the window open.
    event->ignore();
    runGuarded(*m_platform.errors, [this, event] {
        saveSettings();
        event->accept();
    });
}

void ReadingsWindow::saveSettings()
{
    saveSettingsOf(m_sections);
}

// The fallbacks differ from those of the live line: an upper box that is not a number counts as 0
// in m_scales but is saved as 10. The lower boxes fall back to 0 in both.
void ReadingsWindow::gatherSettings(SettingsRecord &record) const
{
    for (int k = 1; k <= ChannelCount; ++k) {
        SettingsRecord::ScaleLine &line = record.Scale[k];
        line.UpperVolts = parseFloatOr(upperVoltsEdit(k)->text(), 10);
        line.LowerVolts = parseFloatOr(lowerVoltsEdit(k)->text(), 0);
        line.UpperValue = parseFloatOr(upperValueEdit(k)->text(), 10);
        line.LowerValue = parseFloatOr(lowerValueEdit(k)->text(), 0);
        record.UnitChar[k] = unitCharCodes(unitEdit(k)->text());
    }
}
