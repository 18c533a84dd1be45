// The reader every command line goes through: "--name value" and
// "--name=value" alike, flags alone, and why it stopped.

#include "core/option_table.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QTest>

// Qt Test runs a slot ending in _data first and then calls the slot of the same name once for each
// row, so a new case for the reader is usually one more row here.
class OptionTableTest : public QObject
{
    Q_OBJECT
private slots:
    void readsByTheTable_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("skipUnknown");
        QTest::addColumn<QStringList>("taken"); // "name:value", in order
        QTest::addColumn<int>("fault");         // OptionFault::Kind, -1: none
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        // The kinds are held as int so that -1 can stand beside them for "no fault"; the test body
        // turns an empty optional into the same -1 before comparing.
        const int none = -1, unknown = int(OptionFault::Kind::Unknown),
                  missing = int(OptionFault::Kind::MissingValue),
                  flagValue = int(OptionFault::Kind::FlagWithValue),
                  bad = int(OptionFault::Kind::BadValue);
        // Trailing arguments default to a row without a fault. skipUnknown comes last, so a row
        // that sets it has to spell out name, typed and text as {} first.
        const auto row = [](const char *what, QStringList args, QStringList taken, int fault = -1,
                            QString name = {}, QString typed = {}, QString text = {},
                            bool skipUnknown = false) {
            QTest::newRow(what) << args << skipUnknown << taken << fault << name << typed << text;
        };
        row("value as the next word", {"--name", "v"}, {"--name:v"});
        row("value after =", {"--name=v"}, {"--name:v"});
        // The split is at the first =, so "--name=a=b" gives the name --name and the value a=b.
        row("= in the value", {"--name=a=b"}, {"--name:a=b"});
        row("empty after =", {"--name="}, {"--name:"});
        // A row that takes a value consumes the next word without looking at it: --flag ends up as
        // the value, and "--flag:" is not in the taken list.
        row("the next word whatever it is", {"--name", "--flag"}, {"--name:--flag"});
        row("a flag", {"--flag", "--name", "v"}, {"--flag:", "--name:v"});
        row("a flag with a value", {"--flag=x"}, {}, flagValue, "--flag", "--flag=x");
        row("a missing value, said by the row", {"--flag", "--name"}, {"--flag:"}, missing,
            "--name", "--name", "нет имени");
        row("a missing value, left to the program", {"--digits"}, {}, missing, "--digits",
            "--digits");
        row("a bad value, left to the program", {"--digits", "x1"}, {}, bad, "--digits",
            "--digits x1");
        row("a bad value after =", {"--digits=x1"}, {}, bad, "--digits", "--digits=x1");
        row("a good value of a checked row", {"--digits=12"}, {"--digits:12"});
        row("a bad value, in the row's words", {"--own", "x"}, {}, bad, "--own", "--own x",
            "--own: не то");
        // Reading stops at the first fault. What came before it has already been handed over
        // (--flag), and what follows (--name v) is not reached.
        row("an unknown option", {"--flag", "--other", "--name", "v"}, {"--flag:"}, unknown,
            "--other", "--other");
        row("an unknown option with a value", {"--other=1"}, {}, unknown, "--other", "--other=1");
        row("no name before =", {"=x"}, {}, unknown, "=x", "=x");
        row("a prefix of a name", {"--nam", "v"}, {}, unknown, "--nam", "--nam");
        // The x after -platform is skipped as an unknown word in its own right, since no row says
        // that -platform takes a value.
        row("unknown words skipped", {"-platform", "x", "--flag", "--other=1"}, {"--flag:"}, none,
            {}, {}, {}, true);
        row("skipping unknown words still refuses bad values", {"-style", "--digits", "x"}, {}, bad,
            "--digits", "--digits x", {}, true);
    }
    void readsByTheTable()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, skipUnknown);
        QFETCH(QStringList, taken);
        QFETCH(int, fault);
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QStringList seen;
        // Builds a handler that accepts whatever it is given. The name is captured by value
        // because the inner lambda outlives this call; seen is captured by reference so that the
        // handlers append to one list in call order.
        const auto keep = [&seen](const QString &name) {
            return [&seen, name](const QString &value, QString &) {
                seen << name + u':' + value;
                return true;
            };
        };
        // Refuses before touching seen, so a bad value leaves no entry there. It leaves the fault
        // text alone, which is why the bad --digits rows expect an empty text.
        const auto digits = [&seen](const QString &value, QString &) {
            static const QRegularExpression form(QStringLiteral("^[0-9]+$"));
            if (!form.match(value).hasMatch())
                return false;
            seen << "--digits:" + value;
            return true;
        };
        const auto own = [](const QString &, QString &fault) {
            fault = "--own: не то";
            return false;
        };
        const QList<OptionRow> rows{{"--name", true, keep("--name"), "нет имени"},
                                    {"--flag", false, keep("--flag"), {}},
                                    {"--digits", true, digits, {}},
                                    {"--own", true, own, {}}};
        const std::optional<OptionFault> found =
            readOptions(args, rows, skipUnknown ? UnknownWords::Skipped : UnknownWords::Refused);
        // Compared before the fault is looked at, so rows that end in a fault also check what was
        // taken ahead of it.
        QCOMPARE(seen, taken);
        QCOMPARE(found ? int(found->kind) : -1, fault);
        // The fields below exist only when there is a fault; reading them through an empty
        // optional would be undefined.
        if (!found)
            return;
        QCOMPARE(found->name, name);
        QCOMPARE(found->typed, typed);
        QCOMPARE(found->text, text);
    }
};

ORTAVIX_TEST(OptionTableTest)
#include "option_table_test.moc"
