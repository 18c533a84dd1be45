// The main window's acquisition tick and chart redraw.

#include "app/tform1.h"

#include "app/program.h"
#include "app/ticks.h"
#include "chart/chart_grid.h"
#include "chart/chart_image.h"
#include "widgets/bevel_panel.h"

#include <QLineEdit>

void TForm1::Button2Click()
{
    acquisitionTick(m_program);
}

// Colours come from the shared state, but line count and full scale are read from Edit8 and Edit9
// as they stand now, so a fresh edit shows at once.
void TForm1::Button3Click()
{
    MeasurementState &s = m_program.state;
    redrawChart(s, chartGridInput(s, Panel3->size(), Edit8->text(), Edit9->text()),
                Image1->chart());
}

void TForm1::Panel5MouseDown()
{
    Panel5->setLowered(true);
}

void TForm1::Panel5MouseUp()
{
    Panel5->setLowered(false);
}
