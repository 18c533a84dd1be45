// A line edit drawn with the cached panel looks as the style draws it, and
// follows its colours when they change.

#include "support/test_registry.h"
#include "widgets/panel_cache_style.h"

#include <QLineEdit>
#include <QTest>

namespace {
// Anti-aliased frame pixels laid over the background once or twice may
// differ by a rounding step.
bool sameLook(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 2 || std::abs(qGreen(p) - qGreen(q)) > 2 ||
                std::abs(qBlue(p) - qBlue(q)) > 2)
                return false;
        }
    return true;
}

QImage look(QLineEdit &edit)
{
    return edit.grab().toImage().convertToFormat(QImage::Format_RGB32);
}
} // namespace

class PanelCacheStyleTest : public QObject
{
    Q_OBJECT
private slots:
    void looksAsTheStyleDrawsIt()
    {
        QLineEdit plain(QStringLiteral("5,009765625"));
        QLineEdit cached(QStringLiteral("5,009765625"));
        cached.setStyle(PanelCacheStyle::instance());
        for (QLineEdit *e : {&plain, &cached})
            e->resize(89, 21);
        QVERIFY(sameLook(look(cached), look(plain)));

        // The same panel again comes from the cache; a new size and a new
        // base colour each get their own.
        QVERIFY(sameLook(look(cached), look(plain)));
        for (QLineEdit *e : {&plain, &cached})
            e->resize(120, 30);
        QVERIFY(sameLook(look(cached), look(plain)));
        for (QLineEdit *e : {&plain, &cached}) {
            QPalette p = e->palette();
            p.setColor(QPalette::Base, Qt::yellow);
            e->setPalette(p);
        }
        const QImage yellow = look(cached);
        QVERIFY(sameLook(yellow, look(plain)));
        QCOMPARE(yellow.pixel(yellow.width() / 2, 3), QColor(Qt::yellow).rgb());
    }
};

ORTAVIX_TEST(PanelCacheStyleTest)
#include "panel_cache_style_test.moc"
